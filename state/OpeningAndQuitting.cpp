#include "state/AppState.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "platform/ContainedName.h"
#include "platform/InfoPlist.h"
#include "platform/OutputLog.h"
#include "platform/ProcessWorkspace.h"
#include "services/RunningMonitor.h"
#include "state/BuildCommands.h"
#include "state/SpaceOrdering.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace ovl {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kQuitPollInterval{250};
constexpr std::chrono::milliseconds kForcedQuitPause{500};
constexpr std::chrono::milliseconds kBuildWaitInterval{100};

std::string openFailedTitle(const Space& space)
{
    return "Couldn\u2019t open " + space.displayName();
}

bool isBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

} // namespace

void AppState::launchCopy(const Space& space, const CopyStart& start)
{
    // A copy reads its lock as it starts, from its own file, which anyone may have
    // changed or deleted since: it is written from the registry first. A locked Space
    // whose file cannot be written stays closed rather than open uncovered.
    std::string lockError;
    if (!writeLockFile(space, &lockError) && space.lock && space.lock->enabled)
        throw std::runtime_error("Its lock couldn\u2019t be written, so it stays closed. " + lockError);
    // The bundle path comes from the registry: only a copy in the applications
    // folder is started, and only the launcher its own Info.plist names.
    const fs::path bundle = space.build->bundlePath;
    if (!BuildCommands::isInApplicationsFolder(bundle))
        throw std::runtime_error(
            "The app copy of this Space isn\u2019t in Ombrivel\u2019s applications folder.");
    const auto executable = platform::readInfoPlist(bundle).stringValue("CFBundleExecutable");
    if (!executable || !platform::isContainedFileName(*executable))
        throw std::runtime_error("The app copy of this Space names no program to start.");
    const fs::path log = copyOutputLogFile(space.id);
    createFolder(log.parent_path());
    QPointer<AppState> self(this);
    // The launcher started here runs the copy itself rather than handing it back.
    platform::EnvironmentChanges environment = start.environment;
    environment.emplace_back(SpaceBuilder::kStartedByOmbrivelVariable, "1");
    const platform::ProcessIdentity launched = m_workspace->openApplication(
        bundle / "Contents" / "MacOS" / *executable, start.arguments, log,
        [self, id = space.id](const platform::ProcessExit& exit, std::chrono::milliseconds ranFor) {
            if (self)
                self->copyEnded(id, exit, ranFor);
        },
        environment);
    m_launchedCopies[space.id].push_back(launched);
}

bool AppState::isOpenFailure(const platform::ProcessExit& exit, std::chrono::milliseconds ranFor)
{
    if (ranFor > kOpenFailureTime)
        return false;
    if (exit.code)
        return *exit.code != 0;
    // The signals that ask a program to quit are no failure of its own.
    return exit.signal && *exit.signal != SIGTERM && *exit.signal != SIGKILL && *exit.signal != SIGINT &&
           *exit.signal != SIGHUP;
}

fs::path AppState::copyOutputLogFile(const Uuid& id)
{
    return supportRootURL() / "Logs" / (Space::shortIDOf(id) + "-output.log");
}

void AppState::setOpenFailure(const Uuid& id, std::optional<std::string> message)
{
    if (!message) {
        if (m_openFailures.erase(id) != 0)
            emit copyProblemsChanged();
        return;
    }
    if (const auto known = m_openFailures.find(id);
        known != m_openFailures.end() && known->second == *message)
        return;
    m_openFailures[id] = std::move(*message);
    emit copyProblemsChanged();
}

