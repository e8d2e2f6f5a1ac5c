/*
 * Reads the key-file format of desktop entries and mimeapps lists into maps by group, and converts
 * between Exec values and argument lists. parse removes the file's escapes once while storing, so
 * value() gives plain text. An Exec value has two layers, quoting of arguments inside and the
 * file's escapes outside: execValue applies both and its result goes into a file as it is, while
 * execArguments undoes just the quoting and so expects text that came through value().
 */
#include "platform/DesktopEntry.h"

#include "FileReading.h"

namespace ovl::platform {

std::optional<DesktopEntry> DesktopEntry::load(const std::filesystem::path& file)
{
    auto text = readFileContents(file);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

DesktopEntry DesktopEntry::parse(std::string_view text)
{
    DesktopEntry entry;
    // Points into entry.m_groups, which is a valid thing to hold while groups are added as long as
    // that container is a std::map, whose elements don't move.
    std::map<std::string, std::string>* group = nullptr;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            // A group that appears again continues the same map. A header without "]" clears the
            // pointer, so the lines after it are skipped instead of landing in the previous group.
            group = close == std::string_view::npos ? nullptr
                                                    : &entry.m_groups[std::string(line.substr(1, close - 1))];
            continue;
        }
        // The first "=" divides the line, so a value may contain more of them.
        auto equals = line.find('=');
        if (!group || equals == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (key.find('[') != std::string_view::npos)
            continue; // a localised variant
        // The first occurrence of a key counts, as for the system's own readers.
        group->try_emplace(std::string(key), unescapeValue(value));
    }
    return entry;
}

std::optional<std::string> DesktopEntry::value(const std::string& group, const std::string& key) const
{
    auto g = m_groups.find(group);
    if (g == m_groups.end())
        return std::nullopt;
    auto v = g->second.find(key);
    if (v == g->second.end())
        return std::nullopt;
    return v->second;
}

// The names come in the order of the group's map, not in that of the file.
std::vector<std::string> DesktopEntry::keys(const std::string& group) const
{
    std::vector<std::string> names;
    if (auto g = m_groups.find(group); g != m_groups.end())
        for (const auto& [key, value] : g->second)
            names.push_back(key);
    return names;
}

// Just the exact words count: "True" or "1" gives nothing, the same as a missing key.
std::optional<bool> DesktopEntry::booleanValue(const std::string& group, const std::string& key) const
{
    auto text = value(group, key);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::string DesktopEntry::escapeValue(std::string_view value)
{
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case ' ':
            // parse strips spaces at the front of a value, so a leading one must be written as
            // "\s" to survive; later spaces can stay as they are.
            escaped += i == 0 ? "\\s" : " ";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string DesktopEntry::unescapeValue(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default: // unknown escapes (";" in lists among them) are kept as written
            text += '\\';
            text += value[i];
        }
    }
    return text;
}

namespace {
// Characters that make an Exec argument need quoting.
bool needsQuoting(std::string_view word)
{
    // Without quotes an empty argument would leave no trace in the line.
    if (word.empty())
        return true;
    return word.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
}
} // namespace

std::string DesktopEntry::execValue(const std::vector<std::string>& words, std::string_view fieldCodes)
{
    std::string line;
    for (const auto& word : words) {
        if (!line.empty())
            line += ' ';
        std::string argument;
        // For the word a $b this builds a \$b; the quotes then go around it, and escapeValue
        // doubles the backslash, so the file holds "a \\$b". A percent sign is doubled so that it
        // isn't read as a field code.
        for (char c : word) {
            if (c == '%')
                argument += "%%";
            else if (c == '"' || c == '`' || c == '$' || c == '\\')
                argument += std::string{'\\', c};
            else
                argument += c;
        }
        // The test looks at the original word. Each character that gets a backslash above is also
        // in needsQuoting's set, so such backslashes occur inside quotes, where readers undo them.
        line += needsQuoting(word) ? "\"" + argument + "\"" : argument;
    }
    // Field codes are added unquoted and with single percent signs, because the desktop has to
    // recognise and replace them.
    if (!fieldCodes.empty())
        line += (line.empty() ? "" : " ") + std::string(fieldCodes);
    return escapeValue(line);
}

std::vector<std::string> DesktopEntry::execArguments(std::string_view exec)
{
    std::vector<std::string> arguments;
    std::string current;
    // inArgument is separate from current being empty, so that "" in quotes still yields an empty
    // argument.
    bool inArgument = false, quoted = false, fieldCode = false;
    // Ends an argument at a separator or at the end of the text. Runs of spaces add nothing, and
    // an argument that began with a field code is discarded: app "my file" %U gives app and my
    // file.
    auto finish = [&] {
        if (inArgument && !fieldCode)
            arguments.push_back(current);
        current.clear();
        inArgument = fieldCode = false;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == '"')
                quoted = false;
            else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
                current += exec[++i];
            else
                current += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            finish();
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            // Outside quotes "%%" is a plain percent sign. A code after other text is removed but
            // the text stays, so --open=%f gives --open=.
            if (exec[i + 1] == '%')
                current += '%';
            else if (current.empty())
                fieldCode = true; // %U, %f, …: what the desktop passes in
            ++i;
        } else {
            current += c;
        }
    }
    // The last argument has no separator after it; this also hands over the text of a quote that
    // was not closed.
    finish();
    return arguments;
}

} // namespace ovl::platform
