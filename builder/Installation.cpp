// The last steps of a build: the staged copy takes the place of the installed one,
// and copies that leave the disk are forgotten by the desktop first.

#include "builder/SpaceBuilder.h"

#include "model/Folders.h"
#include "platform/Clone.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"
#include "platform/WorkFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <QFile>
#include <QString>
#include <thread>

namespace ovl::SpaceBuilder {

namespace fs = std::filesystem;

namespace {

bool existsHere(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Moves an item, across file systems too (copy, then remove the original).
void moveItem(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return;
    if (errno != EXDEV)
        throw platform::FileError(errno, "Couldn\u2019t move", from);
    platform::cloneItem(from, to);
    std::error_code error;
    fs::remove_all(from, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        throw platform::FileError(error.value(), "Couldn\u2019t move", from);
    }
}

fs::path asideLocation()
{
    return buildingFolder() / ("old-" + Uuid::random().toString().substr(0, 8) + ".app");
}

// The previous build's copy is cleared only when it is this Space's copy in the
// applications folder: the registry naming some other place must not remove it.
bool isOwnOldCopy(const fs::path& location, const Uuid& spaceID)
{
    return location.lexically_normal().parent_path() == applicationsFolderURL().lexically_normal() &&
           location.extension() == ".app" && isCopyOfSpace(location, spaceID);
}

struct MovedAside {
    fs::path place;
    fs::path aside;
};

// Puts copies moved aside back where they were, newest first; a failure leaves
// that copy in the Building folder.
void putBack(const std::vector<MovedAside>& moved)
{
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        try {
            moveItem(it->aside, it->place);
        } catch (const platform::FileError&) {
        }
    }
}

// Removing a large copy takes seconds; the build returns without waiting. The copy
// lies aside in the Building folder under a name nobody uses, and the removal claims
// that folder while it works: what a quit cuts short is cleared at the next start.
void removeAsideInBackground(fs::path aside)
{
    std::thread([aside = std::move(aside)] {
        try {
            const platform::WorkFolderClaim claim(buildingFolder());
            std::error_code error;
            platform::removeTree(aside, error);
        } catch (const std::exception&) {
            // Left for the next start's clearing.
        }
    }).detach();
}

} // namespace

bool isCopyOfSpace(const fs::path& bundle, const Uuid& spaceID)
{
    try {
        const auto text = platform::readInfoPlist(bundle).stringValue("OVLSpaceID");
        const auto id = text ? Uuid::parse(*text) : std::nullopt;
        return id && *id == spaceID;
    } catch (const std::exception&) {
        return false;
    }
}

fs::path destinationFor(const Space& space)
{
    const fs::path first = installedAppURL(space);
    auto usable = [&](const fs::path& place) { return !existsHere(place) || isCopyOfSpace(place, space.id); };
    if (usable(first))
        return first;
    const std::string stem = first.stem().string();
    for (int number = 2;; ++number) {
        fs::path candidate = first.parent_path() / (stem + " " + std::to_string(number) + ".app");
        if (usable(candidate))
            return candidate;
    }
}

void install(const fs::path& stagedCopy, const fs::path& destination,
             const std::optional<fs::path>& oldLocation, const Uuid& spaceID, BuildLog& buildLog,
             const SystemTools& tools)
{
    const fs::path target = destination.lexically_normal();
    if (existsHere(target) && !isCopyOfSpace(target, spaceID))
        throw platform::FileError(EEXIST, "Couldn\u2019t replace another app at", target);

    std::vector<fs::path> places = {target};
    if (oldLocation) {
        const fs::path old = oldLocation->lexically_normal();
        if (old != target && existsHere(old) && isOwnOldCopy(old, spaceID))
            places.push_back(old);
    }

    std::vector<MovedAside> moved;
    try {
        for (const auto& place : places) {
            if (!existsHere(place))
                continue;
            const fs::path aside = asideLocation();
            moveItem(place, aside);
            moved.push_back({place, aside});
        }
        moveItem(stagedCopy, target);
    } catch (const platform::FileError&) {
        // The Space keeps the copy it had: nothing half-done stays in its place.
        putBack(moved);
        throw;
    }

    // A renamed copy's old path is forgotten only now, so a failed move leaves the
    // previous copy registered where it is back in place.
    for (const auto& item : moved)
        if (item.place != target)
            unregister(item.place, tools);
    for (const auto& item : moved) {
        unregister(item.aside, tools);
        removeAsideInBackground(item.aside);
    }
    log(buildLog, "Installed at " + target.string());
}

void unregister(const fs::path& app, const SystemTools& tools)
{
    std::vector<fs::path> apps;
    std::error_code error;
    for (fs::recursive_directory_iterator it(app / "Contents", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() == ".app") {
            apps.push_back(it->path());
            it.disable_recursion_pending();
        }
    }
    apps.push_back(app);
    for (const auto& path : apps)
        tools.runSynchronously(SystemTool::lsregister, {"-u", path.string()});
}

void removeApp(const fs::path& app, const SystemTools& tools)
{
    if (!existsHere(app))
        return;
    unregister(app, tools);
    std::error_code error;
    platform::removeTree(app, error);
    if (error)
        QFile::moveToTrash(QString::fromStdString(app.string()));
}

} // namespace ovl::SpaceBuilder