void AppState::copyEnded(const Uuid& id, const platform::ProcessExit& exit, std::chrono::milliseconds ranFor)
{
    // A copy that never got as far as being seen no longer counts as starting.
    m_running->endLaunching(id);
    forgetEndedLaunches(id);
    const auto space = spaceWithID(id);
    if (!space || ranFor > kOpenFailureTime || m_running->stopping().count(space->copyBundleID()))
        return;
    // A program that starts its app in another process and ends has not ended the copy.
    m_running->refresh();
    if (m_running->isRunning(id))
        return;
    if (!isOpenFailure(exit, ranFor)) {
        // Most often the app found itself already running, outside the Space, and
        // handed this start over to it.
        const std::string app = space->source.name;
        setOpenFailure(id, space->displayName() + " closed as soon as it opened, without a window. " + app +
                               " may have passed it to a window of " + app + " that was already open. Quit " +
                               app + ", then open the Space again.");
        return;
    }
    const auto lines = platform::OutputLog::lastLines(copyOutputLogFile(id), kOpenFailureLines);
    std::string message =
        exit.code ? "It quit as soon as it started (exit status " + std::to_string(*exit.code) + ")."
                  : "It stopped as soon as it started (signal " + std::to_string(*exit.signal) + ").";
    std::string details;
    for (const std::string& line : lines)
        details += (details.empty() ? "" : "\n") + line;
    if (const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                       [](const std::string& line) { return !isBlank(line); });
        last != lines.rend())
        message += "\n" + *last;
    setOpenFailure(id, message);
    showAlert(openFailedTitle(*space), message,
              details.empty() ? std::nullopt : std::optional<std::string>(std::move(details)));
}

QCoro::Task<> AppState::openSpace(Uuid id, CopyStart start)
{
    QPointer<AppState> self(this);
    auto space = spaceWithID(id);
    if (!space)
        co_return;
    // A running copy is not rebuilt under itself: its files go to the copy as it is.
    const bool running = m_running->isRunning(id);
    if (running && start.arguments.empty()) {
        const auto apps = m_running->runningApps(id);
        if (apps.empty())
            co_return;
        // Starting the launcher again would start a second instance of most apps, so
        // the running one is only brought to the front.
        platform::ProcessWorkspace::activate(apps.front());
        markOpened(id);
        co_return;
    }

    if (!running) {
        if (m_buildCommands->isBuilding(id)) {
            // The build under way is about to replace the copy on disk: wait for it and
            // start what it makes, not the copy it moves aside.
            while (self && self->m_buildCommands->isBuilding(id))
                co_await QCoro::sleepFor(kBuildWaitInterval);
            if (!self)
                co_return;
            const auto& builds = m_buildCommands->buildStates();
            if (const auto ended = builds.find(id); ended != builds.end()) {
                if (const auto current = spaceWithID(id))
                    showAlert(openFailedTitle(*current), ended->second.message, ended->second.log);
                co_return;
            }
        } else {
            std::error_code error;
            const bool launchable = space->build && fs::exists(space->build->bundlePath, error) &&
                                    !m_buildCommands->isOutdated(*space) && !space->needsRebuild;
            if (!launchable) {
                try {
                    co_await m_buildCommands->buildSpace(id);
                } catch (const BuildError& failure) {
                    if (self)
                        showAlert(openFailedTitle(*space), failure.message(), failure.log());
                    co_return;
                } catch (const std::exception& failure) {
                    if (self)
                        showAlert(openFailedTitle(*space), failure.what());
                    co_return;
                }
                if (!self)
                    co_return;
            }
        }
    }
    space = spaceWithID(id);
    if (!space || !space->build)
        co_return;
    setOpenFailure(id, std::nullopt);
    try {
        launchCopy(*space, start);
    } catch (const std::exception& failure) {
        showAlert(openFailedTitle(*space), failure.what());
        co_return;
    }
    m_running->markLaunching(id);
    markOpened(id);
}

void AppState::openAllSpaces(std::optional<std::string> sourceBundleID)
{
    for (const Space& space : sortSpaces(m_spaces, m_prefs->sort())) {
        if (m_running->running().count(space.copyBundleID()))
            continue;
        if (sourceBundleID && *sourceBundleID != space.source.bundleID)
            continue;
        openSpace(space.id); // runs on by itself
    }
}

