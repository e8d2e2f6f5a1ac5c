#pragma once

#include "model/lock/Uuid.h"

#include <functional>

namespace ovl {

class AppState;

// What clicking a Space's row in the menu-bar panel does, apart from any widget.
class MenuRowActions {
public:
    // The row itself: the popover closes, then the Space opens or comes to the front.
    // Opening reports its own failures. Nothing here may belong to the row, which
    // closing may take down.
    static void openSpace(AppState& state, Uuid spaceID, const std::function<void()>& close);

    // The play/stop button, which leaves the popover open. A row drawn as running asks
    // each process of the copy to quit, without forcing or waiting; a Space deleted
    // meanwhile or a copy already gone is left alone. A row drawn as stopped opens the
    // Space.
    static void playOrStop(AppState& state, const Uuid& spaceID, bool drawnAsRunning);
};

} // namespace ovl
