#pragma once

#include "model/lock/Uuid.h"
#include "ui/spaces/SpaceActions.h"
#include "ui/spaces/SpaceTableModel.h"

#include <QTableView>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace ovl {

class MainUIState;
class SpaceListProxy;

// The Spaces of a list as rows of a table: the Space, its status, shortcut, data size,
// last opening and a play/stop button. Its multiple selection is the window's
// selection of Spaces, both ways. A double click opens the rows it acts on; the
// context menu is one Space's action menu, or open, quit and delete for several.
class SpaceTableView : public QTableView {
    Q_OBJECT

public:
    SpaceTableView(SpaceListProxy& spaces, MainUIState& ui, SpaceActions actions, QWidget* parent = nullptr);

    SpaceTableModel& tableModel() const { return *m_model; }
    // The Space of a row; none off the rows.
    std::optional<Uuid> idAt(int row) const;
    // The Spaces a click on `row` acts on (the selection when the row is in it).
    std::vector<Uuid> idsForRow(int row) const;
    // The Spaces of the rows selected in the table.
    std::set<Uuid> selectedIDs() const;

    // What the context menu, a double click and a row's play/stop button do.
    void showMenu(const QPoint& viewportPos);
    void openRow(int row);
    void playOrStop(int row);

    // The circle of a row's play/stop button, in the viewport's coordinates.
    QRect playStopRect(int row) const;

    // The columns' widths in a viewport `available` wide: each at its ideal width and
    // the Space column wider where there is room; where there is not, each narrows
    // toward its minimum, and below the sum of those the table scrolls sideways.
    static std::array<int, SpaceTableModel::ColumnCount> columnWidths(int available);

protected:
    // The selection is taken into the state only while the user changes it: rows that
    // leave the table through a search or a new list keep their place in it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    template <class Handle> void asUser(Handle&& handle);
    void fitColumns();
    void applySelection();
    void takeSelection();

    SpaceListProxy& m_spaces;
    MainUIState& m_ui;
    SpaceActions m_actions;
    SpaceTableModel* m_model;
    bool m_userActing = false;
};

} // namespace ovl
