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
#include <QTimer>
#include <QtConcurrent>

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

void AppState::setBuildStates(std::map<Uuid, BuildState> states)
{
    if (m_buildStates != states) {
        m_buildStates = std::move(states);
        emit buildStatesChanged();
    }
}

void AppState::setBuildState(const Uuid& id, std::optional<BuildState> state)
{
    if (state)
        m_buildStates[id] = std::move(*state);
    else
        m_buildStates.erase(id);
    emit buildStatesChanged();
}

void AppState::setBuilder(Builder builder)
{
    m_builder = std::move(builder);
}

void AppState::rebuild(const Uuid& id)
{
    if (!spaceWithID(id))
        return;
    [](AppState* state, Uuid spaceID) -> QCoro::Task<> {
        try {
            co_await state->buildSpace(spaceID);
        } catch (const std::exception&) {
            // The failure stays in buildStates for the views.
        }
    }(this, id);
}

void AppState::clearFailedBuild(const Uuid& id)
{
    const auto found = m_buildStates.find(id);
    if (found != m_buildStates.end() && !found->second.isBuilding())
        setBuildState(id, std::nullopt);
}

bool AppState::isInApplicationsFolder(const fs::path& app)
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

std::optional<AppInfo> AppState::findAppByBundleID(const std::string& bundleID)
{
    auto found = findAppsByBundleID({bundleID});
    if (found.empty())
        return std::nullopt;
    return std::move(found.begin()->second);
}

std::map<std::string, AppInfo> AppState::findAppsByBundleID(const std::set<std::string>& bundleIDs)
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

AppInfo AppState::resolveSourceApp(const Space& space)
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
    if (!m_missingSources.count(space.id)) {
        m_missingSources.insert(space.id);
        emit missingSourcesChanged();
    }
    throw BuildError(
        space.source.name + " isn\u2019t installed anymore. Install it again, or choose where it is.", "");
}

void AppState::updateCLISlug(Space& space) const
{
    const std::string base = slug(space.name);
    if (slugFitsName(space.cliSlug, base))
        return;
    const std::string renamed = BackupManager::makeCLISlug(space.name, m_spaces, space.id);
    // A slug from the registry names a folder only when it is a plain name.
    if (isPlainFolderName(space.cliSlug)) {
        const fs::path root = commandLineRootURL();
        std::error_code error;
        if (fs::is_directory(root / space.cliSlug, error) && !fs::exists(root / renamed, error))
            fs::rename(root / space.cliSlug, root / renamed, error); // a failed move is not an error
    }
    space.cliSlug = renamed;
}

std::optional<fs::path> AppState::shimURL()
{
    const fs::path library = platform::runtimeLibraryFile();
    std::error_code error;
    if (fs::exists(library, error))
        return library;
    return std::nullopt;
}

std::function<void(BuildStep)> AppState::buildProgress(const Uuid& id)
{
    // Called on the builder's thread; the step is applied on the main thread, and
    // only while the build still counts as running.
    return [this, id](BuildStep step) {
        QMetaObject::invokeMethod(
            this,
            [this, id, step] {
                const auto found = m_buildStates.find(id);
                if (found != m_buildStates.end() && found->second.isBuilding())
                    setBuildState(id, BuildState::building(step));
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<BuildInfo> AppState::runBuilder(BuildPlan plan)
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

QCoro::Task<> AppState::buildSpace(Uuid id)
{
    QPointer<AppState> self(this);
    auto found = spaceWithID(id);
    if (!found)
        co_return;
    // Tested and set with no suspension in between: the guard that keeps two builds
    // of one Space apart.
    if (const auto state = m_buildStates.find(id);
        state != m_buildStates.end() && state->second.isBuilding()) {
        m_rebuildAgain.insert(id);
        co_return;
    }
    if (m_running->isRunningOrLaunching(id)) {
        found->needsRebuild = true;
        replaceSpace(*found);
        save();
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
    replaceSpace(space);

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

    if (!findSpace(id)) {
        // Deleted while it was being built: the new copy goes too, in the background.
        m_builds->start([copy = fs::path(built.bundlePath)] { SpaceBuilder::removeApp(copy); });
        setBuildState(id, std::nullopt);
        co_return;
    }
    updateSpace(id, [&](Space& current) {
        current.build = built;
        current.source = space.source;
        current.engine = space.engine;
        current.cliSlug = space.cliSlug;
        current.needsRebuild = false;
    });
    m_sourceStamps[app.url.string()] = app.stamp;
    emit sourceStampsChanged();
    m_missingSources.erase(id);
    emit missingSourcesChanged();
    setBuildState(id, std::nullopt);
    // The build wrote the lock it started with; a lock stored since whose file could
    // not be written is written now.
    if (hasStaleLockFile(id))
        if (const auto current = spaceWithID(id))
            writeLockFile(*current);
    forgetAppIcon(built.bundlePath);
    save();
    refreshStorage(id);
    LinkRouter::reclaimSchemes(app);

    if (m_rebuildAgain.erase(id) != 0)
        co_await buildSpace(id);
}

void AppState::scheduleRebuild(const Uuid& id)
{
    // One timer per Space, started afresh by every edit: a burst of edits costs one
    // build, a pause after the last of them. The timer belongs to the state, so it
    // never fires for a state that is gone.
    auto& timer = m_rebuildTasks[id];
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer.get(), &QTimer::timeout, this, [this, id] {
        // Deleting the timer that is calling us has to wait for the event loop.
        m_rebuildTasks.extract(id).mapped().release()->deleteLater();
        rebuild(id);
    });
    timer->start(rebuildPause);
}

QCoro::Task<> AppState::changeSource(Uuid id, std::filesystem::path appBundle)
{
    auto space = spaceWithID(id);
    if (!space)
        co_return;
    AppInfo app;
    try {
        app = AppInspector::inspect(appBundle);
    } catch (const AppInspector::InspectError&) {
        co_return;
    }
    if (app.bundleID != space->source.bundleID) {
        showAlert("That\u2019s a different app", "Choose " + space->source.name + " for this Space.");
        co_return;
    }
    space->source = SourceApp{app.bundleID, app.name, app.url.string(), app.displayVersion()};
    replaceSpace(*space);
    m_missingSources.erase(id);
    emit missingSourcesChanged();
    save();
    try {
        co_await buildSpace(id);
    } catch (const std::exception&) {
        // The failure stays in buildStates.
    }
}

QCoro::Task<> AppState::updateNow(Uuid id)
{
    QPointer<AppState> self(this);
    const auto space = spaceWithID(id);
    if (!space)
        co_return;
    co_await quitSpace(id, quitTimeout);
    if (!self)
        co_return;
    try {
        co_await buildSpace(id);
    } catch (const BuildError& error) {
        if (self)
            showAlert("Couldn\u2019t update " + space->displayName(), error.message(), error.log());
        co_return;
    } catch (const std::exception& error) {
        if (self)
            showAlert("Couldn\u2019t update " + space->displayName(), error.what());
        co_return;
    }
    if (self)
        co_await openSpace(id);
}

} // namespace ovl
