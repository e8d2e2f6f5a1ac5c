/*
 * Builds the exception for failed file operations, with the error number and a message naming the
 * action, the path and the system's text for the error.
 */
#include "platform/FileError.h"

#include <clocale>
#include <cstring>
#include <locale.h>

namespace ovl::platform {

std::string errorText(int errnum)
{
    // Made once and never freed; it keeps the text the same whatever the program's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (cLocale == locale_t{})
        return std::strerror(errnum);
    return strerror_l(errnum, cLocale);
}

namespace {
std::string describe(int errnum, const std::string& action, const std::filesystem::path& path)
{
    return action + " \u201c" + path.string() + "\u201d: " + errorText(errnum);
}
} // namespace

FileError::FileError(int errnum, const std::string& action, const std::filesystem::path& path)
    : std::runtime_error(describe(errnum, action, path)), m_code(errnum)
{
}

} // namespace ovl::platform
