#pragma once

#include <optional>
#include <string_view>

namespace ovl::platform {

// A floating-point number in the C locale's syntax (whatever the user's locale), the
// whole text and nothing else: no blank before or after. "inf" and "nan" are numbers
// here; none for any other text.
std::optional<double> parseNumber(std::string_view text);

} // namespace ovl::platform
