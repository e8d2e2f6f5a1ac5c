#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::platform {

// Desktop Entry files: the freedesktop form in which Linux desktops learn about
// applications. Everything Ombrivel writes into one goes through these escapes, so
// no name or path can add a line or change what Exec runs.

// A string value: backslash, line breaks, tabs and a leading blank escaped.
std::string desktopEntryEscape(std::string_view value);
// One argument of an Exec line: double-quoted, with its quote, back-tick, dollar
// and backslash characters escaped and "%" doubled. The result is ready to be
// passed through desktopEntryEscape with the rest of the line.
std::string desktopExecArgument(std::string_view argument);
// An Exec value from a program and its arguments (field codes such as "%U" are
// passed as they are, unquoted, in `fieldCodes`).
std::string desktopExecLine(const std::vector<std::string>& arguments, std::string_view fieldCodes = {});

// A parsed desktop entry file: groups of keys with their unescaped values.
class DesktopEntryFile {
public:
    static std::optional<DesktopEntryFile> read(const std::filesystem::path& file);
    static DesktopEntryFile parse(std::string_view text);

    std::optional<std::string> value(const std::string& group, const std::string& key) const;
    std::optional<std::string> entryValue(const std::string& key) const { return value("Desktop Entry", key); }

private:
    std::map<std::string, std::map<std::string, std::string>> m_groups;
};

// Splits an Exec value into its arguments, undoing the quoting of desktopExecArgument.
// Field codes ("%U", "%f", …) are dropped and "%%" becomes "%". Nothing is ever run
// through a shell.
std::vector<std::string> desktopExecArguments(std::string_view exec);

} // namespace ovl::platform
