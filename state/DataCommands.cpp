/*
 * Runs each Space operation as a coroutine: the Space is copied out of the state, the file work
 * goes to a background thread with its own copies, and the coroutine then resumes to touch the
 * state or the file manager. Duplicating and restoring both end in addAndBuild, which registers
 * the new Space before building it. Their data is in place by then, so failed file work leaves no
 * Space behind, while a failed build leaves the Space registered.
 */
#include "state/DataCommands.h"

#include "state/AppState.h"
#include "state/BuildCommands.h"

#include "builder/SettingsCarryOver.h"
#include "builder/SpaceBuilder.h"
#include "data/AppLookup.h"
#include "data/BackupManager.h"
#include "model/lock/UnicodeText.h"
#include "model/SpaceColor.h"
#include "platform/FileReveal.h"
#include "state/Background.h"
#include "state/SpaceOrdering.h"

#include <algorithm>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// The cast drops the fraction instead of rounding: 12.9 s becomes 12 s.
Date nowInWholeSeconds()
{
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

// Folds case but keeps accents, so names that differ only in an accent stay distinct.
std::string caseFolded(std::string_view text)
{
    return unicode::fold(text, unicode::Folding{.caseInsensitive = true, .diacriticInsensitive = false});
}

// "<name> copy", then "<name> copy 2", "<name> copy 3"…, free among the Spaces of
// the same app, in any letter case.
std::string duplicateName(const Space& original, const std::vector<Space>& spaces)
{
    // A Space of another app may hold the same name; only those with the original's bundle
    // identifier count.
    const auto taken = [&](const std::string& candidate) {
        const std::string wanted = caseFolded(candidate);
        return std::any_of(spaces.begin(), spaces.end(), [&](const Space& space) {
            return space.source.bundleID == original.source.bundleID && caseFolded(space.name) == wanted;
        });
    };
    const std::string base = original.name + " copy";
    std::string name = base;
    // For "Work", with "work copy" and "Work copy 2" present, n goes from 2 to 3 and gives "Work
    // copy 3". The list is finite, so the loop ends. Duplicating "Work copy" itself starts from
    // "Work copy copy".
    for (int n = 2; taken(name); ++n)
        name = base + " " + std::to_string(n);
    return name;
}

// The first preset that no Space uses, whatever its app; with every preset in use the duplicate
// shares the original's color. Only the Space's hex is upper-cased here, so the comparison relies
// on presets written in upper case.
std::string freeColor(const Space& original, const std::vector<Space>& spaces)
{
    for (const SpaceColor& preset : SpaceColor::presets()) {
        const bool used = std::any_of(spaces.begin(), spaces.end(), [&](const Space& space) {
            return unicode::upperCased(space.colorHex) == preset.hex;
        });
        if (!used)
            return preset.hex;
    }
    return original.colorHex;
}

// The details of a failed build's alert: its log.
std::optional<std::string> buildLogOf(const std::exception& error)
{
    // Only a BuildError carries a log; for other exceptions the alert gets none.
    if (const auto* buildError = dynamic_cast<const BuildError*>(&error))
        return buildError->log();
    return std::nullopt;
}

} // namespace

DataCommands::DataCommands(AppState& state) : m_state(state) {}

QCoro::Task<> DataCommands::duplicateSpace(Uuid id)
{
    const std::optional<Space> original = m_state.spaceWithID(id);
    if (!original)
        co_return;

    Space copy;
    copy.id = m_state.freshSpaceID();
    copy.name = duplicateName(*original, m_state.spaces());
    copy.colorHex = freeColor(*original, m_state.spaces());
    copy.badge = original->badge;
    copy.showsRing = original->showsRing;
    copy.source = original->source;
    copy.engine = original->engine;
    copy.options = original->options;
    // Switched off after the options are copied, since the duplicate's data comes from the
    // original Space.
    copy.options.bringOverSettings = false;
    copy.launchAtLogin = false;
    copy.hotKey = m_state.nextFreeHotKey();
    copy.createdAt = nowInWholeSeconds();
    copy.sortIndex = nextSortIndex(m_state.spaces());
    copy.folderName = BackupManager::makeFolderName(copy, m_state.spaces());
    // Derived from the new name, so it must follow duplicateName.
    copy.cliSlug = BackupManager::makeCLISlug(copy.name, m_state.spaces());
    copy.lock = original->lock;

    try {
        // The lambda owns copies of both Spaces, so the work does not read the state from another
        // thread. An exception thrown there surfaces at the co_await, inside this try.
        auto work =
            inBackground([original = *original, copy] { BackupManager::duplicateData(original, copy); });
        co_await std::move(work);
    } catch (const std::exception& error) {
        m_state.showAlert("Couldn\u2019t duplicate " + original->displayName(), error.what());
        co_return;
    }

    co_await addAndBuild(copy, "Couldn\u2019t build " + copy.displayName());
}

