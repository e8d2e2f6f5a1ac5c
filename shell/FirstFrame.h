#pragma once

#include <functional>

class QWidget;

namespace ovl {

// Runs `work` once the window's first frame is on screen: the window was exposed and
// painted, and the event loop came round again. A window that is not shown, or never
// gets exposed (no window system answers), does not hold the work back for long.
void afterFirstFrame(QWidget* window, std::function<void()> work);

} // namespace ovl
