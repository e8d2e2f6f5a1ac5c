/*
 * Turns text into a number and a number into its ordinal. Parsing is pinned to the C locale, so
 * the user's decimal sign plays no part, while ICU words ordinals for the locale asked for. Both
 * return nothing on failure.
 */
#include "platform/NumberText.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

namespace ovl::platform {

std::optional<double> parseNumber(std::string_view text)
{
    // strtod would skip leading blanks; the text must be the number alone.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr))
        return std::nullopt;
    // strtod_l needs a terminating NUL, which a string_view does not promise.
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, c);
    freelocale(c);
    // The number must reach the end of the text: "1.5" passes, while "1.5kg" and "1,5" stop early
    // and give nothing.
    if (end != terminated.c_str() + terminated.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> ordinalText(std::int64_t number, const std::string& locale)
{
    // An empty name selects ICU's default locale.
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat formatter(icu::URBNF_ORDINAL, where, status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString text;
    formatter.format(static_cast<int64_t>(number), text, status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace ovl::platform
