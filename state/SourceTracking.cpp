#include "state/AppState.h"

#include "builder/AppInspector.h"
#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"

#include <QtConcurrent>

namespace ovl {

namespace fs = std::filesystem;

namespace {

std::vector<AppState::SourceCheck> checkSources(const std::map<Uuid, SourceApp>& sources)
{
    std::vector<AppState::SourceCheck> checks;
    for (const auto& [id, source] : sources) {
        std::error_code error;
        if (fs::exists(source.path, error))
            checks.push_back({id, source.path, AppInspector::stamp(source.path)});
        else
            checks.push_back({id, source.path, std::nullopt});
    }
    return checks;
}

} // namespace

void AppState::startMaintenance()
{
    refreshSources();
    m_maintenanceTimer = std::make_unique<QTimer>();
    m_maintenanceTimer->setInterval(maintenanceInterval);
    // The timer is the state's own, so it never outlives it.
    connect(m_maintenanceTimer.get(), &QTimer::timeout, this, &AppState::maintenanceTick);
    m_maintenanceTimer->start();
    unmuteExpired();
    QThreadPool::globalInstance()->start([spaces = m_spaces] {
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

void AppState::maintenanceTick()
{
    refreshSources();
    unmuteExpired();
}

void AppState::refreshSources()
{
    std::map<Uuid, SourceApp> snapshot;
    for (const Space& space : m_spaces)
        snapshot.emplace(space.id, space.source);
    // The files are read in the background; the result is applied on the main thread,
    // and not at all once the state is gone.
    QtConcurrent::run([snapshot = std::move(snapshot)] {
        return checkSources(snapshot);
    }).then(this, [this](const std::vector<SourceCheck>& checks) { applySourceChecks(checks); });
}

void AppState::applySourceChecks(const std::vector<SourceCheck>& checks)
{
    bool stampsChanged = false;
    bool missingChanged = false;
    for (const SourceCheck& check : checks) {
        if (check.stamp) {
            m_sourceStamps[check.path] = *check.stamp;
            m_missingSources.erase(check.id);
            stampsChanged = missingChanged = true;
            continue;
        }
        auto space = spaceWithID(check.id);
        if (!space)
            continue;
        if (auto app = findAppByBundleID(space->source.bundleID)) {
            space->source = SourceApp{app->bundleID, app->name, app->url.string(), app->displayVersion()};
            replaceSpace(*space);
            m_sourceStamps[app->url.string()] = app->stamp;
            m_missingSources.erase(check.id);
            stampsChanged = missingChanged = true;
            save();
        } else {
            m_missingSources.insert(check.id);
            missingChanged = true;
        }
    }
    if (stampsChanged)
        emit sourceStampsChanged();
    if (missingChanged)
        emit missingSourcesChanged();
    if (m_prefs->autoUpdateSpaces())
        updateOutdatedSpaces(true);
}

bool AppState::isOutdated(const Space& space) const
{
    if (m_missingSources.count(space.id))
        return false;
    if (!space.build || space.build->recipe < SpaceBuilder::recipe)
        return true;
    const auto stamp = m_sourceStamps.find(space.source.path);
    if (stamp == m_sourceStamps.end())
        return false;
    return space.build->sourceStamp != stamp->second;
}

std::vector<Space> AppState::outdatedSpaces() const
{
    std::vector<Space> outdated;
    for (const Space& space : m_spaces)
        if (space.build && isOutdated(space))
            outdated.push_back(space);
    return outdated;
}

void AppState::updateOutdatedSpaces(bool automatic)
{
    for (Space space : outdatedSpaces()) {
        if (const auto state = m_buildStates.find(space.id);
            state != m_buildStates.end() && state->second.isBuilding())
            continue;
        if (m_running->isRunning(space.id)) {
            if (!automatic) {
                space.needsRebuild = true;
                replaceSpace(space);
            }
            continue;
        }
        rebuild(space.id);
    }
    save();
}

void AppState::unmuteExpired()
{
    const Date current = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
    std::vector<Uuid> expired;
    for (const Space& space : m_spaces)
        if (space.mutedUntil && *space.mutedUntil <= current)
            expired.push_back(space.id);
    for (const Uuid& id : expired)
        setMuted(id, std::nullopt);
}

} // namespace ovl
