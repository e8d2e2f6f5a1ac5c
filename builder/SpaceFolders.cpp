// The folders of a Space and the two files its copy reads while it runs.

#include "builder/SpaceBuilder.h"

#include "model/Folders.h"
#include "model/LockFile.h"
#include "platform/AtomicFile.h"
#include "platform/Environment.h"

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

} // namespace

void link(const std::string& name, bool share, const fs::path& userHome, const fs::path& privateHome)
{
    const fs::path target = fs::absolute(userHome / name).lexically_normal();
    const fs::path linkPath = privateHome / name;
    std::error_code error;

    (void)fs::read_symlink(linkPath, error);
    if (!error) {
        // A link the user or an earlier build made stays as it is while sharing is on.
        if (!share)
            fs::remove(linkPath, error);
        return;
    }
    if (!share)
        return;
    if (!fs::exists(target, error))
        return; // never a dangling link

    if (fs::exists(fs::symlink_status(linkPath, error))) {
        fs::directory_iterator entries(linkPath, error);
        if (error)
            return; // a file: the Space keeps it
        if (entries != fs::directory_iterator())
            return; // the Space's own data wins over the link
        fs::remove(linkPath, error);
    }
    fs::create_directories(linkPath.parent_path(), error);
    fs::create_symlink(target, linkPath, error);
}

void prepareFolders(const Space& space)
{
    const fs::path spaceFolder = spaceFolderURL(space);
    // Logins live in here: the support root, its Spaces folder and the Space's own
    // folders are the user's alone.
    createPrivateFolder(supportRootURL());
    createPrivateFolder(spaceFolder.parent_path());
    createPrivateFolder(spaceFolder);
    if (space.engine != AppEngine::Native)
        createPrivateFolder(spaceFolder / "Data");

    const fs::path privateHome = spaceFolder / "Home";
    const fs::path userHome = platform::homeFolder();
    createPrivateFolder(privateHome);
    for (const char* folder : kLibraryFolders)
        createFolder(privateHome / folder);

    for (const char* name : kAlwaysLinked)
        link(name, true, userHome, privateHome);

    const bool shareFolders = space.options.shareUserFolders;
    for (const char* name : kUserFolders) {
        link(name, shareFolders, userHome, privateHome);
        if (!shareFolders) {
            std::error_code ignored;
            fs::create_directories(privateHome / name, ignored);
        }
    }

    const bool shareShellFiles =
        shareFolders && (space.engine == AppEngine::Native || space.options.privateHomeFolder);
    for (const char* name : kShellFiles)
        link(name, shareShellFiles, userHome, privateHome);

    if (space.options.separateCommandLineTools) {
        const fs::path slugFolder = commandLineRootURL() / space.cliSlug;
        createPrivateFolder(commandLineRootURL());
        createPrivateFolder(slugFolder);
        for (const auto& [folder, variable] : commandLineToolFolders)
            createPrivateFolder(slugFolder / folder);
    }

    writeMutedUntil(space);
    writeLockFile(space);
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
    const fs::path spaceFolder = spaceFolderURL(space);
    createPrivateFolder(spaceFolder);
    platform::writeFileAtomically(spaceFolder / "muted-until", mutedUntilText(space));
}

void writeLockFile(const Space& space)
{
    SpaceLock disabled;
    disabled.enabled = false;
    ovl::writeLockFile(spaceFolderURL(space), space.lock.value_or(disabled));
}

} // namespace ovl::SpaceBuilder
