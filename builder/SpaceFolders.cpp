// The folders of a Space and the two files its copy reads while it runs.

#include "builder/SpaceBuilder.h"

#include "model/Folders.h"
#include "model/LockFile.h"
#include "platform/AtomicFile.h"
#include "platform/Environment.h"
#include "platform/FileError.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace ovl::SpaceBuilder {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 4> kLibraryFolders = {"Library/Application Support", "Library/Caches",
                                                        "Library/Preferences", "Library/Group Containers"};
constexpr std::array<const char*, 2> kAlwaysLinked = {"Library/Keychains", "Library/Fonts"};
constexpr std::array<const char*, 7> kUserFolders = {"Desktop", "Documents", "Downloads", "Movies",
                                                     "Music",   "Pictures",  "Public"};
constexpr std::array<const char*, 10> kShellFiles = {".zshrc",  ".zprofile",  ".zshenv",    ".bash_profile",
                                                     ".bashrc", ".profile",   ".gitconfig", ".ssh",
                                                     ".npmrc",  ".config/git"};

using platform::FolderAccess;
using platform::FolderHandle;

// The folder that holds the link `relative` (".config" for ".config/git"): made
// when a link is to go in, only looked for when one may have to go; never a link.
std::optional<FolderHandle> linkFolder(const FolderHandle& privateHome, const fs::path& relative, bool share)
{
    const fs::path parent = relative.parent_path();
    if (parent.empty() || !share)
        return privateHome.find(parent);
    try {
        return privateHome.descend(parent);
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

void writeMutedUntil(const Space& space, const FolderHandle& spaceFolder)
{
    // Rewritten for every Space at each start: most already say the same.
    platform::writeFileAtomicallyIfChanged(spaceFolder, "muted-until", mutedUntilText(space));
}

void writeLockFile(const Space& space, const FolderHandle& spaceFolder)
{
    SpaceLock disabled;
    disabled.enabled = false;
    ovl::writeLockFile(spaceFolder, space.lock.value_or(disabled));
}

} // namespace

std::vector<fs::path> madeSpaceFolders()
{
    std::vector<fs::path> folders = {"Data", "Home"};
    auto add = [&](const fs::path& relative) {
        fs::path folder = "Home";
        for (const fs::path& part : relative) {
            folder /= part;
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    };
    for (const char* folder : kLibraryFolders)
        add(folder);
    for (const char* name : kShellFiles)
        add(fs::path(name).parent_path());
    return folders;
}

void link(const std::string& name, bool share, const fs::path& userHome, const FolderHandle& privateHome)
{
    const fs::path target = fs::absolute(userHome / name).lexically_normal();
    std::error_code error;
    // Never a dangling link; a link already there stays as it is.
    if (share && !fs::exists(target, error))
        return;
    const fs::path relative(name);
    const auto folder = linkFolder(privateHome, relative, share);
    if (!folder)
        return;
    const std::string entry = relative.filename().string();

    switch (folder->kindOf(entry)) {
    case FolderHandle::EntryKind::Link:
        // A link the user or an earlier build made stays as it is while sharing is on.
        if (!share)
            folder->removeEntry(entry);
        return;
    case FolderHandle::EntryKind::Folder: {
        if (!share)
            return;
        // The Space's own data wins over the link.
        const auto existing = folder->find(entry);
        if (!existing || !existing->isEmpty() || !folder->removeEntry(entry))
            return;
        break;
    }
    case FolderHandle::EntryKind::Other:
        return; // a file: the Space keeps it
    case FolderHandle::EntryKind::None:
        if (!share)
            return;
        break;
    }
    folder->makeLink(entry, target);
}

void prepareFolders(const Space& space)
{
    // Logins live in here: the support root, its Spaces folder and the Space's own
    // folders are the user's alone. What lies inside a Space may come from a backup or
    // from the copy itself, so none of it is reached through a link.
    const FolderHandle spaceFolder = openSpaceFolder(space);
    if (space.engine != AppEngine::Native)
        spaceFolder.child("Data", FolderAccess::OwnerOnly);

    const FolderHandle privateHome = spaceFolder.child("Home", FolderAccess::OwnerOnly);
    const fs::path userHome = platform::homeFolder();
    for (const char* folder : kLibraryFolders)
        privateHome.descend(folder);

    for (const char* name : kAlwaysLinked)
        link(name, true, userHome, privateHome);

    const bool shareFolders = space.options.shareUserFolders;
    for (const char* name : kUserFolders) {
        link(name, shareFolders, userHome, privateHome);
        if (!shareFolders) {
            try {
                privateHome.child(name);
            } catch (const platform::FileError&) {
                // An empty stand-in for a user folder is a nicety; the build goes on.
            }
        }
    }

    const bool shareShellFiles =
        shareFolders && (space.engine == AppEngine::Native || space.options.privateHomeFolder);
    for (const char* name : kShellFiles)
        link(name, shareShellFiles, userHome, privateHome);

    if (space.options.separateCommandLineTools) {
        const FolderHandle slugFolder = FolderHandle::openRoot(commandLineRootURL(), FolderAccess::OwnerOnly)
                                            .child(space.cliSlug, FolderAccess::OwnerOnly);
        for (const auto& [folder, variable] : kCommandLineToolFolders)
            slugFolder.child(folder, FolderAccess::OwnerOnly);
    }

    writeMutedUntil(space, spaceFolder);
    writeLockFile(space, spaceFolder);
}

std::string mutedUntilText(const Space& space)
{
    if (!space.mutedUntil)
        return {};
    // duration_cast truncates toward zero, as the file's readers expect.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(space.mutedUntil->time_since_epoch());
    return std::to_string(seconds.count());
}

void writeMutedUntil(const Space& space)
{
    writeMutedUntil(space, openSpaceFolder(space));
}

void writeLockFile(const Space& space)
{
    writeLockFile(space, openSpaceFolder(space));
}

} // namespace ovl::SpaceBuilder
