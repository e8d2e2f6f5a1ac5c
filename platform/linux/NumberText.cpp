#include "platform/NumberText.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

namespace ovl::platform {

std::optional<double> parseNumber(std::string_view text)
{
    // strtod would skip leading blanks; the text must be the number alone.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr))
        return std::nullopt;
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, c);
    freelocale(c);
    if (end != terminated.c_str() + terminated.size())
        return std::nullopt;
    return value;
}

} // namespace ovl::platform
