#include "builder/CopyRelocation.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/AppRegistration.h"
#include "platform/Clone.h"
#include "platform/Environment.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

namespace ovl::CopyRelocation {

namespace fs = std::filesystem;

namespace {

bool existsHere(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

bool liesIn(const fs::path& path, const fs::path& folder)
{
    return path.lexically_normal().parent_path() == folder.lexically_normal();
}

std::optional<std::string> infoString(const fs::path& bundle, const char* key)
{
    try {
        return platform::readInfoPlist(bundle).stringValue(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The Space a bundle is the copy of; none for anything else.
std::optional<Uuid> spaceOfCopy(const fs::path& bundle)
{
    if (bundle.extension() != ".app" || !isRealFolder(bundle))
        return std::nullopt;
    const auto text = infoString(bundle, "OVLSpaceID");
    return text ? Uuid::parse(*text) : std::nullopt;
}

std::vector<fs::path> entriesOf(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    return entries;
}

// Where a copy being moved across file systems is put together: it takes its place
// by a rename only once it is whole.
fs::path stagingFor(const fs::path& target)
{
    return target.parent_path() / ("." + target.filename().string() + ".moving");
}

bool isStaging(const fs::path& entry)
{
    const std::string name = entry.filename().string();
    return name.starts_with('.') && name.ends_with(".app.moving");
}

// The copy's place in `folder`: its own name, or the first "<name> N.app" that is
// free or already this Space's copy.
fs::path placeFor(const fs::path& folder, const fs::path& copy, const Uuid& spaceID)
{
    fs::path candidate = folder / copy.filename();
    const std::string stem = copy.stem().string();
    for (int number = 2; existsHere(candidate) && !SpaceBuilder::isCopyOfSpace(candidate, spaceID); ++number)
        candidate = folder / (stem + " " + std::to_string(number) + ".app");
    return candidate;
}

void removeTree(const fs::path& path)
{
    std::error_code error;
    platform::removeTree(path, error);
    if (error)
        throw platform::FileError(error.value(), "Couldn\u2019t remove", path);
}

void moveCopy(const fs::path& copy, const Uuid& spaceID, const fs::path& folder)
{
    const fs::path target = placeFor(folder, copy, spaceID);
    if (existsHere(target)) {
        // An earlier start put the whole copy in place and was cut off before it
        // removed the original.
        removeTree(copy);
        return;
    }
    if (::rename(copy.c_str(), target.c_str()) == 0)
        return;
    if (errno != EXDEV)
        throw platform::FileError(errno, "Couldn\u2019t move", copy);
    const fs::path staging = stagingFor(target);
    removeTree(staging);
    platform::cloneItem(copy, staging);
    if (::rename(staging.c_str(), target.c_str()) != 0)
        throw platform::FileError(errno, "Couldn\u2019t move", staging);
    removeTree(copy);
}

// The desktop entries that still name a copy at its old place, now empty, start the
// copy where it went; an entry whose copy is nowhere stays as it is.
void reregisterMovedCopies(const fs::path& earlier, const fs::path& folder)
{
    std::map<std::string, fs::path> copies; // by bundle identifier
    for (const fs::path& entry : entriesOf(folder))
        if (spaceOfCopy(entry))
            if (const auto id = infoString(entry, "CFBundleIdentifier"))
                copies.emplace(*id, entry);
    for (const fs::path& file : entriesOf(platform::xdgDataHome() / "applications")) {
        if (file.extension() != ".desktop")
            continue;
        const auto named = platform::registeredBundlePath(file);
        if (!named || !liesIn(*named, earlier) || existsHere(*named))
            continue;
        if (const auto moved = copies.find(file.stem().string()); moved != copies.end())
            platform::registerApplication(moved->second);
    }
}

void removeIfEmpty(const fs::path& folder)
{
    std::error_code error;
    if (isRealFolder(folder) && fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
}

} // namespace

void moveEarlierCopies()
{
    const auto earlier = legacyApplicationsFolderURL();
    std::error_code error;
    if (!earlier || !fs::is_directory(*earlier, error))
        return;
    const fs::path folder = applicationsFolderURL();
    try {
        createPrivateFolder(supportRootURL());
        createFolder(folder);
    } catch (const platform::FileError&) {
        return;
    }
    for (const fs::path& entry : entriesOf(folder))
        if (isStaging(entry))
            std::filesystem::remove_all(entry, error);
    for (const fs::path& entry : entriesOf(*earlier)) {
        const auto spaceID = spaceOfCopy(entry);
        if (!spaceID)
            continue;
        try {
            moveCopy(entry, *spaceID, folder);
        } catch (const platform::FileError&) {
            // It stays where it was, and keeps working there, until the next start.
        }
    }
    reregisterMovedCopies(*earlier, folder);
    removeIfEmpty(*earlier);
    removeIfEmpty(earlier->parent_path());
}

std::optional<fs::path> movedCopy(const fs::path& bundlePath, const Uuid& spaceID)
{
    const auto earlier = legacyApplicationsFolderURL();
    if (!earlier || !liesIn(bundlePath, *earlier) || existsHere(bundlePath))
        return std::nullopt;
    const fs::path folder = applicationsFolderURL();
    if (const fs::path same = folder / bundlePath.filename(); SpaceBuilder::isCopyOfSpace(same, spaceID))
        return same;
    for (const fs::path& entry : entriesOf(folder))
        if (spaceOfCopy(entry) == spaceID)
            return entry;
    return std::nullopt;
}

} // namespace ovl::CopyRelocation
