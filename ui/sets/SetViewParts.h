#pragma once

#include "model/SpaceSet.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/sets/SetMenu.h"

#include <QToolButton>
#include <QWidget>

#include <optional>

class QLabel;

namespace ovl {

class Keycaps;
class Pill;

// Whether the focus in place is on the Set.
bool isFocusedOn(const AppState& state, const Uuid& setID);

// A Set's name, then "Focused" while the focus is on it, then its shortcut's key caps
// when it has one.
class SetTitleRow : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    SetTitleRow(qreal namePoints, QWidget* parent = nullptr);

    void showSet(const SpaceSet& set, bool focused, const std::optional<KeyCombo>& hotKey);

    QLabel* nameLabel() const { return m_name; }
    Pill* focusedPill() const { return m_pill; }
    Keycaps* keycaps() const { return m_keycaps; }

private:
    void applyColors() override;

    QLabel* m_name;
    Pill* m_pill;
    Keycaps* m_keycaps;
};

// The "…" button that pulls down a Set's menu, made afresh each time it opens.
class SetMenuButton : public SchemeColored<QToolButton> {
    Q_OBJECT

public:
    SetMenuButton(SetActions actions, QWidget* parent = nullptr);

    void setSet(const SpaceSet& set);

private:
    void applyColors() override;

    SetActions m_actions;
    SpaceSet m_set;
};

} // namespace ovl
