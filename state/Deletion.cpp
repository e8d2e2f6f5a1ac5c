#include "state/SpaceCommands.h"

#include "state/AppState.h"

#include "builder/SpaceBuilder.h"
#include "data/BackupManager.h"
#include "data/CommandLineTool.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "platform/ContainedName.h"
#include "platform/DesktopRegistration.h"
#include "platform/Environment.h"
#include "platform/FileManagerActions.h"
#include "platform/InfoPlist.h"
#include "platform/ProcessWorkspace.h"
#include "services/AppIdentity.h"
#include "services/HotKeyCenter.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "state/Background.h"
#include "state/Registry.h"
#include "state/RegistryWriter.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <system_error>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// What Ombrivel keeps of a Space on disk, each path checked to lie where Ombrivel
// puts such things: a registry edited by hand or left from another root must not
// make a deletion reach anything else.
struct SpaceFiles {
    std::vector<fs::path> copies;
    std::vector<fs::path> folders;
};

// Whether `item` names an entry directly inside `folder`, with every link on the way
// to it resolved. The folder itself may not be a link: then it is not Ombrivel's.
bool liesDirectlyIn(const fs::path& item, const fs::path& folder)
{
    if (!platform::isContainedFileName(item.filename().string()))
        return false;
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(item.parent_path(), error);
    if (error)
        return false;
    const fs::path expected = fs::weakly_canonical(folder.parent_path(), error) / folder.filename();
    return !error && parent == expected;
}

bool isSpacesCopy(const fs::path& bundle, const Uuid& spaceID)
{
    std::error_code error;
    return bundle.extension() == ".app" && liesDirectlyIn(bundle, applicationsFolderURL()) &&
           fs::symlink_status(bundle, error).type() == fs::file_type::directory &&
           SpaceBuilder::isCopyOfSpace(bundle, spaceID);
}

void addCopies(const Space& space, std::vector<fs::path>& copies)
{
    std::vector<fs::path> candidates;
    if (space.build && !space.build->bundlePath.empty())
        candidates.emplace_back(space.build->bundlePath);
    candidates.push_back(installedAppURL(space));
    for (const fs::path& copy : candidates)
        if (std::find(copies.begin(), copies.end(), copy) == copies.end() && isSpacesCopy(copy, space.id))
            copies.push_back(copy);
}

void addFolders(const Space& space, std::vector<fs::path>& folders)
{
    if (platform::isContainedFileName(space.folderName)) {
        const fs::path data = spaceFolderURL(space);
        if (liesDirectlyIn(data, supportRootURL() / "Spaces"))
            folders.push_back(data);
    }
    if (platform::isContainedFileName(space.cliSlug)) {
        const fs::path commandLine = BackupManager::commandLineFolderURL(space);
        if (liesDirectlyIn(commandLine, commandLineRootURL()))
            folders.push_back(commandLine);
    }
}

void removeCopies(const std::vector<fs::path>& copies)
{
    for (const fs::path& copy : copies) {
        std::error_code error;
        if (fs::symlink_status(copy, error).type() != fs::file_type::not_found)
            SpaceBuilder::removeApp(copy);
    }
}

void removeQuietly(const fs::path& item)
{
    std::error_code error;
    fs::remove_all(item, error);
}

