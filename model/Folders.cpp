/*
 * Works out where files lie and turns user text into names for them. With OVL_ROOT in force, the
 * support, applications and command-line roots sit side by side below it; otherwise they derive
 * from the user's home and data folders. The functions that return paths create nothing
 * themselves; openSpaceFolder, createFolder and createPrivateFolder do. slug and safeFileName
 * repair a text, with a fixed word when nothing is left, while isPlainFolderName only accepts or
 * refuses one.
 */
#include "model/Folders.h"

#include "model/lock/UnicodeText.h"
#include "model/Space.h"
#include "platform/ContainedName.h"
#include "platform/Environment.h"
#include "platform/FileError.h"
#include "platform/ShownName.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ovl {

std::optional<fs::path> rootOverrideURL()
{
    auto value = platform::environmentValue("OVL_ROOT");
    if (!value || value->empty())
        return std::nullopt;
    fs::path root(*value);
    if (!root.is_absolute())
        return std::nullopt;
    return root;
}

namespace {
fs::path baseFolder(const char* overrideComponent, const fs::path& systemFolder)
{
    if (auto root = rootOverrideURL())
        return *root / overrideComponent;
    return systemFolder / "Ombrivel";
}
} // namespace

fs::path applicationsFolderURL()
{
    if (auto root = rootOverrideURL())
        return *root / "Applications";
    return supportRootURL() / "Applications";
}

std::optional<fs::path> legacyApplicationsFolderURL()
{
    if (rootOverrideURL())
        return std::nullopt;
    return platform::homeFolder() / "Applications" / "Ombrivel";
}

fs::path supportRootURL()
{
    return baseFolder("Support", platform::xdgDataHome());
}

fs::path launchNotesFolderURL()
{
    return supportRootURL() / "Launches";
}

fs::path commandLineRootURL()
{
    if (auto root = rootOverrideURL())
        return *root / "ombrix";
    return platform::homeFolder() / ".ombrix";
}

std::string homeRelativePath(const fs::path& path)
{
    const std::string home = platform::homeFolder().lexically_normal().string();
    const std::string text = path.string();
    // With "/" as home, every absolute path would be shown under "~".
    if (home == "/" || home.empty())
        return text;
    // The closing slash keeps siblings out: with home /home/me, /home/me/x becomes ~/x and
    // /home/menu stays whole.
    const std::string prefix = home.ends_with('/') ? home : home + '/';
    if (text == prefix.substr(0, prefix.size() - 1))
        return "~";
    if (text.starts_with(prefix))
        return "~/" + text.substr(prefix.size());
    return text;
}

// The path follows displayName(), so another display name may give another path; spaceFolderURL
// depends on folderName instead.
fs::path installedAppURL(const Space& space)
{
    return applicationsFolderURL() / (safeFileName(space.displayName()) + ".app");
}

fs::path spaceFolderURL(const Space& space)
{
    return supportRootURL() / "Spaces" / space.folderName;
}

platform::FolderHandle openSpaceFolder(const Space& space)
{
    using platform::FolderAccess;
    return platform::FolderHandle::openRoot(supportRootURL(), FolderAccess::OwnerOnly)
        .child("Spaces", FolderAccess::OwnerOnly)
        .child(space.folderName, FolderAccess::OwnerOnly);
}

void createFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t create the folder", folder);
}

void createPrivateFolder(const fs::path& folder)
{
    createFolder(folder);
    // Needed after creation, since create_directories obeys the umask and leaves an existing
    // folder's mode alone. Parents made on the way are not restricted.
    if (::chmod(folder.c_str(), 0700) != 0)
        throw platform::FileError(errno, "Couldn\u2019t restrict access to the folder", folder);
}

// A run of other characters becomes one "-", but not at the start: "a & b!" grows to "a-b-" and
// loses its last "-" to give "a-b". Letters that folding leaves outside ASCII count as separators
// too.
std::string slug(std::string_view text)
{
    const std::string folded = unicode::lowerCasedForCurrentLocale(
        unicode::fold(text, {.caseInsensitive = true, .diacriticInsensitive = true}));
    std::string out;
    bool separated = false;
    for (char32_t c : unicode::scalars(folded)) {
        // Long enough: a name of any length must still give a folder name.
        if (out.size() == kSlugMaxCharacters)
            break;
        const bool asciiAlnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        if (asciiAlnum) {
            out += char(c);
            separated = false;
        } else if (!separated && !out.empty()) {
            out += '-';
            separated = true;
        }
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "space" : out;
}

bool isPlainFolderName(std::string_view name)
{
    // The cast matters where char is signed: the bytes of non-ASCII characters are negative there
    // and would be taken for control characters.
    return platform::isContainedFileName(name) && name.size() <= kFileNameMaxBytes &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string safeFileName(std::string_view text)
{
    std::string name = platform::shownName(text);
    // ";" too: the loader splits the library path of a copy at ":" and ";", and a
    // copy whose folder holds one would start without its runtime library (and
    // without its lock).
    for (char& c : name)
        if (c == '/' || c == ':' || c == ';')
            c = '-';
    name = unicode::trimWhitespaceAndNewlines(name);
    // For a name of dots alone find_first_not_of returns npos; min turns that into the whole
    // length, so the name empties and ends as "Space".
    name.erase(0, std::min(name.find_first_not_of('.'), name.size()));
    name = unicode::graphemePrefix(name, kSafeFileNameMaxCharacters, kSafeFileNameMaxBytes);
    return name.empty() ? "Space" : name;
}

} // namespace ovl
