#pragma once

#include "model/SpaceSet.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/sets/SetMenu.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ovl {

class SetMembersStrip;
class SetMenuButton;
class SetTitleRow;

// One Set on the Sets page: its tile, name, "Focused" and shortcut, what focusing on
// it does, the buttons to focus or stop, edit and its menu, and its members (a click
// on them shows the Set in the main window). Drawn as the state is when it is made;
// the page makes it anew on every change.
class SetCard : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    static constexpr int kMemberLimit = 8;

    SetCard(const SetActions& actions, const SpaceSet& set, QWidget* parent = nullptr);

    const SpaceSet& set() const { return m_set; }
    bool isFocused() const { return m_focused; }
    // The width of the border: 2 in the Set's colour while focused, else 1.
    qreal borderWidth() const { return m_focused ? 2 : 1; }
    SetTitleRow* titleRow() const { return m_title; }
    QString summary() const;
    // "Focus" while the focus is elsewhere, else "Stop".
    QPushButton* focusButton() const { return m_focus; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* editButton() const { return m_edit; }
    SetMenuButton* menuButton() const { return m_menu; }
    // Shown only while the Set has no members.
    QLabel* emptyNote() const { return m_emptyNote; }
    // Shown only while it has some; clicking it shows the Set.
    QWidget* membersLine() const { return m_membersLine; }
    SetMembersStrip* membersStrip() const { return m_strip; }
    QLabel* memberNames() const { return m_names; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeMembers(const std::vector<Space>& members);
    void applyColors() override;

    SetActions m_actions;
    SpaceSet m_set;
    bool m_focused;
    SetTitleRow* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_focus = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_edit = nullptr;
    SetMenuButton* m_menu = nullptr;
    QLabel* m_emptyNote = nullptr;
    QWidget* m_membersLine = nullptr;
    SetMembersStrip* m_strip = nullptr;
    QLabel* m_names = nullptr;
};

} // namespace ovl
