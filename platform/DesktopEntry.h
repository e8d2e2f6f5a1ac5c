#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::platform {

// A desktop entry (.desktop file) or a file of the same form (mimeapps.list):
// groups of key=value lines. Only what Ombrivel reads is kept: the values by group
// and key, unescaped; comments and localised variants are skipped.
class DesktopEntry {
public:
    // Reads a file; nothing when it cannot be read.
    static std::optional<DesktopEntry> load(const std::filesystem::path& file);
    static DesktopEntry parse(std::string_view text);

    // A string value, unescaped; nothing when the group or key is missing.
    std::optional<std::string> value(const std::string& group, const std::string& key) const;
    // The keys of a group in name order; none when the group is missing.
    std::vector<std::string> keys(const std::string& group) const;
    // A Boolean value: "true" or "false"; anything else counts as missing.
    std::optional<bool> booleanValue(const std::string& group, const std::string& key) const;

    // Escapes a string value for writing: backslash, line breaks, tabs and a
    // leading blank, so that whatever it holds stays one value on one line.
    static std::string escapeValue(std::string_view value);
    static std::string unescapeValue(std::string_view value);

    // The value of an Exec key that runs exactly these words: each word quoted
    // where it needs to be, "%" doubled, then escaped as a string value. Field
    // codes such as "%U" (what the desktop passes in) follow the words unquoted.
    static std::string execValue(const std::vector<std::string>& words, std::string_view fieldCodes = {});

    // The words an (unescaped) Exec value runs, undoing its quoting; field codes
    // are dropped and "%%" becomes "%". Nothing here is ever given to a shell.
    static std::vector<std::string> execArguments(std::string_view exec);

private:
    std::map<std::string, std::map<std::string, std::string>> m_groups;
};

} // namespace ovl::platform
