#pragma once

#include "PlistNode.h"

#include <cstddef>
#include <string>
#include <string_view>

// Strict readers for the text forms of property lists. libplist's own XML reader
// accepts documents that are cut short or malformed, and it has no OpenStep reader;
// both of these refuse anything that is not a complete, well-formed property list,
// throwing PropertyListError.
namespace ovl::platform::detail {

PlistPtr readXmlPropertyList(std::string_view text);
PlistPtr readOpenStepPropertyList(std::string_view text);

// Shared by both readers: nesting deeper than this is refused rather than risking
// the stack on hostile input.
constexpr int kMaximumNesting = 256;

// Throws the PropertyListError of a damaged list: what is wrong and where.
[[noreturn]] void throwDamaged(const std::string& what, size_t position);

// Appends the UTF-8 form of a code point; false when it is no valid scalar value.
bool appendUtf8(std::string& out, char32_t codePoint);

} // namespace ovl::platform::detail
