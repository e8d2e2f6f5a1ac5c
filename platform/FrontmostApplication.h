#pragma once

#include <sys/types.h>

#include <optional>

namespace ovl::platform {

// The process of the application in front: the one that declared itself
// (_NET_WM_PID) the owner of the window the window manager has made active.
// Nothing when there is no X11 display, no active window, or the window names no
// process.
std::optional<pid_t> frontmostApplicationProcess();

} // namespace ovl::platform
