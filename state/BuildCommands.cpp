#include "state/BuildCommands.h"

#include "state/AppState.h"

#include "builder/AppIcon.h"
#include "builder/AppInfo.h"
#include "builder/AppInspector.h"
#include "builder/IconComposer.h"
#include "builder/SpaceBuilder.h"
#include "data/AppLookup.h"
#include "data/BackupManager.h"
#include "model/Folders.h"
#include "platform/ProgramFiles.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent>
#include <QThreadPool>
#include <QTimer>

#include <variant>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// Whether `slugText` is `base` itself or `base`, "-" and a whole number: a slug that
// still belongs to the name, so its folder keeps its name.
bool slugFitsName(const std::string& slugText, const std::string& base)
{
    if (slugText == base)
        return true;
    if (slugText.size() <= base.size() + 1 || slugText.compare(0, base.size(), base) != 0 ||
        slugText[base.size()] != '-')
        return false;
    const std::string rest = slugText.substr(base.size() + 1);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string errorText(const std::exception& error)
{
    if (const auto* build = dynamic_cast<const BuildError*>(&error))
        return build->message();
    return error.what();
}

std::string errorLog(const std::exception& error)
{
    if (const auto* build = dynamic_cast<const BuildError*>(&error))
        return build->log();
    return {};
}

} // namespace

BuildCommands::BuildCommands(AppState& state) : m_state(state), m_builds(std::make_unique<QThreadPool>()) {}

BuildCommands::~BuildCommands() = default;

void BuildCommands::setBuildStates(std::map<Uuid, BuildState> states)
{
    if (m_buildStates != states) {
        m_buildStates = std::move(states);
        emit m_state.buildStatesChanged();
    }
}

void BuildCommands::setBuildState(const Uuid& id, std::optional<BuildState> state)
{
    if (state)
        m_buildStates[id] = std::move(*state);
    else
        m_buildStates.erase(id);
    emit m_state.buildStatesChanged();
}

bool BuildCommands::isBuilding(const Uuid& id) const
{
    const auto found = m_buildStates.find(id);
    return found != m_buildStates.end() && found->second.isBuilding();
}

void BuildCommands::setBuilder(Builder builder)
{
    m_builder = std::move(builder);
}

void BuildCommands::rebuild(const Uuid& id)
{
    if (!m_state.spaceWithID(id))
        return;
    [](BuildCommands* builds, Uuid spaceID) -> QCoro::Task<> {
        try {
            co_await builds->buildSpace(spaceID);
        } catch (const std::exception&) {
            // The failure stays in buildStates for the views.
        }
    }(this, id);
}

void BuildCommands::clearFailedBuild(const Uuid& id)
{
    const auto found = m_buildStates.find(id);
    if (found != m_buildStates.end() && !found->second.isBuilding())
        setBuildState(id, std::nullopt);
}

bool BuildCommands::isInApplicationsFolder(const fs::path& app)
{
    // Whole components, so that a sibling such as "Ombrivel Tools" is not taken for
    // the applications folder itself.
    const fs::path folder = fs::weakly_canonical(applicationsFolderURL());
    const fs::path path = fs::weakly_canonical(app);
    auto inside = path.begin();
    for (const auto& part : folder) {
        if (part.empty())
            continue;
        if (inside == path.end() || *inside != part)
            return false;
        ++inside;
    }
    return true;
}

std::optional<AppInfo> BuildCommands::findAppByBundleID(const std::string& bundleID)
{
    auto found = findAppsByBundleID({bundleID});
    if (found.empty())
        return std::nullopt;
    return std::move(found.begin()->second);
}

std::map<std::string, AppInfo> BuildCommands::findAppsByBundleID(const std::set<std::string>& bundleIDs)
{
    std::map<std::string, AppInfo> apps;
    for (const auto& [bundleID, url] : ovl::appURLsForBundleIDs(bundleIDs)) {
        if (isInApplicationsFolder(url))
            continue;
        try {
            apps.emplace(bundleID, AppInspector::inspect(url));
        } catch (const AppInspector::InspectError&) {
            // Not an app after all: as if not found.
        }
    }
    return apps;
}

