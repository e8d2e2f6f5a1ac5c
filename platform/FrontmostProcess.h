#pragma once

#include <optional>
#include <sys/types.h>

namespace ovl::platform {

// The process of the window the user works in now: the window manager's active
// window and the _NET_WM_PID its client declares. Nothing when there is no X11
// display, no active window, or the window names no process.
std::optional<pid_t> frontmostProcess();

} // namespace ovl::platform
