#pragma once

#include <string>
#include <string_view>

namespace ovl {

// The text with every control character (C0, DEL, C1, and the Unicode line and
// paragraph separators) replaced by a blank: names that end up in line-based files,
// scripts or terminal output then cannot start a new line or an escape sequence.
std::string withControlCharactersAsBlanks(std::string_view text);

} // namespace ovl
