// The engine that carries a list of profiles out against the file system.

#include "builder/SettingsCarryOver.h"

#include "model/Folders.h"
#include "model/lock/Json.h"
#include "model/lock/UnicodeText.h"
#include "platform/AtomicFile.h"
#include "platform/Clone.h"
#include "platform/FileContents.h"

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ovl::SettingsCarryOver {
namespace {

// Clones a file or folder tree where the file system shares blocks, else copies
// it; the destination must not exist. Throws on failure. The backups' clone-or-copy
// rests on the same platform routine, but sits above the builder and cannot be
// called from here.
void cloneOrCopy(const fs::path& source, const fs::path& destination)
{
    platform::cloneItem(source, destination);
}

constexpr mode_t carriedFileMode(mode_t sourceMode)
{
    return sourceMode & 0777 & ~mode_t(S_IWGRP | S_IWOTH | S_IXUSR | S_IXGRP | S_IXOTH);
}
constexpr mode_t kDefaultCarriedFileMode = 0600;

// The permissions a new file made from `source` gets: those of the file the source
// resolves to (a link's own bits say nothing), made safe.
mode_t newFileModeFrom(const fs::path& source)
{
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0)
        return kDefaultCarriedFileMode;
    return carriedFileMode(info.st_mode);
}

bool createParentFolder(const fs::path& item)
{
    try {
        createFolder(item.parent_path());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Copies one settings file (links in its path resolved) to a destination that does
// not exist yet, and gives it safe permissions. Folders, pipes and sockets are not
// settings files.
bool copySettingsFile(const fs::path& source, const fs::path& destination)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(source, error);
    struct stat info {};
    if (error || ::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (!createParentFolder(destination))
        return false;
    try {
        cloneOrCopy(resolved, destination);
    } catch (const std::exception&) {
        return false;
    }
    if (::chmod(destination.c_str(), carriedFileMode(info.st_mode)) != 0) {
        // Never leave a file behind that others may change.
        fs::remove(destination, error);
        return false;
    }
    return true;
}

// The object of a JSON file; nothing when it is not a readable regular file whose
// text is a JSON object. Special files are not opened: reading a pipe would block.
std::optional<JsonValue> readJsonObject(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    auto text = platform::readFileContents(file);
    if (!text)
        return std::nullopt;
    auto value = parseJson(*text);
    if (!value || !value->is_object())
        return std::nullopt;
    return withSortedKeys(*value);
}

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool touchesNeverCopiedName(const Rule& rule)
{
    for (const std::string* path : {&rule.from, &rule.to})
        for (const std::string& piece : splitPath(*path))
            if (std::find(kNeverCopied.begin(), kNeverCopied.end(), piece) != kNeverCopied.end())
                return true;
    return false;
}

bool namesTheme(const std::string& keyPath)
{
    return unicode::fold(keyPath, {.caseInsensitive = true, .diacriticInsensitive = false}).find("theme") !=
           std::string::npos;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty())
            out += separator;
        out += text;
    }
    return out;
}

struct SourceItem {
    bool exists = false;
    bool folder = false;
};

SourceItem inspectSource(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true, S_ISDIR(info.st_mode)};
}

// Carries one rule out; returns the entries it added, without the profile's name.
std::vector<std::string> carry(const Profile& profile, const Rule& rule, const SourceItem& item,
                               Report& report)
{
    const fs::path source = profile.source / rule.from;
    const fs::path destination = profile.destination / rule.to;
    std::vector<std::string> entries;

    if (const auto* folder = std::get_if<Rule::Folder>(&rule.action)) {
        if (!item.folder)
            return entries;
        const auto names = copyFolder(source, destination, folder->deep, folder->skipping, true);
        if (isCountedKind(rule.kind))
            report.counts[rule.kind] += static_cast<int>(names.size());
        for (const std::string& name : names)
            entries.push_back(rule.to + "/" + name);
    } else if (const auto* json = std::get_if<Rule::Json>(&rule.action)) {
        if (item.folder)
            return entries;
        std::optional<std::pair<std::string, std::string>> rewrite;
        if (json->rewrite)
            rewrite.emplace((profile.source / json->rewrite->from).string(),
                            (profile.destination / json->rewrite->to).string());
        const auto keyPaths = mergeJSONFile(source, destination, json->depth, json->keep, rewrite);
        if (keyPaths.empty())
            return entries;
        if (std::any_of(keyPaths.begin(), keyPaths.end(), namesTheme))
            report.kinds.insert(Kind::theme);
        entries.push_back(rule.to + " (" + joined(keyPaths, ", ") + ")");
    } else {
        if (item.folder || itemExists(destination))
            return entries;
        if (copySettingsFile(source, destination))
            entries.push_back(rule.to);
    }
    return entries;
}

} // namespace

