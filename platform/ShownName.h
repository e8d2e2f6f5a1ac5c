#pragma once

#include <string>
#include <string_view>

namespace ovl::platform {

// A name a user typed, made fit to show on the desktop and to name files: valid UTF-8
// only; tabs and line breaks (also the Unicode line and paragraph separators) become
// blanks; other control characters and the marks that turn the direction of text
// (which can make "Work" of a name that is "kroW" or hide a file's ending) are left
// out. Everything else, joiners of emoji included, stays.
std::string shownName(std::string_view text);

} // namespace ovl::platform
