#pragma once

#include "model/Space.h"
#include "shell/MenuSpaceRowState.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace ovl {

class AppState;
class Keycaps;
class MenuRowButton;
class PlayStopButton;
class RunningDot;
class SpaceIcon;

// One Space in the menu-bar panel: its icon, names, mute and lock marks, status line
// and hot key, which open the Space when clicked, beside a play/stop button. It keeps
// nothing of its own but the hover flag and redraws whenever what it shows changes:
// the Space, its build, its copy's processes, launch and quit marks and memory, the
// lock reports, the shortcut preference and the moment a mute runs out.
class MenuSpaceRow : public QWidget {
    Q_OBJECT

public:
    // `close` closes the popover; the row calls it before opening the Space.
    MenuSpaceRow(AppState& state, const Space& space, std::function<void()> close, QWidget* parent = nullptr);

    // Shows a changed record of the Space (or another Space).
    void setSpace(const Space& space);
    const Space& space() const { return m_space; }
    // What the row shows now.
    const MenuSpaceRowState& shown() const { return m_shown; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeContent();
    void followState();
    void spacesChanged();
    void refresh();
    void showTitle();

    AppState& m_state;
    Space m_space;
    std::function<void()> m_close;
    MenuSpaceRowState m_shown;
    QTimer m_muteEnd;

    MenuRowButton* m_button = nullptr;
    SpaceIcon* m_icon = nullptr;
    QLabel* m_appName = nullptr;
    QLabel* m_spaceName = nullptr;
    QLabel* m_mutedMark = nullptr;
    QLabel* m_lockMark = nullptr;
    RunningDot* m_dot = nullptr;
    QLabel* m_status = nullptr;
    Keycaps* m_keycaps = nullptr;
    PlayStopButton* m_playStop = nullptr;
};

} // namespace ovl