QCoro::Task<> DataCommands::backUpSpace(Uuid id, fs::path archive)
{
    const std::optional<Space> space = m_state.spaceWithID(id);
    if (!space)
        co_return;
    try {
        auto work = inBackground([space = *space, archive] { BackupManager::backUp(space, archive); });
        co_await std::move(work);
    } catch (const std::exception& error) {
        m_state.showAlert("Couldn\u2019t back up " + space->displayName(), error.what());
        co_return;
    }
    // Reached only after the backup succeeded, as the failure path returns above.
    platform::revealInFileManager(archive);
}

QCoro::Task<> DataCommands::restoreBackup(fs::path archive)
{
    // What is no file at all (a folder, a pipe, a device) is refused here, at once,
    // without its turn on a background thread that may be taken by long work.
    std::error_code unknown;
    // fs::status follows links, so a link to a regular file passes. When the status cannot be
    // read, the archive goes on to the restore, whose exceptions are caught below.
    if (const fs::file_status kind = fs::status(archive, unknown); !unknown && !fs::is_regular_file(kind)) {
        m_state.showAlert("Couldn\u2019t restore that backup",
                          BackupManager::BackupError::unreadable().what());
        co_return;
    }
    Space restored;
    try {
        // Takes the list of Spaces as it is now; it can change while the restore runs, hence the
        // second look at the id below.
        auto work = inBackground([archive, spaces = m_state.spaces()] {
            return BackupManager::restore(archive, spaces, ovl::appURLForBundleID);
        });
        BackupManager::Restored result = co_await std::move(work);
        restored = std::move(result.space);
    } catch (const std::exception& error) {
        m_state.showAlert("Couldn\u2019t restore that backup", error.what());
        co_return;
    }
    // The restore drew its id before it could see Spaces added since; the folders it
    // made are named without it, so a colliding id can still be replaced.
    const std::string shortID = restored.shortID();
    // Compares short ids, so a match counts as a collision even when the full ids differ.
    if (std::any_of(m_state.spaces().begin(), m_state.spaces().end(),
                    [&](const Space& s) { return s.shortID() == shortID; }))
        restored.id = m_state.freshSpaceID();
    // Picked after the wait: nothing suspends between here and addSpace, so no other coroutine on
    // this thread can take the key first.
    restored.hotKey = m_state.nextFreeHotKey();
    restored.options.bringOverSettings = false;
    // A backup file comes from outside: arguments it carries would be passed to an
    // app holding the user's logins at every start.
    restored.options.extraArguments.clear();

    co_await addAndBuild(restored, "Couldn\u2019t restore that backup");
}

QCoro::Task<> DataCommands::addAndBuild(Space space, std::string failureTitle)
{
    // Must come before the build: buildSpace returns without building when the Space is unknown.
    m_state.addSpace(space);
    emit m_state.revealSpaceRequested(space.id);
    try {
        co_await m_state.buildCommands().buildSpace(space.id);
    } catch (const std::exception& error) {
        // The Space stays in the state after a failed build; only the alert reports it here.
        m_state.showAlert(failureTitle, error.what(), buildLogOf(error));
    }
}

QCoro::Task<> DataCommands::copyDataOut(Uuid id, fs::path folder)
{
    const std::optional<Space> space = m_state.spaceWithID(id);
    if (!space)
        co_return;
    try {
        auto work =
            inBackground([space = *space, folder] { return BackupManager::copyDataOut(space, folder); });
        // Reveals the path the copy reports having made, not the folder that was passed in.
        const fs::path made = co_await std::move(work);
        platform::revealInFileManager(made);
    } catch (const std::exception& error) {
        m_state.showAlert("Couldn\u2019t copy the data of " + space->displayName(), error.what());
    }
}

QCoro::Task<std::optional<SettingsCarryOver::Report>> DataCommands::bringOverSettings(Uuid id)
{
    const std::optional<Space> space = m_state.spaceWithID(id);
    if (!space)
        co_return std::nullopt;
    auto work = inBackground([space = *space] {
        // Finding the profiles and applying them both happen on the background thread.
        return SettingsCarryOver::apply(
            SettingsCarryOver::profiles(space, SettingsCarryOver::Origin::currentUser()));
    });
    SettingsCarryOver::Report report = co_await std::move(work);
    // Follows the carry-over, so the storage figures are read after the Space's data may have
    // changed.
    m_state.refreshStorage(id);
    co_return report;
}

} // namespace ovl
