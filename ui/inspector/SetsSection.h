#pragma once

#include "model/SpaceSet.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/inspector/InspectorCard.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ovl {

class Pill;
class RowText;
class SetTile;

// One Set in the Sets card: a checkbox for the Space's membership, then the Set's
// tile, its name and "Focused" while the focus is on it. Clicking the name clicks
// the checkbox, as with a checkbox's own label.
class SetMembershipRow : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    explicit SetMembershipRow(QWidget* parent = nullptr);

    void showSet(const SpaceSet& set, bool member, bool focused);

    QCheckBox* checkBox() const { return m_check; }
    QLabel* nameLabel() const { return m_name; }
    Pill* focusedPill() const { return m_focused; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyColors() override;

    QCheckBox* m_check;
    SetTile* m_tile;
    QLabel* m_name;
    Pill* m_focused;
};

// The Sets the Space belongs to, as checkboxes over every Set, and the start of a new
// Set holding it. Membership lives in Ombrivel, so nothing here rebuilds the copy.
class SetsSection : public InspectorCard {
    Q_OBJECT

public:
    explicit SetsSection(const InspectorContext& context, QWidget* parent = nullptr);

    void showSpace(const Space& space) override;

    // In display order.
    const std::vector<SetMembershipRow*>& rows() const { return m_rows; }
    RowText* notInASet() const { return m_notInASet; }
    QPushButton* newSetButton() const { return m_newSet; }

private:
    void refresh();

    InspectorContext m_context;
    Uuid m_spaceID;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rowsColumn;
    // The Sets the rows stand for, in their order; rows are made anew only when it changes.
    std::vector<Uuid> m_rowSetIDs;
    std::vector<SetMembershipRow*> m_rows;
    RowText* m_notInASet;
    QPushButton* m_newSet;
};

} // namespace ovl
