#pragma once

#include <string>

namespace ovl::test {

// Presses keys on the test display as a user would, through xdotool ("ctrl+alt+j",
// "Num_Lock"). Returns what xdotool said when it failed, empty on success.
std::string pressKeys(const std::string& keys);

// The X keycode of a keysym name ("k") on the test display, read from the display's
// own keyboard mapping; 0 when it has none.
int keycodeOf(const std::string& keysymName);

} // namespace ovl::test
