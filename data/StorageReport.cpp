/*
 * Sums the disk blocks of a Space's files by kind and deletes the entries that count as cache.
 * measure and clearCache are the ways in: both list folders with entriesOf, judge names with
 * classify and, where a name tells nothing, go down a limited number of levels. A recognised name
 * settles the kind of all that lies below it, so tally hands such an entry to allocatedSize whole.
 * Links met in a listing are not followed, which keeps folders linked into a home out of the sums.
 * Errors turn into zero sizes or empty listings.
 */
#include "data/StorageReport.h"

#include "data/FileItems.h"
#include "model/Folders.h"
#include "model/lock/RawValue.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// rawValue indexes this by the enumerator's value, so the order must be that of Kind.
constexpr std::array<std::string_view, 6> kKindTexts = {"cookies", "sessions", "localStorage",
                                                        "cache",   "settings", "other"};

// The prefixes are compared with lower-cased names, so they must be written in lower case.
struct KindTest {
    StorageReport::Kind kind;
    std::initializer_list<std::string_view> prefixes;
};

// In order; the first kind whose test passes wins.
const std::array<KindTest, 4> kPrefixTests = {{
    {StorageReport::Kind::sessions,
     {"session storage", "sessions", "trust tokens", "network persistent state", "transportsecurity",
      "login data", "web data", "shared_proto_db"}},
    {StorageReport::Kind::localStorage,
     {"local storage", "indexeddb", "databases", "webstorage", "file system", "service worker",
      "blob_storage", "webkit", "application support", "group containers"}},
    {StorageReport::Kind::cache,
     {"cache", "code cache", "gpucache", "dawn", "graphitedawncache", "gpupersistentcache", "shadercache",
      "crashpad", "caches", "component_crx_cache", "grshadercache", "dawnwebgpucache", "dawngraphitecache"}},
    {StorageReport::Kind::settings,
     {"preferences", "local state", "config.json", "settings", "secure preferences",
      "saved application state"}},
}};

std::string asciiLowerCased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return lower;
}

// st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks give 4096
// bytes. A sparse file adds only what is allocated; links, sockets and devices add 0.
std::int64_t fileBlocks(const struct stat& info)
{
    return S_ISREG(info.st_mode) ? std::int64_t(info.st_blocks) * 512 : 0;
}

// The blocks of the regular files below an open folder, which it closes. Like du, it
// looks at each entry once, relative to its folder: the kind comes with the listing,
// so folders need no look of their own and files one fstatat. Links are not followed.
std::int64_t blocksBelow(int folderFd)
{
    // From here closedir closes the descriptor as well. When fdopendir fails it has not taken the
    // descriptor over, hence the separate close.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(folderFd), ::closedir);
    if (!folder) {
        ::close(folderFd);
        return 0;
    }
    const int fd = ::dirfd(folder.get());
    std::int64_t sum = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report DT_UNKNOWN, so fstatat settles the type. A link, whether
        // reported as DT_LNK or found by fstatat, is neither summed nor entered.
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            sum += fileBlocks(info);
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder) {
            // O_NOFOLLOW and O_DIRECTORY make this fail if the entry has become a link or a file
            // since it was listed. The recursive call takes over the descriptor.
            const int below = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0)
                sum += blocksBelow(below);
        }
    }
    return sum;
}

struct Entry {
    fs::path path;
    bool isFolder = false;
    bool isLink = false;
};

// The folder's entries, hidden ones included; none when it cannot be listed.
std::vector<Entry> entriesOf(const fs::path& folder)
{
    // The listing is complete before a caller acts on it, so removeCaches can delete entries
    // without disturbing a running iterator.
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        entries.push_back(
            {it->path(), !statusError && fs::is_directory(status), !statusError && fs::is_symlink(status)});
    }
    return entries;
}

// Where a program keeps its data in a private home, and what it counts as when its
// name tells nothing: the rest of the home, links to the user's folders aside, is
// counted as "other".
struct HomeArea {
    const char* path;
    StorageReport::Kind fallback;
    // How many levels of unrecognised folders tally may enter: with 1, .config/x/Cookies counts as
    // cookies, but .config/x/y is sized whole as settings.
    int depth;
};
constexpr std::array<HomeArea, 5> kHomeAreas = {{
    {"Library", StorageReport::Kind::other, 1},
    {".config", StorageReport::Kind::settings, 1},
    {".local/share", StorageReport::Kind::other, 1},
    {".local/state", StorageReport::Kind::other, 1},
    {".cache", StorageReport::Kind::cache, 0},
}};

bool isHomeArea(const fs::path& relative)
{
    return std::any_of(kHomeAreas.begin(), kHomeAreas.end(),
                       [&](const HomeArea& area) { return relative == area.path; });
}

// Whether an area lies inside a folder of the home that is not an area itself (as
// ".local/share" lies in ".local").
bool holdsHomeArea(const fs::path& relative)
{
    return std::any_of(kHomeAreas.begin(), kHomeAreas.end(),
                       [&](const HomeArea& area) { return fs::path(area.path).parent_path() == relative; });
}

} // namespace

std::string_view StorageReport::rawValue(Kind kind)
{
    return kKindTexts[std::size_t(kind)];
}

std::optional<StorageReport::Kind> StorageReport::kindFromRawValue(std::string_view text)
{
    return enumFromRawValue<Kind>(kKindTexts, text);
}