// Copies in the applications folder that no Space of the registry names any more
// (left by an earlier registry): each still carries the id of the Space it was made for.
std::vector<fs::path> leftoverCopies()
{
    std::vector<fs::path> copies;
    std::error_code error;
    for (fs::directory_iterator it(applicationsFolderURL(), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& bundle = it->path();
        if (bundle.extension() != ".app" || !it->is_directory() || it->is_symlink())
            continue;
        try {
            const auto id = platform::readInfoPlist(bundle).stringValue("OVLSpaceID");
            if (id && Uuid::parse(*id))
                copies.push_back(bundle);
        } catch (const std::exception&) {
            // Not a bundle Ombrivel made.
        }
    }
    return copies;
}

// The entries Ombrivel makes in its roots. A root itself goes only once it is empty,
// since OVL_ROOT may point the roots at folders that hold the user's own files.
void removeOmbrivelsFolders()
{
    const fs::path support = supportRootURL();
    for (const char* name :
         {"Spaces", "Logs", "bin", "Building", "Export", "Import", "Sources", "Runtime", "Launches"})
        removeQuietly(support / name);
    removeQuietly(registryFile());
    std::error_code error;
    for (fs::directory_iterator it(support, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("spaces-unreadable-") && name.ends_with(".json"))
            removeQuietly(it->path());
    }
    const fs::path commandLine = commandLineRootURL();
    removeQuietly(commandLine / ".spaces");
    removeQuietly(commandLine / ".zsh");
    removeQuietly(commandLine / ".bash");
    for (const fs::path& root : {applicationsFolderURL(), commandLine, support})
        fs::remove(root, error);
}

} // namespace

QCoro::Task<> SpaceCommands::deleteSpace(Uuid id)
{
    if (!m_state.spaceWithID(id))
        co_return;
    co_await quitSpace(id, kQuitTimeout);
    if (m_state.links().isLending(id))
        m_state.links().giveBack();

    // Taken after the wait: the record may have changed (or gone) meanwhile.
    const std::optional<Space> space = m_state.spaceWithID(id);
    if (!space)
        co_return;
    SpaceFiles files;
    addCopies(*space, files.copies);
    addFolders(*space, files.folders);

    // From here to the save nothing waits, so no reader sees the Space half gone.
    std::erase_if(m_state.m_spaces, [&id](const Space& s) { return s.id == id; });
    emit m_state.spacesChanged();
    for (SpaceSet& set : m_state.m_sets)
        std::erase(set.spaceIDs, id);
    emit m_state.setsChanged();
    if (m_state.m_setFocus) {
        std::erase(m_state.m_setFocus->mutedIDs, id);
        emit m_state.setFocusChanged();
    }
    m_state.m_storage.erase(id);
    emit m_state.storageChanged();
    m_state.save();

    // What the copy wrote goes with it; it may show what the Space was used for.
    auto work = inBackground([files, outputLog = copyOutputLogFile(id)] {
        removeCopies(files.copies);
        for (const fs::path& folder : files.folders)
            removeQuietly(folder);
        removeQuietly(outputLog);
    });
    co_await std::move(work);
}

QCoro::Task<> SpaceCommands::removeEverything()
{
    std::vector<Uuid> ids;
    for (const Space& space : m_state.spaces())
        ids.push_back(space.id);
    for (const Uuid& id : ids)
        co_await quitSpace(id, kQuitTimeoutPerSpace);
    m_state.links().giveBack();

    SpaceFiles files;
    for (const Space& space : m_state.spaces()) {
        addCopies(space, files.copies);
        addFolders(space, files.folders);
    }

    m_state.setSpaces({});
    m_state.setSets({});
    if (m_state.m_setFocus) {
        m_state.m_setFocus.reset();
        emit m_state.setFocusChanged();
    }
    m_state.setStorage({});
    m_state.save();

    auto work = inBackground(
        [files, refreshes = m_state.m_commandLineRefreshes.get(), writer = m_state.m_registryWriter.get()] {
            // The save's rewrite of the ombrix files and of the registry must not bring
            // them back afterwards.
            refreshes->waitForDone();
            writer->flush();
            removeCopies(files.copies);
            removeCopies(leftoverCopies());
            CommandLineTool::uninstall();
            // What the desktop learnt of Ombrivel for this user: a package's own
            // files stay the package's.
            platform::FileManagerActions::remove();
            platform::DesktopRegistration::removeForUser();
            platform::DesktopRegistration::refreshCaches(platform::xdgDataHome());
            for (const fs::path& folder : files.folders)
                removeQuietly(folder);
            removeOmbrivelsFolders();
        });
    co_await std::move(work);

    try {
        setLaunchAtLogin(false);
    } catch (const std::exception&) {
        // Stays on; nothing is reported.
    }
    HotKeyCenter::shared().unregisterAll();
    m_state.prefs().reset();
}

} // namespace ovl
