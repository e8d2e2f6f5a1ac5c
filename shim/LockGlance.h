#pragma once

// What the preloaded part of the library reads of a copy's lock.json before it loads
// the rest: whether the file certainly leaves the copy open. Ombrivel writes the file
// compact, so an open copy's reads `"enabled":false`; anything else (another spelling,
// the key more than once, a text that only quotes it) is left to the body, which reads
// the file whole, and the body is then loaded at start as a locked copy needs.

#include "BareCalls.h"

#include <string_view>

namespace ovl::shim {

inline bool lockFileLeavesOpen(std::string_view text)
{
    constexpr std::string_view key = "\"enabled";
    const std::size_t at = bare::find(text, key);
    if (at == std::string_view::npos || bare::find(text, key, at + 1) != std::string_view::npos)
        return false;
    if (at > 0 && text[at - 1] == '\\')
        return false;
    text.remove_prefix(at + key.size());
    return bare::startsWith(text, "\":false") && (text.size() == 7 || text[7] == ',' || text[7] == '}');
}

} // namespace ovl::shim