std::int64_t StorageReport::total() const
{
    std::int64_t sum = commandLine;
    for (const auto& [kind, size] : sizes)
        sum += size;
    return sum;
}

// Tests the cookie names first, then the prefix tables in order, ignoring ASCII case.
// "Cookies-journal" gives cookies; "Code Cache" matches no sessions or localStorage prefix and
// gives cache; an unknown name gives nothing, which leaves the choice to the caller.
std::optional<StorageReport::Kind> StorageReport::classify(std::string_view name)
{
    const std::string lower = asciiLowerCased(name);
    if (lower.starts_with("cookies") || lower == "httpstorages" || lower.ends_with(".binarycookies"))
        return Kind::cookies;
    for (const KindTest& test : kPrefixTests)
        for (std::string_view prefix : test.prefixes)
            if (lower.starts_with(prefix))
                return test.kind;
    return std::nullopt;
}

std::int64_t StorageReport::allocatedSize(const fs::path& item)
{
    struct stat info {};
    if (::lstat(item.c_str(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return fileBlocks(info);
    const int folder = ::open(item.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return folder < 0 ? 0 : blocksBelow(folder);
}

// With depth 2 and no known names on the way, a/b/c is entered down to b, and c is sized whole
// under its own kind or the fallback.
void StorageReport::tally(const fs::path& folder, Kind fallback, int depth, Sizes& sizes)
{
    for (const Entry& entry : entriesOf(folder)) {
        if (entry.isLink)
            continue;
        if (const auto kind = classify(entry.path.filename().string()))
            sizes[*kind] += allocatedSize(entry.path);
        else if (entry.isFolder && depth > 0)
            tally(entry.path, fallback, depth - 1, sizes);
        else
            sizes[fallback] += allocatedSize(entry.path);
    }
}

// Counts the home in two passes that must not overlap: first the areas by their own rules, then
// the rest, which skips the areas by path. A folder added to kHomeAreas thereby leaves the second
// pass by itself.
void StorageReport::tallyHome(const fs::path& home, Sizes& sizes)
{
    for (const HomeArea& area : kHomeAreas) {
        const fs::path folder = home / area.path;
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(folder, error)))
            continue;
        if (area.fallback == Kind::cache) {
            // The whole folder is cache, whatever the names in it say. Indexing the map would
            // create an entry even for 0 bytes, hence the test.
            if (const std::int64_t size = allocatedSize(folder); size > 0)
                sizes[Kind::cache] += size;
        } else
            tally(folder, area.fallback, area.depth, sizes);
    }
    // The rest: each entry of the home, and of the folders that hold an area, that is
    // neither an area nor such a folder.
    const auto rest = [&](const fs::path& relative, const auto& self) -> void {
        // The first call has an empty path. ".local" is then entered because it holds
        // ".local/share"; inside it "share" and "state" are skipped, while "bin", say, is counted
        // as other.
        for (const Entry& entry : entriesOf(home / relative)) {
            const fs::path name = relative / entry.path.filename();
            if (entry.isLink || isHomeArea(name.lexically_normal()))
                continue;
            if (entry.isFolder && holdsHomeArea(name.lexically_normal()))
                self(name, self);
            else if (const auto kind = classify(entry.path.filename().string()))
                sizes[*kind] += allocatedSize(entry.path);
            else
                sizes[Kind::other] += allocatedSize(entry.path);
        }
    };
    rest(fs::path(), rest);
}

void StorageReport::removeCaches(const fs::path& folder, int depth)
{
    for (const Entry& entry : entriesOf(folder)) {
        if (entry.isLink)
            continue;
        // A plain file may be passed down as well; listing it fails and yields no entries.
        if (classify(entry.path.filename().string()) == Kind::cache)
            removeItemQuietly(entry.path);
        else if (depth > 0)
            removeCaches(entry.path, depth - 1);
    }
}

StorageReport StorageReport::measure(const Space& space)
{
    const fs::path folder = spaceFolderURL(space);
    StorageReport report;
    if (space.engine != AppEngine::Native)
        tally(folder / "Data", Kind::other, 2, report.sizes);
    tallyHome(folder / "Home", report.sizes);
    // An empty slug would name the root of all command-line folders and charge them all to this
    // Space.
    if (!space.cliSlug.empty())
        report.commandLine = allocatedSize(commandLineRootURL() / space.cliSlug);
    report.copyMethod = SpaceBuilder::lastCopyMethod(space.id);
    if (report.copyMethod == SpaceBuilder::CopyMethod::plainCopy && space.build)
        report.plainCopy = allocatedSize(space.build->bundlePath);
    return report;
}

void StorageReport::clearCache(const Space& space)
{
    const fs::path folder = spaceFolderURL(space);
    if (space.engine != AppEngine::Native)
        removeCaches(folder / "Data", 2);
    const fs::path home = folder / "Home";
    // Depth 0 looks at Library's direct entries only; depth 1 also reaches .config/x/Cache, but
    // not .config/x/y/Cache.
    removeCaches(home / "Library", 0);
    removeCaches(home / ".config", 1);
    removeCaches(home / ".local/share", 1);
    // The cache folder stays, as the copy's cache home, but all it holds is cache.
    std::error_code error;
    // Listing would follow a link standing at .cache and empty its target, so a link is ruled out
    // first.
    if (fs::is_directory(fs::symlink_status(home / ".cache", error)))
        for (const Entry& entry : entriesOf(home / ".cache"))
            removeItemQuietly(entry.path);
}

} // namespace ovl
