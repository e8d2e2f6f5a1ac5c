#include "platform/SystemInfo.h"

#include "FileReading.h"

#include <sstream>

namespace ovl::platform {
namespace {

// os-release values follow shell quoting: a value may be wrapped in single or
// double quotes, and inside double quotes a backslash escapes the next character.
std::string unquoteShellValue(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string text;
        auto inner = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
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
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=')
            value = unquoteShellValue(std::string_view(line).substr(key.size() + 1));
    }
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// The file in /etc takes precedence; /usr/lib holds the vendor's copy.
std::optional<std::filesystem::path> osReleaseFile()
{
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::error_code error;
        if (std::filesystem::exists(file, error))
            return file;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> operatingSystemVersionID(const std::filesystem::path& osRelease)
{
    return osReleaseValue(osRelease, "VERSION_ID");
}

std::optional<std::string> operatingSystemVersionID()
{
    const auto file = osReleaseFile();
    return file ? operatingSystemVersionID(*file) : std::nullopt;
}

std::optional<std::string> operatingSystemName(const std::filesystem::path& osRelease)
{
    if (auto pretty = osReleaseValue(osRelease, "PRETTY_NAME"))
        return pretty;
    return osReleaseValue(osRelease, "NAME");
}

std::optional<std::string> operatingSystemName()
{
    const auto file = osReleaseFile();
    return file ? operatingSystemName(*file) : std::nullopt;
}

std::optional<std::string> hardwareModelName(const std::filesystem::path& productNameFile)
{
    auto contents = readFileContents(productNameFile);
    if (!contents)
        return std::nullopt;
    std::string name = contents->substr(0, contents->find('\0'));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (name.empty())
        return std::nullopt;
    return name;
}

std::optional<std::string> hardwareModelName()
{
    return hardwareModelName("/sys/class/dmi/id/product_name");
}

} // namespace ovl::platform
