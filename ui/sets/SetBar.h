#pragma once

#include "model/SpaceSet.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/sets/SetMenu.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ovl {

class SetMenuButton;
class SetTile;
class SetTitleRow;

// The head of a Set shown in the main window: its tile, name, "Focused" and shortcut,
// a status line of its members, what runs and the focus, and the buttons to focus or
// stop, to open or quit them all, and its menu. It follows the Set, the Spaces, the
// focus and what runs.
class SetBar : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    SetBar(SetActions actions, const SpaceSet& set, QWidget* parent = nullptr);

    Uuid setID() const { return m_set.id; }
    QString statusText() const;
    SetTitleRow* titleRow() const { return m_title; }
    // "Focus", shown while the focus is elsewhere; "Stop Focusing" while it is here.
    QPushButton* focusButton() const { return m_focus; }
    QPushButton* stopButton() const { return m_stop; }
    // "Open All", or "Quit All" while every member runs.
    QPushButton* openQuitButton() const { return m_openQuit; }
    SetMenuButton* menuButton() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyColors() override;
    void openOrQuit();

    SetActions m_actions;
    SpaceSet m_set;
    // What the open/quit button does, decided with its title.
    bool m_quitsAll = false;
    SetTile* m_tile;
    SetTitleRow* m_title;
    QLabel* m_status;
    QPushButton* m_focus;
    QPushButton* m_stop;
    QPushButton* m_openQuit;
    SetMenuButton* m_menu;
    RefreshScheduler m_refresh;
};

} // namespace ovl
