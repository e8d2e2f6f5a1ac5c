#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/models/SpaceStatus.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>

class QLabel;

namespace ovl {

class Keycaps;
class MenuRowButton;
class PlayStopButton;
class RunningDot;
class SpaceIcon;
class SpaceListModel;

// One Space in the menu-bar panel: its icon, names, mute and lock marks, status line
// and hot key, which open the Space when clicked, beside a play/stop button. A thin
// view of the Space's row in the Space list: it keeps nothing of its own but the
// hover flag, and redraws whenever the list announces a change of that row.
class MenuSpaceRow : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // The Space with `spaceID` in `spaces`; `close` closes the popover, and the row
    // calls it before opening the Space.
    MenuSpaceRow(SpaceListModel& spaces, const Uuid& spaceID, std::function<void()> close,
                 QWidget* parent = nullptr);

    // The Space as the list has it; a Space deleted meanwhile keeps its last record
    // until the panel drops the row.
    const Space& space() const { return m_space; }
    // What the row shows now.
    const SpaceStatus& shown() const { return m_shown; }

signals:
    // A right-click on the row: the Space's action menu is asked for.
    void menuRequested(const ovl::Space& space, const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* makeContent();
    // The label colours are set, not asked at each paint.
    void applyColors() override { refresh(); }
    void refresh();

    SpaceListModel& m_spaces;
    QPersistentModelIndex m_row;
    Space m_space;
    SpaceStatus m_shown;
    std::function<void()> m_close;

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
