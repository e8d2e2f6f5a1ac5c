#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovl::platform {

// A floating-point number in the C locale's syntax (whatever the user's locale), the
// whole text and nothing else: no blank before or after. "inf" and "nan" are numbers
// here; none for any other text.
std::optional<double> parseNumber(std::string_view text);

// The number written as an ordinal in the locale ("en_US"; empty for the user's):
// "1st", "2nd", "3rd" in English. None when the locale has no ordinal rules.
std::optional<std::string> ordinalText(std::int64_t number, const std::string& locale = {});

} // namespace ovl::platform
