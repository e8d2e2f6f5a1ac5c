#include "platform/DesktopEntry.h"

#include <fstream>
#include <sstream>

namespace ovl::platform {

std::string desktopEntryEscape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case ' ':
            out += i == 0 ? "\\s" : " ";
            break;
        default: out += c;
        }
    }
    return out;
}

std::string desktopExecArgument(std::string_view argument)
{
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string desktopExecLine(const std::vector<std::string>& arguments, std::string_view fieldCodes)
{
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += desktopExecArgument(argument);
    }
    if (!fieldCodes.empty())
        line += " " + std::string(fieldCodes);
    return line;
}

namespace {

std::string unescape(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

DesktopEntryFile DesktopEntryFile::parse(std::string_view text)
{
    DesktopEntryFile file;
    std::string group;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            group = std::string(line.substr(1, line.size() - 2));
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || group.empty())
            continue;
        const std::string key(trim(line.substr(0, equals)));
        // The first occurrence of a key wins, as desktop environments read it.
        file.m_groups[group].try_emplace(key, unescape(trim(line.substr(equals + 1))));
    }
    return file;
}

std::optional<DesktopEntryFile> DesktopEntryFile::read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return parse(bytes.str());
}

std::optional<std::string> DesktopEntryFile::value(const std::string& group, const std::string& key) const
{
    auto g = m_groups.find(group);
    if (g == m_groups.end())
        return std::nullopt;
    auto k = g->second.find(key);
    if (k == g->second.end())
        return std::nullopt;
    return k->second;
}

std::vector<std::string> desktopExecArguments(std::string_view exec)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, quoted = false, fieldCode = false;
    auto finish = [&] {
        if (inArgument && !fieldCode)
            arguments.push_back(current);
        current.clear();
        inArgument = fieldCode = false;
    };
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                current += '%';
                ++i;
            } else {
                current += c;
            }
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
            if (exec[i + 1] == '%')
                current += '%';
            else if (current.empty())
                fieldCode = true; // %U, %f, … stand for what the desktop passes in
            ++i;
        } else {
            current += c;
        }
    }
    finish();
    return arguments;
}

} // namespace ovl::platform