void AppState::openLoginSpaces()
{
    for (const Space& space : sortSpaces(m_spaces, m_prefs->sort()))
        if (space.launchAtLogin)
            openSpace(space.id); // runs on by itself
}

QCoro::Task<> AppState::quitSpace(Uuid id, std::chrono::milliseconds timeout)
{
    QPointer<AppState> self(this);
    if (!m_running->isRunning(id))
        co_return;
    const bool known = spaceWithID(id).has_value();
    if (const auto apps = m_running->runningApps(id); known && !apps.empty()) {
        m_running->markStopping(id);
        for (const auto& app : apps)
            platform::ProcessWorkspace::terminate(app);
    }
    // A clock that no change of the time of day can stretch.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (self && self->m_running->isRunning(id) && std::chrono::steady_clock::now() < deadline) {
        co_await QCoro::sleepFor(kQuitPollInterval);
        if (self)
            self->m_running->refresh();
    }
    if (!self || !m_running->isRunning(id))
        co_return;
    if (const auto apps = m_running->runningApps(id); spaceWithID(id) && !apps.empty()) {
        m_running->markStopping(id);
        for (const auto& app : apps)
            platform::ProcessWorkspace::forceTerminate(app);
    }
    co_await QCoro::sleepFor(kForcedQuitPause);
    if (self)
        m_running->refresh();
}

bool AppState::isBusy(const Space& space) const
{
    const std::string bundleID = space.copyBundleID();
    if (m_running->launching().count(bundleID) || m_running->stopping().count(bundleID))
        return true;
    return m_buildCommands->isBuilding(space.id);
}

void AppState::markOpened(const Uuid& id)
{
    if (updateSpace(id, [](Space& space) { space.lastOpenedAt = currentDate(); }))
        save();
}

void AppState::moveSpaces(const Uuid& id, std::int64_t target)
{
    std::vector<Space> ordered = m_spaces;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Space& a, const Space& b) { return a.sortIndex < b.sortIndex; });
    if (!moveToPosition(ordered, id, target))
        return;
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        ordered[index].sortIndex = static_cast<std::int64_t>(index);
        replaceSpace(ordered[index]);
    }
    save();
}

void AppState::spaceDidLaunch(const std::string& bundleID)
{
    if (const auto space = spaceWithBundleID(bundleID)) {
        expectLibraryAnswer(space->id);
        setOpenFailure(space->id, std::nullopt);
    }
    syncRunningMonitor();
}

void AppState::spaceDidTerminate(const std::string& bundleID)
{
    const auto space = spaceWithBundleID(bundleID);
    if (!space)
        return;
    applyLockState(space->id, false);
    forgetLibrary(space->id);
    refreshStorage(space->id);
    syncRunningMonitor();
    if (space->needsRebuild || (m_prefs->autoUpdateSpaces() && m_buildCommands->isOutdated(*space)))
        m_buildCommands->rebuild(space->id);
}

void AppState::askToQuit(const Uuid& spaceID)
{
    quit(spaceID, false);
}

void AppState::forceQuit(const Uuid& spaceID)
{
    quit(spaceID, true);
}

void AppState::quit(const Uuid& spaceID, bool force)
{
    if (!spaceWithID(spaceID))
        return;
    // The monitor hears of an ended process a moment later; one that has ended
    // already is not asked to quit, and a copy that is gone is not marked stopping.
    auto apps = m_running->runningApps(spaceID);
    std::erase_if(apps, [](const auto& app) { return !platform::isAlive(app.identity); });
    if (apps.empty())
        return;
    m_running->markStopping(spaceID);
    for (const auto& app : apps) {
        if (force)
            platform::ProcessWorkspace::forceTerminate(app);
        else
            platform::ProcessWorkspace::terminate(app);
    }
}

} // namespace ovl
