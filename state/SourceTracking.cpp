#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SpaceCommands.h"

#include "builder/AppCatalog.h"
#include "builder/AppInfo.h"
#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "builder/SpaceBuilder.h"
#include "data/BackupManager.h"
#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "platform/FrontmostProcess.h"
#include "platform/ProcessTable.h"
#include "platform/WorkFolder.h"
#include "services/RunningMonitor.h"

#include <QtConcurrent>

#include <unistd.h>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// The app bundle a running program belongs to: the bundle around it, or the bundle
// made for the installed desktop app that starts it.
std::optional<fs::path> bundleOfProgram(const fs::path& program)
{
    const fs::path macOS = program.parent_path();
    if (macOS.filename() == "MacOS" && macOS.parent_path().filename() == "Contents" &&
        macOS.parent_path().parent_path().extension() == ".app")
        return macOS.parent_path().parent_path();
    std::error_code error;
    const fs::path real = fs::weakly_canonical(program, error);
    for (const AppInfo& app : AppCatalog::scan(AppCatalog::Locations::standard())) {
        const fs::path launcher = app.url / "Contents/MacOS" / app.executableName;
        if (fs::weakly_canonical(DesktopApps::resolveRealProgram(launcher), error) == real)
            return app.url;
    }
    return std::nullopt;
}

std::optional<AppInfo> cloneableAppOfProcess(pid_t pid)
{
    const auto program = platform::processExecutable(pid);
    const auto bundle = program ? bundleOfProgram(*program) : std::nullopt;
    if (!bundle)
        return std::nullopt;
    try {
        AppInfo info = AppInspector::inspect(*bundle);
        if (info.bundleID == AppInspector::kOwnBundleID ||
            info.support.kind() == SupportLevel::Kind::unsupported)
            return std::nullopt;
        return info;
    } catch (const AppInspector::InspectError&) {
        return std::nullopt;
    }
}

} // namespace

void AppState::startMaintenance()
{
    m_buildCommands->removeUnfinishedWork();
    m_buildCommands->refreshSources();
    m_maintenanceTimer = std::make_unique<QTimer>();
    m_maintenanceTimer->setInterval(kMaintenanceInterval);
    // The timer is the state's own, so it never outlives it.
    connect(m_maintenanceTimer.get(), &QTimer::timeout, this, &AppState::maintenanceTick);
    m_maintenanceTimer->start();
    unmuteExpired();
    // In the queue of the refreshes that follow saves, so that the files end up
    // matching the latest list whichever finishes first.
    m_commandLineRefreshes->start([spaces = m_spaces] {
        CommandLineTool::refresh(spaces);
        for (const Space& space : spaces) {
            try {
                SpaceBuilder::writeMutedUntil(space);
            } catch (const std::exception&) {
                // The next Space's file still gets written.
            }
        }
    });
}

void BuildCommands::removeUnfinishedWork()
{
    // What restores, backups, builds and launchers killed part-way (a power loss, a
    // kill -9) left behind; the work of one running now, here or in another instance,
    // stays.
    const std::vector<fs::path> folders = {BackupManager::importFolderURL(), BackupManager::exportFolderURL(),
                                           SpaceBuilder::buildingFolder()};
    m_builds->start([folders, spaces = m_state.spaces()] {
        for (const fs::path& folder : folders)
            platform::clearUnclaimedWorkFolder(folder);
        for (const Space& space : spaces)
            SpaceBuilder::removeStaleHandOffTickets(space);
    });
}

void AppState::maintenanceTick()
{
    m_buildCommands->refreshSources();
    unmuteExpired();
}

std::vector<BuildCommands::SourceCheck> BuildCommands::checkSources(const std::map<Uuid, SourceApp>& sources)
{
    std::vector<SourceCheck> checks;
    std::set<std::string> missing;
    for (const auto& [id, source] : sources) {
        std::error_code error;
        if (fs::exists(source.path, error)) {
            checks.push_back({id, source.path, AppInspector::stamp(source.path), std::nullopt, {}});
        } else {
            checks.push_back({id, source.path, std::nullopt, std::nullopt, {}});
            missing.insert(source.bundleID);
        }
    }
    // Apps gone from where they were are looked for by identifier, with one search
    // for all of them.
    if (missing.empty())
        return checks;
    const std::map<std::string, AppInfo> found = findAppsByBundleID(missing);
    for (SourceCheck& check : checks) {
        if (check.stamp)
            continue;
        const auto app = found.find(sources.at(check.id).bundleID);
        if (app == found.end())
            continue;
        const AppInfo& info = app->second;
        check.movedTo = SourceApp{info.bundleID, info.name, info.url.string(), info.displayVersion()};
        check.movedToStamp = info.stamp;
    }
    return checks;
}

