/*
 * Looks up and changes which desktop entry opens a URL scheme or file type, as recorded in the
 * mimeapps.list files. Lookups end in listedDefault, which goes through the files in the order
 * given by listFiles and accepts an id once findDesktopEntry locates its entry. Changes edit the
 * text of lists in the user's configuration folder line by line, through withDefault or
 * withoutDefault, and replace the file atomically. Schemes and types share one form of key, in
 * lower case, and the functions keep no state between calls.
 */
#include "platform/DefaultHandlers.h"

#include "FileReading.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Environment.h"
#include "platform/FileError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace ovl::platform {
namespace {

constexpr std::string_view kDefaultsGroup = "[Default Applications]";

// std::tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
std::string lowercase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// "HTTP" becomes "x-scheme-handler/http". The editing functions lower-case a file's keys before
// comparing, so a key with capitals would match no line.
std::string schemeKey(std::string_view scheme)
{
    return "x-scheme-handler/" + lowercase(scheme);
}

// The non-empty items of a separated list ("a:b", "x.desktop;y.desktop;").
std::vector<std::string_view> splitList(std::string_view text, char separator)
{
    // The items are views into the caller's text, which must outlive them; the callers therefore
    // hold the value in a named variable while they loop.
    std::vector<std::string_view> items;
    while (!text.empty()) {
        auto end = text.find(separator);
        // Empty items are dropped, so "a::b" gives "a" and "b", and the closing ";" of a list adds
        // nothing.
        if (auto item = text.substr(0, end); !item.empty())
            items.push_back(item);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return items;
}

// A colon-separated list of absolute folders, else the default.
std::vector<std::filesystem::path> folderList(const char* variable,
                                              std::vector<std::filesystem::path> fallback)
{
    auto value = environmentValue(variable);
    // A variable that is set but empty counts as unset. One that holds nothing but relative
    // folders does not: it gives an empty list, not the fallback.
    if (!value || value->empty())
        return fallback;
    std::vector<std::filesystem::path> folders;
    for (auto item : splitList(*value, ':'))
        if (std::filesystem::path folder(item); folder.is_absolute())
            folders.push_back(folder);
    return folders;
}

std::vector<std::filesystem::path> dataFolders()
{
    return folderList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
}

// The names of the current desktop, lower-cased, for "<desktop>-mimeapps.list".
std::vector<std::string> currentDesktops()
{
    // The variable's order is kept, since listFiles gives earlier names precedence: "ubuntu:GNOME"
    // yields "ubuntu", then "gnome". A name with a slash is left out because it becomes part of a
    // file name and would point into another folder.
    std::vector<std::string> names;
    const std::string value = environmentValue("XDG_CURRENT_DESKTOP").value_or("");
    for (auto name : splitList(value, ':'))
        if (name.find('/') == std::string_view::npos)
            names.push_back(lowercase(name));
    return names;
}

// The list files in the order the desktop consults them: per folder, the current
// desktop's own files before the common one.
std::vector<std::filesystem::path> listFiles()
{
    // The order is the precedence, because listedDefault stops at the first usable id: the user's
    // configuration, the system's configuration, the user's applications folder, then the
    // system's.
    std::vector<std::filesystem::path> folders{xdgConfigHome()};
    for (const auto& folder : folderList("XDG_CONFIG_DIRS", {"/etc/xdg"}))
        folders.push_back(folder);
    folders.push_back(xdgDataHome() / "applications");
    for (const auto& folder : dataFolders())
        folders.push_back(folder / "applications");

    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders) {
        for (const auto& desktop : currentDesktops())
            files.push_back(folder / (desktop + "-mimeapps.list"));
        files.push_back(folder / "mimeapps.list");
    }
    return files;
}

bool isGroupHeader(std::string_view line)
{
    return !line.empty() && line.front() == '[';
}

// "text/html =x" gives "text/html". A line without "=" gives an empty key, which equals no key
// used here, and a commented-out line keeps its "#" and so does not match either.
std::string_view trimmedKey(std::string_view line)
{
    auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ')
        key.remove_suffix(1);
    return key;
}

// Sets one key of the [Default Applications] group of a list file's text and
// keeps everything else as it stands: other groups, comments, unknown lines.
std::string withDefault(std::string_view text, const std::string& key, const std::string& desktopId)
{
    // Splitting at newlines and adding one after each line on the way out leaves a closing newline
    // as it was, and gives one to a last line that lacked it.
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    const std::string newLine = key + "=" + desktopId + ";";

    // Trailing spaces and carriage returns are ignored in the comparison; otherwise a list with
    // Windows line ends would get a second group of the same name.
    auto group = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        std::string_view trimmed = line;
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r'))
            trimmed.remove_suffix(1);
        return trimmed == kDefaultsGroup;
    });
    // Without the group, it is added at the end, after a blank line if the text before it doesn't
    // already end with one.
    if (group == lines.end()) {
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
        lines.emplace_back(kDefaultsGroup);
        lines.push_back(newLine);
    } else {
        // The group ends at the next header. Keeping the search inside it leaves the same key in
        // other groups, such as [Added Associations], untouched.
        auto groupEnd =
            std::find_if(group + 1, lines.end(), [](const std::string& l) { return isGroupHeader(l); });
        auto existing = std::find_if(group + 1, groupEnd,
                                     [&](const std::string& l) { return lowercase(trimmedKey(l)) == key; });
        if (existing != groupEnd) {
            *existing = newLine;
            // Later lines with the same key would be ignored by readers; drop them
            // so the file says one thing.
            lines.erase(std::remove_if(existing + 1, groupEnd,
                                       [&](const std::string& l) { return lowercase(trimmedKey(l)) == key; }),
                        groupEnd);
        } else {
            // Stepping back over blank lines puts the new line directly after the group's last
            // entry, so the gap before the next header stays where it was.
            auto insertAt = groupEnd;
            while (insertAt != group + 1 && (insertAt - 1)->empty())
                --insertAt;
            lines.insert(insertAt, newLine);
        }
    }
    std::string result;
    for (const auto& line : lines)
        result += line + "\n";
    return result;
}