AppInfo BuildCommands::resolveSourceApp(const Space& space)
{
    try {
        AppInfo info = AppInspector::inspect(space.source.path);
        if (info.bundleID == space.source.bundleID)
            return info;
    } catch (const AppInspector::InspectError&) {
        // Not there any more, or no longer an app: look it up by its identifier.
    }
    if (auto found = findAppByBundleID(space.source.bundleID))
        return std::move(*found);
    if (!m_state.m_missingSources.count(space.id)) {
        m_state.m_missingSources.insert(space.id);
        emit m_state.missingSourcesChanged();
    }
    throw BuildError(
        space.source.name + " isn\u2019t installed anymore. Install it again, or choose where it is.", "");
}

void BuildCommands::updateCLISlug(Space& space) const
{
    const std::string base = slug(space.name);
    if (slugFitsName(space.cliSlug, base))
        return;
    const std::string renamed = BackupManager::makeCLISlug(space.name, m_state.m_spaces, space.id);
    // A slug from the registry names a folder only when it is a plain name.
    if (isPlainFolderName(space.cliSlug)) {
        const fs::path root = commandLineRootURL();
        std::error_code error;
        if (fs::is_directory(root / space.cliSlug, error) && !fs::exists(root / renamed, error))
            fs::rename(root / space.cliSlug, root / renamed, error); // a failed move is not an error
    }
    space.cliSlug = renamed;
}

std::optional<fs::path> BuildCommands::shimURL()
{
    const fs::path library = platform::runtimeLibraryFile();
    std::error_code error;
    if (fs::exists(library, error))
        return library;
    return std::nullopt;
}

