/*
 * Collects what describes the machine: system name and version from os-release, model from DMI
 * files, kernel from uname, desktop and display server from the environment. The overloads that
 * take a path do the reading, and those without one pass them systemOsReleaseFile(). The optional
 * results are empty when there is nothing to tell, while kernelName() falls back to a fixed word
 * and desktopSession() leaves its strings empty.
 */
#include "platform/SystemInfo.h"

#include "FileReading.h"
#include "platform/Environment.h"

#include <sys/utsname.h>

#include <cctype>
#include <sstream>

namespace ovl::platform {
namespace {

// os-release values follow shell quoting: a value may be wrapped in single or
// double quotes, and inside double quotes a backslash escapes the next character.
std::string unquoteShellValue(std::string_view value)
{
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string text;
        auto inner = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            // Skips the backslash and keeps what follows it, so a\"b becomes a"b. A backslash at
            // the very end has nothing to escape and is kept.
            if (inner[i] == '\\' && i + 1 < inner.size())
                ++i;
            text += inner[i];
        }
        return text;
    }
    return std::string(value);
}

// The last non-empty value of `key` in an os-release file.
std::optional<std::string> osReleaseValue(const std::filesystem::path& osRelease, std::string_view key)
{
    auto contents = readFileContents(osRelease);
    if (!contents)
        return std::nullopt;
    std::istringstream lines(*contents);
    std::string line;
    std::optional<std::string> value;
    while (std::getline(lines, line)) {
        // The '=' must follow the key at once: for NAME, "NAME=x" matches but "NAME_X=x" does not.
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=')
            value = unquoteShellValue(std::string_view(line).substr(key.size() + 1));
    }
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// A DMI attribute file up to its first zero byte, without the line break after it.
std::optional<std::string> dmiValue(const std::filesystem::path& file)
{
    auto contents = readFileContents(file);
    if (!contents)
        return std::nullopt;
    // Without a zero byte find() gives npos, and substr then takes the whole contents.
    std::string value = contents->substr(0, contents->find('\0'));
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' '))
        value.pop_back();
    if (value.empty())
        return std::nullopt;
    return value;
}

std::string lowercased(std::string text)
{
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the unsigned cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The display server a session type names; "tty" and "unspecified" name none.
std::string displayServerOfSessionType(const std::string& type)
{
    const std::string lower = lowercased(type);
    if (lower == "wayland")
        return "Wayland";
    if (lower == "x11")
        return "X11";
    return {};
}

bool isSet(const char* variable)
{
    const auto value = environmentValue(variable);
    return value && !value->empty();
}

} // namespace

std::optional<std::string> operatingSystemVersionID(const std::filesystem::path& osRelease)
{
    return osReleaseValue(osRelease, "VERSION_ID");
}

std::filesystem::path systemOsReleaseFile()
{
    // The error_code overload does not throw; a failed check falls through to the /usr/lib file.
    std::error_code error;
    if (std::filesystem::exists("/etc/os-release", error))
        return "/etc/os-release";
    return "/usr/lib/os-release";
}

std::optional<std::string> operatingSystemVersionID()
{
    return operatingSystemVersionID(systemOsReleaseFile());
}

std::optional<std::string> operatingSystemName(const std::filesystem::path& osRelease)
{
    if (auto pretty = osReleaseValue(osRelease, "PRETTY_NAME"))
        return pretty;
    return osReleaseValue(osRelease, "NAME");
}

std::optional<std::string> operatingSystemName()
{
    return operatingSystemName(systemOsReleaseFile());
}

std::optional<std::string> hardwareModelName(const std::filesystem::path& dmiFolder)
{
    auto product = dmiValue(dmiFolder / "product_name");
    if (!product)
        return std::nullopt;
    const auto vendor = dmiValue(dmiFolder / "sys_vendor");
    // Avoids naming the vendor twice, whatever the case: "ACME" with "Acme Book 5" gives "Acme
    // Book 5", while "Acme" with "Book 5" is joined to "Acme Book 5".
    if (!vendor || lowercased(*product).starts_with(lowercased(*vendor)))
        return product;
    return *vendor + " " + *product;
}

std::string kernelName()
{
    utsname names{};
    if (::uname(&names) != 0)
        return "Linux";
    return std::string(names.sysname) + " " + names.release;
}

SessionDisplay desktopSession()
{
    SessionDisplay session;
    session.desktop = environmentValue("XDG_CURRENT_DESKTOP").value_or("");
    session.displayServer = displayServerOfSessionType(environmentValue("XDG_SESSION_TYPE").value_or(""));
    // The variables are a fallback for a session type that names no display server. Wayland is
    // asked first, since a Wayland session often sets DISPLAY too, for Xwayland.
    if (session.displayServer.empty()) {
        if (isSet("WAYLAND_DISPLAY"))
            session.displayServer = "Wayland";
        else if (isSet("DISPLAY"))
            session.displayServer = "X11";
    }
    return session;
}

} // namespace ovl::platform