// The list file's text without the lines of the [Default Applications] group that
// give `key` to `desktopId` alone; nothing when there is no such line.
std::optional<std::string> withoutDefault(std::string_view text, const std::string& key,
                                          const std::string& desktopId)
{
    std::string result;
    bool inGroup = false;
    bool removed = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string_view trimmed = line;
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r'))
            trimmed.remove_suffix(1);
        // Any header switches the state, so the group also counts when it occurs more than once in
        // the file.
        if (isGroupHeader(line))
            inGroup = trimmed == kDefaultsGroup;
        if (inGroup && lowercase(trimmedKey(line)) == key) {
            // The trimmed text is used so that a carriage return after the last ";" isn't taken
            // for a second id. For a.desktop, "key=a.desktop;" is dropped, while
            // "key=a.desktop;b.desktop;" stays because it records a further choice.
            const auto ids = splitList(trimmed.substr(trimmed.find('=') + 1), ';');
            if (ids.size() == 1 && ids.front() == desktopId) {
                removed = true;
                continue;
            }
        }
        result.append(line);
        result += '\n';
    }
    // Returning nothing, rather than equal text, lets forgetHandlerForScheme leave an unaffected
    // file unwritten.
    if (!removed)
        return std::nullopt;
    return result;
}

void writeDefault(const std::filesystem::path& file, const std::string& key, const std::string& desktopId)
{
    // A missing list (ENOENT) leaves this empty, and withDefault then produces a file with just
    // the group and its one line.
    std::string current;
    int readError = 0;
    if (auto text = readFileContents(file, &readError))
        current = *text;
    else if (readError != ENOENT)
        throw FileError(readError, "Couldn\u2019t read", file); // never replace a list we could not read
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t create the folder", file.parent_path());
    writeFileAtomically(file, withDefault(current, key, desktopId));
}

} // namespace

std::filesystem::path DefaultHandlers::userListFile()
{
    return xdgConfigHome() / "mimeapps.list";
}

// A letter must come first, then letters, digits, "+", "-" or "." may follow. This also keeps "="
// and line breaks out of the key, where they would change the structure of the list file.
bool DefaultHandlers::isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front())))
        return false;
    return std::all_of(scheme.begin(), scheme.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

// Exactly one slash with text on both sides is required: "text/html" passes, while "text/",
// "/html" and "a/b/c" do not.
bool DefaultHandlers::isValidMimeType(std::string_view mimeType)
{
    const auto slash = mimeType.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == mimeType.size() ||
        mimeType.find('/', slash + 1) != std::string_view::npos)
        return false;
    return std::all_of(mimeType.begin(), mimeType.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '+' || c == '-' || c == '.' || c == '_';
    });
}

// The id is written into a list line and joined to folder paths. Separators, brackets and control
// characters would alter the line, and a slash would turn the id into a path. The length test
// refuses a bare ".desktop".
bool DefaultHandlers::isValidDesktopId(std::string_view desktopId)
{
    constexpr std::string_view kSuffix = ".desktop";
    if (desktopId.size() <= kSuffix.size() || !desktopId.ends_with(kSuffix) || desktopId.front() == '.')
        return false;
    return std::none_of(desktopId.begin(), desktopId.end(), [](unsigned char c) {
        return c == '/' || c == ';' || c == '=' || c == '[' || c == ']' || std::iscntrl(c);
    });
}

// The user's folder comes first, so an entry there hides a system entry with the same id.
std::vector<std::filesystem::path> DefaultHandlers::applicationFolders()
{
    std::vector<std::filesystem::path> folders{xdgDataHome() / "applications"};
    for (const auto& folder : dataFolders())
        folders.push_back(folder / "applications");
    return folders;
}