std::function<void(BuildStep)> BuildCommands::buildProgress(const Uuid& id)
{
    // Called on the builder's thread; the step is applied on the main thread, and
    // only while the build still counts as running.
    return [this, id](BuildStep step) {
        QMetaObject::invokeMethod(
            &m_state,
            [this, id, step] {
                const auto found = m_buildStates.find(id);
                if (found != m_buildStates.end() && found->second.isBuilding())
                    setBuildState(id, BuildState::building(step));
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<BuildInfo> BuildCommands::runBuilder(BuildPlan plan)
{
    using Outcome = std::variant<BuildInfo, BuildError>;
    const Uuid id = plan.space.id;
    auto future = QtConcurrent::run(
        m_builds.get(),
        [builder = m_builder, plan = std::move(plan), progress = buildProgress(id)]() -> Outcome {
            try {
                return builder ? builder(plan, progress) : SpaceBuilder::build(plan, progress);
            } catch (const BuildError& error) {
                return error;
            } catch (const std::exception& error) {
                return BuildError(error.what(), "");
            }
        });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<BuildError>(&outcome))
        throw *error;
    co_return std::get<BuildInfo>(std::move(outcome));
}

QCoro::Task<> BuildCommands::buildSpace(Uuid id)
{
    QPointer<AppState> self(&m_state);
    auto found = m_state.spaceWithID(id);
    if (!found)
        co_return;
    // Tested and set with no suspension in between: the guard that keeps two builds
    // of one Space apart.
    if (const auto state = m_buildStates.find(id);
        state != m_buildStates.end() && state->second.isBuilding()) {
        m_rebuildAgain.insert(id);
        co_return;
    }
    if (m_state.running().isRunningOrLaunching(id)) {
        found->needsRebuild = true;
        m_state.replaceSpace(*found);
        m_state.save();
        co_return;
    }
    setBuildState(id, BuildState::building(BuildStep::prepare));

    Space space = std::move(*found);
    AppInfo app;
    try {
        app = resolveSourceApp(space);
    } catch (const BuildError& error) {
        setBuildState(id, BuildState::failed(error.message(), error.log()));
        throw;
    }
    space.source = SourceApp{app.bundleID, app.name, app.url.string(), app.displayVersion()};
    space.engine = app.engine;
    updateCLISlug(space);
    m_state.replaceSpace(space);

    BuildPlan plan{space, app, IconComposer::sourceIcon(app.url), shimURL(),
                   !space.build && space.options.bringOverSettings};
    BuildInfo built;
    try {
        built = co_await runBuilder(std::move(plan));
    } catch (const std::exception& error) {
        if (self) {
            m_rebuildAgain.erase(id);
            setBuildState(id, BuildState::failed(errorText(error), errorLog(error)));
        }
        throw;
    }
    if (!self)
        co_return;

    if (!m_state.findSpace(id)) {
        // Deleted while it was being built: the new copy goes too, in the background.
        m_builds->start([copy = fs::path(built.bundlePath)] { SpaceBuilder::removeApp(copy); });
        setBuildState(id, std::nullopt);
        co_return;
    }
    m_state.updateSpace(id, [&](Space& current) {
        current.build = built;
        current.source = space.source;
        current.engine = space.engine;
        current.cliSlug = space.cliSlug;
        current.needsRebuild = false;
    });
    m_state.m_sourceStamps[app.url.string()] = app.stamp;
    emit m_state.sourceStampsChanged();
    m_state.m_missingSources.erase(id);
    emit m_state.missingSourcesChanged();
    setBuildState(id, std::nullopt);
    // The build wrote the lock it started with; a lock stored since whose file could
    // not be written is written now.
    if (m_state.hasStaleLockFile(id))
        if (const auto current = m_state.spaceWithID(id))
            m_state.writeLockFile(*current);
    forgetAppIcon(built.bundlePath);
    m_state.save();
    m_state.refreshStorage(id);
    LinkRouter::reclaimSchemes(app);

    if (m_rebuildAgain.erase(id) != 0)
        co_await buildSpace(id);
}

void BuildCommands::scheduleRebuild(const Uuid& id)
{
    // One timer per Space, started afresh by every edit: a burst of edits costs one
    // build, a pause after the last of them. The timer lives as long as the state, so it
    // never fires for a state that is gone.
    auto& timer = m_rebuildTasks[id];
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, &m_state, [this, id] {
        // Deleting the timer that is calling us has to wait for the event loop.
        m_rebuildTasks.extract(id).mapped().release()->deleteLater();
        rebuild(id);
    });
    timer->start(kRebuildPause);
}

QCoro::Task<> BuildCommands::changeSource(Uuid id, std::filesystem::path appBundle)
{
    auto space = m_state.spaceWithID(id);
    if (!space)
        co_return;
    AppInfo app;
    try {
        app = AppInspector::inspect(appBundle);
    } catch (const AppInspector::InspectError&) {
        co_return;
    }
    if (app.bundleID != space->source.bundleID) {
        m_state.showAlert("That\u2019s a different app", "Choose " + space->source.name + " for this Space.");
        co_return;
    }
    space->source = SourceApp{app.bundleID, app.name, app.url.string(), app.displayVersion()};
    m_state.replaceSpace(*space);
    m_state.m_missingSources.erase(id);
    emit m_state.missingSourcesChanged();
    m_state.save();
    try {
        co_await buildSpace(id);
    } catch (const std::exception&) {
        // The failure stays in buildStates.
    }
}

QCoro::Task<> BuildCommands::updateNow(Uuid id)
{
    QPointer<AppState> self(&m_state);
    const auto space = m_state.spaceWithID(id);
    if (!space)
        co_return;
    co_await m_state.quitSpace(id, AppState::kQuitTimeout);
    if (!self)
        co_return;
    try {
        co_await buildSpace(id);
    } catch (const BuildError& error) {
        if (self)
            m_state.showAlert("Couldn\u2019t update " + space->displayName(), error.message(), error.log());
        co_return;
    } catch (const std::exception& error) {
        if (self)
            m_state.showAlert("Couldn\u2019t update " + space->displayName(), error.what());
        co_return;
    }
    if (self)
        co_await m_state.openSpace(id);
}

} // namespace ovl