bool itemExists(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isFolder(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Report apply(const std::vector<Profile>& profiles)
{
    Report report;
    for (const Profile& profile : profiles) {
        for (const Rule& rule : profile.rules) {
            if (touchesNeverCopiedName(rule))
                continue;
            const SourceItem item = inspectSource(profile.source / rule.from);
            if (!item.exists)
                continue;
            ++report.found;
            std::vector<std::string> entries;
            try {
                entries = carry(profile, rule, item, report);
            } catch (const std::exception&) {
                // Whatever went wrong drops this rule's items and nothing else.
                continue;
            }
            if (entries.empty())
                continue;
            report.kinds.insert(rule.kind);
            for (const std::string& entry : entries)
                report.added.push_back(profile.name + ": " + entry);
        }
    }
    return report;
}

std::vector<std::string> copyFolder(const fs::path& source, const fs::path& destination, bool deep,
                                    const std::set<std::string>& skipping, bool topLevel)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error)
        return {};
    // Byte order of UTF-8 is code-point order.
    std::sort(names.begin(), names.end());

    std::vector<std::string> added;
    for (const std::string& name : names) {
        if (topLevel) {
            if (name.starts_with('.'))
                continue;
            if (std::any_of(skipping.begin(), skipping.end(),
                            [&](const std::string& prefix) { return name.starts_with(prefix); }))
                continue;
        }
        const fs::path sourceEntry = source / name;
        const fs::path destinationEntry = destination / name;
        if (itemExists(destinationEntry)) {
            if (deep && isFolder(sourceEntry) && isFolder(destinationEntry) &&
                !copyFolder(sourceEntry, destinationEntry, deep, {}, false).empty())
                added.push_back(name);
        } else if (copyItem(sourceEntry, destinationEntry)) {
            added.push_back(name);
        }
    }
    return added;
}

bool copyItem(const fs::path& source, const fs::path& destination)
{
    if (!createParentFolder(destination))
        return false;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(source, error))) {
        fs::path target = fs::read_symlink(source, error);
        if (error)
            return false;
        if (!target.is_absolute())
            target = source.parent_path() / target;
        target = target.lexically_normal();
        if (target.has_relative_path() && !target.has_filename())
            target = target.parent_path(); // "/a/b/" → "/a/b"
        // A dangling link is not carried.
        if (!fs::exists(target, error))
            return false;
        fs::create_symlink(target, destination, error);
        return !error;
    }
    try {
        cloneOrCopy(source, destination);
    } catch (const std::exception&) {
        return false;
    }
    // Sockets and pipes carry nothing and leave nothing behind.
    return itemExists(destination);
}

std::vector<std::string> mergeJSONFile(const fs::path& source, const fs::path& destination, int depth,
                                       Rule::Keep keep,
                                       const std::optional<std::pair<std::string, std::string>>& rewrite)
{
    std::optional<JsonValue> object = readJsonObject(source);
    if (!object) {
        // A source that is not an object is carried whole, but only where no filter
        // has to look inside it and nothing is there yet.
        if (keep || rewrite || itemExists(destination))
            return {};
        if (copySettingsFile(source, destination))
            return {"all"};
        return {};
    }
    if (keep)
        object = keep(*object);
    if (rewrite) {
        JsonValue rewritten = rewritePaths(*object, rewrite->first, rewrite->second);
        if (rewritten.is_object())
            object = std::move(rewritten);
    }

    mode_t mode = newFileModeFrom(source);
    JsonValue existing = JsonValue::object();
    if (itemExists(destination)) {
        // A damaged or foreign file in the Space is left as it is.
        auto read = readJsonObject(destination);
        if (!read)
            return {};
        existing = std::move(*read);
        struct stat info {};
        if (::stat(destination.c_str(), &info) == 0)
            mode = info.st_mode & 07777;
    }

    MergeResult result = mergeKeys(*object, std::move(existing), depth);
    if (result.added.empty())
        return {};
    if (!createParentFolder(destination))
        return {};
    try {
        platform::writeFileAtomicallyWithMode(destination, result.merged.dump(2) + "\n", mode);
    } catch (const std::exception&) {
        return {};
    }
    return result.added;
}

MergeResult mergeKeys(const JsonValue& source, JsonValue destination, int depth)
{
    if (!source.is_object() || !destination.is_object())
        return {std::move(destination), {}};
    std::vector<std::string> added;
    // The source's keys come in code-point order: objects keep their keys sorted.
    for (const auto& [key, value] : source.items()) {
        auto existing = destination.find(key);
        if (existing == destination.end()) {
            destination[key] = value;
            added.push_back(key);
        } else if (depth >= 2 && existing->is_object() && value.is_object()) {
            MergeResult nested = mergeKeys(value, *existing, depth - 1);
            if (nested.added.empty())
                continue;
            *existing = std::move(nested.merged);
            for (const std::string& path : nested.added)
                added.push_back(key + "." + path);
        }
    }
    return {std::move(destination), std::move(added)};
}

JsonValue rewritePaths(const JsonValue& value, std::string_view sourcePath, std::string_view destinationPath)
{
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.starts_with(sourcePath) &&
            (text.size() == sourcePath.size() || text[sourcePath.size()] == '/'))
            return std::string(destinationPath) + text.substr(sourcePath.size());
        return value;
    }
    if (value.is_object()) {
        JsonValue out = JsonValue::object();
        for (const auto& [key, item] : value.items())
            out[key] = rewritePaths(item, sourcePath, destinationPath);
        return out;
    }
    if (value.is_array()) {
        JsonValue out = JsonValue::array();
        for (const JsonValue& item : value)
            out.push_back(rewritePaths(item, sourcePath, destinationPath));
        return out;
    }
    return value;
}

} // namespace ovl::SettingsCarryOver