std::optional<std::filesystem::path> DefaultHandlers::findDesktopEntry(std::string_view desktopId)
{
    if (!isValidDesktopId(desktopId))
        return std::nullopt;
    for (const auto& folder : applicationFolders()) {
        std::error_code error;
        auto direct = folder / desktopId;
        if (std::filesystem::is_regular_file(direct, error))
            return direct;
        // An entry in a subfolder: its id joins the folders with "-".
        if (desktopId.find('-') == std::string_view::npos || !std::filesystem::is_directory(folder, error))
            continue;
        // An error while advancing ends the walk of this folder without throwing, and the search
        // goes on with the next one. For "kde-viewer.desktop" the walk accepts kde/viewer.desktop.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            // Files directly in the folder were already covered by the check of the direct path.
            if (it.depth() == 0 || !it->is_regular_file(error))
                continue;
            std::string id = std::filesystem::relative(it->path(), folder, error).string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (id == desktopId)
                return it->path();
        }
    }
    return std::nullopt;
}

// An invalid scheme reads as having no handler, whereas setHandlerForScheme throws for it.
std::optional<std::string> DefaultHandlers::handlerForScheme(std::string_view scheme)
{
    if (!isValidScheme(scheme))
        return std::nullopt;
    return listedDefault(schemeKey(scheme));
}

std::optional<std::string> DefaultHandlers::listedDefaultForType(std::string_view mimeType)
{
    if (!isValidMimeType(mimeType))
        return std::nullopt;
    return listedDefault(lowercase(mimeType));
}

// Both values are checked before any file is touched, since they go into the list line as they
// are.
void DefaultHandlers::setDefaultForType(std::string_view mimeType, const std::string& desktopId)
{
    if (!isValidMimeType(mimeType))
        throw std::invalid_argument("\u201c" + std::string(mimeType) + "\u201d is not a file type.");
    if (!isValidDesktopId(desktopId))
        throw std::invalid_argument("\u201c" + desktopId + "\u201d is not an application\u2019s desktop id.");
    writeDefault(userListFile(), lowercase(mimeType), desktopId);
}

std::optional<std::string> DefaultHandlers::listedDefault(const std::string& key)
{
    for (const auto& file : listFiles()) {
        auto list = DesktopEntry::load(file);
        if (!list)
            continue;
        auto value = list->value("Default Applications", key);
        if (!value)
            continue;
        // An id without an installed entry is passed over: "gone.desktop;viewer.desktop;" gives
        // viewer.desktop. If no id in this file can be found, the search continues with the next
        // file instead of ending here.
        for (auto id : splitList(*value, ';'))
            if (findDesktopEntry(id))
                return std::string(id);
    }
    return std::nullopt;
}

// The common list is written first, then any desktop list that already names the scheme; no
// desktop list is created. If a later write throws, the earlier ones remain in effect.
void DefaultHandlers::setHandlerForScheme(std::string_view scheme, const std::string& desktopId)
{
    if (!isValidScheme(scheme))
        throw std::invalid_argument("\u201c" + std::string(scheme) + "\u201d is not a URL scheme.");
    if (!isValidDesktopId(desktopId))
        throw std::invalid_argument("\u201c" + desktopId + "\u201d is not an application\u2019s desktop id.");
    const std::string key = schemeKey(scheme);
    writeDefault(userListFile(), key, desktopId);
    // A desktop's own list is read before the common one; where it names a handler
    // for this scheme, it must say the same or the change would not show.
    for (const auto& desktop : currentDesktops()) {
        auto own = xdgConfigHome() / (desktop + "-mimeapps.list");
        auto list = DesktopEntry::load(own);
        if (list && list->value("Default Applications", key))
            writeDefault(own, key, desktopId);
    }
}

// Gives DesktopRegistration::systemHas the same system folders that the lookups here use.
std::vector<std::filesystem::path> DefaultHandlers::systemDataFolders()
{
    return dataFolders();
}

// Undoes what setHandlerForScheme wrote, in the same set of files. An invalid scheme or an
// unreadable list is passed over quietly, but an exception from a write reaches the caller and
// leaves the remaining lists as they were.
void DefaultHandlers::forgetHandlerForScheme(std::string_view scheme, const std::string& desktopId)
{
    if (!isValidScheme(scheme))
        return;
    std::vector<std::filesystem::path> lists{userListFile()};
    for (const auto& desktop : currentDesktops())
        lists.push_back(xdgConfigHome() / (desktop + "-mimeapps.list"));
    for (const auto& list : lists) {
        int readError = 0;
        const auto text = readFileContents(list, &readError);
        if (!text)
            continue;
        if (const auto kept = withoutDefault(*text, schemeKey(scheme), desktopId))
            writeFileAtomically(list, *kept);
    }
}

} // namespace ovl::platform
