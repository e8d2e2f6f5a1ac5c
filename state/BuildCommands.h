#pragma once

#include "builder/BuildStep.h"
#include "model/lock/Uuid.h"
#include "model/SourceApp.h"
#include "state/BuildState.h"

#include <QCoro/QCoroTask>
#include <QFuture>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QThreadPool;
class QTimer;

namespace ovl {

class AppState;
struct AppInfo;
struct BuildInfo;
struct BuildPlan;
struct Space;

// Building the Spaces' copies and keeping them in step with their original apps:
// each build and what it is doing, the rebuild that follows edits, and the look for
// original apps that changed or moved. The state owns them; what a build changes in
// a Space is stored, saved and announced through it (buildStatesChanged for the
// builds).
class BuildCommands {
public:
    // The builder the builds hand their plans to; SpaceBuilder::build unless replaced.
    using Builder = std::function<BuildInfo(const BuildPlan&, const std::function<void(BuildStep)>&)>;

    // What a refresh found at the path of one Space's original app.
    struct SourceCheck {
        Uuid id;
        std::string path;
        std::optional<std::string> stamp; // none: nothing at the path
        // With nothing at the path: the app of the same identifier installed elsewhere,
        // and its stamp.
        std::optional<SourceApp> movedTo;
        std::string movedToStamp;
    };

    explicit BuildCommands(AppState& state);
    // Waits for the builds under way.
    ~BuildCommands();

    const std::map<Uuid, BuildState>& buildStates() const { return m_buildStates; }
    void setBuildStates(std::map<Uuid, BuildState> states);
    // Whether a build of the Space runs now.
    bool isBuilding(const Uuid& id) const;
    void setBuilder(Builder builder);

    // Builds or rebuilds the Space's copy; returns at once without building when the
    // Space is unknown, already being built (one more build follows) or its copy runs
    // (rebuilt when it quits). Throws BuildError.
    QCoro::Task<> buildSpace(Uuid id);
    // buildSpace without waiting; a failure stays in buildStates.
    void rebuild(const Uuid& id);
    void clearFailedBuild(const Uuid& id);
    // The Space's original app: at its stored path, else found by its bundle
    // identifier outside the applications folder. Throws BuildError when gone.
    AppInfo resolveSourceApp(const Space& space);
    // Keeps the Space's command-line slug in step with its name, moving its folder.
    void updateCLISlug(Space& space) const;
    static std::optional<std::filesystem::path> shimURL();
    // Whether the app lies inside Ombrivel's applications folder, so is a Space copy;
    // whole path components count, after links are resolved.
    static bool isInApplicationsFolder(const std::filesystem::path& app);
    std::function<void(BuildStep)> buildProgress(const Uuid& id);

    // A rebuild of the Space after a pause, started afresh by each call.
    void scheduleRebuild(const Uuid& id);
    bool hasScheduledRebuild(const Uuid& id) const { return m_rebuildTasks.count(id) != 0; }
    QCoro::Task<> changeSource(Uuid id, std::filesystem::path appBundle);
    // Quits the Space's copy, rebuilds it and opens it again.
    QCoro::Task<> updateNow(Uuid id);

    // In the background: empties the work folders of restores, backups and builds of
    // what no running operation claims.
    void removeUnfinishedWork();
    void refreshSources();
    bool isOutdated(const Space& space) const;
    std::vector<Space> outdatedSpaces() const;
    void updateOutdatedSpaces(bool automatic);
    // The app in front as a candidate original app for a new Space; none when it is
    // Ombrivel itself, not an app bundle or an app that cannot be copied. Reads the
    // installed apps, so it blocks; findFrontmostApp() does that reading on the pool.
    std::optional<AppInfo> frontmostAppInfo() const;
    QFuture<std::optional<AppInfo>> findFrontmostApp() const;

    static constexpr std::chrono::milliseconds kRebuildPause = std::chrono::milliseconds(900);

private:
    void applySourceChecks(const std::vector<SourceCheck>& checks);
    void setBuildState(const Uuid& id, std::optional<BuildState> state);
    QCoro::Task<BuildInfo> runBuilder(BuildPlan plan);
    // The app with this bundle identifier outside the applications folder, inspected.
    static std::optional<AppInfo> findAppByBundleID(const std::string& bundleID);
    // The same for several identifiers with one search; each one found.
    static std::map<std::string, AppInfo> findAppsByBundleID(const std::set<std::string>& bundleIDs);
    // What the sources of these Spaces look like now; reads files, any thread.
    static std::vector<SourceCheck> checkSources(const std::map<Uuid, SourceApp>& sources);

    AppState& m_state;
    Builder m_builder;
    std::map<Uuid, BuildState> m_buildStates;
    std::map<Uuid, std::unique_ptr<QTimer>> m_rebuildTasks;
    std::set<Uuid> m_rebuildAgain;
    // Builds run here; destroying the commands waits for the ones under way.
    std::unique_ptr<QThreadPool> m_builds;
};

} // namespace ovl