void BuildCommands::refreshSources()
{
    std::map<Uuid, SourceApp> snapshot;
    for (const Space& space : m_state.spaces())
        snapshot.emplace(space.id, space.source);
    // The files are read in the background; the result is applied on the main thread,
    // and not at all once the state is gone.
    QtConcurrent::run([snapshot = std::move(snapshot)] {
        return checkSources(snapshot);
    }).then(&m_state, [this](const std::vector<SourceCheck>& checks) { applySourceChecks(checks); });
}

void BuildCommands::applySourceChecks(const std::vector<SourceCheck>& checks)
{
    bool stampsChanged = false;
    bool missingChanged = false;
    for (const SourceCheck& check : checks) {
        if (check.stamp) {
            m_state.m_sourceStamps[check.path] = *check.stamp;
            m_state.m_missingSources.erase(check.id);
            stampsChanged = missingChanged = true;
            continue;
        }
        auto space = m_state.spaceWithID(check.id);
        if (!space)
            continue;
        // The Space's app may have changed since the check began: the app found by
        // identifier stands only for the one looked for.
        if (check.movedTo && check.movedTo->bundleID == space->source.bundleID) {
            space->source = *check.movedTo;
            m_state.replaceSpace(*space);
            m_state.m_sourceStamps[check.movedTo->path] = check.movedToStamp;
            m_state.m_missingSources.erase(check.id);
            stampsChanged = missingChanged = true;
            m_state.save();
        } else {
            m_state.m_missingSources.insert(check.id);
            missingChanged = true;
        }
    }
    if (stampsChanged)
        emit m_state.sourceStampsChanged();
    if (missingChanged)
        emit m_state.missingSourcesChanged();
    if (m_state.prefs().autoUpdateSpaces())
        updateOutdatedSpaces(true);
}

bool BuildCommands::isOutdated(const Space& space) const
{
    if (m_state.missingSources().count(space.id))
        return false;
    if (!space.build || space.build->recipe < SpaceBuilder::kCurrentRecipe)
        return true;
    const auto stamp = m_state.sourceStamps().find(space.source.path);
    if (stamp == m_state.sourceStamps().end())
        return false;
    return space.build->sourceStamp != stamp->second;
}

std::vector<Space> BuildCommands::outdatedSpaces() const
{
    std::vector<Space> outdated;
    for (const Space& space : m_state.spaces())
        if (space.build && isOutdated(space))
            outdated.push_back(space);
    return outdated;
}

void BuildCommands::updateOutdatedSpaces(bool automatic)
{
    bool marked = false;
    for (Space space : outdatedSpaces()) {
        if (isBuilding(space.id))
            continue;
        if (m_state.running().isRunningOrLaunching(space.id)) {
            if (!automatic) {
                space.needsRebuild = true;
                m_state.replaceSpace(space);
                marked = true;
            }
            continue;
        }
        rebuild(space.id);
    }
    // The automatic pass follows every check of the apps, the one at start-up too: it
    // saves only what it changed (a build saves its own result).
    if (!automatic || marked)
        m_state.save();
}

std::optional<AppInfo> BuildCommands::frontmostAppInfo() const
{
    const auto pid = platform::frontmostProcess();
    if (!pid || *pid == ::getpid())
        return std::nullopt;
    return cloneableAppOfProcess(*pid);
}

QFuture<std::optional<AppInfo>> BuildCommands::findFrontmostApp() const
{
    // Which window is in front is a question to the window system, answered on
    // this thread; the app behind it is found on the pool.
    const auto pid = platform::frontmostProcess();
    if (!pid || *pid == ::getpid())
        return QtFuture::makeReadyFuture(std::optional<AppInfo>());
    return QtConcurrent::run([pid = *pid] { return cloneableAppOfProcess(pid); });
}

void AppState::unmuteExpired()
{
    const Date current = currentDate();
    std::vector<Uuid> expired;
    for (const Space& space : m_spaces)
        if (space.mutedUntil && *space.mutedUntil <= current)
            expired.push_back(space.id);
    for (const Uuid& id : expired)
        m_spaceCommands->setMuted(id, std::nullopt);
}

} // namespace ovl
