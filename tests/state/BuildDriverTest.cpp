#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"

#include "builder/AppInspector.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessWorkspace.h"
#include "platform/SpaceProcesses.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/Registry.h"
#include "state/SpaceCommands.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <csignal>
#include <fstream>

using namespace ovl;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every build of a state goes through the real builder, counted, and held at its
// start while the test keeps the gate closed. Shared with the builder's threads.
struct BuildCounter {
    std::atomic<int> calls{0};
    std::atomic<bool> gated{false};
    std::atomic<bool> fail{false};
    QSemaphore gate;
    std::vector<bool> bringOverSettings; // written before the gate, read after the build
    std::mutex mutex;

    BuildCommands::Builder builder()
    {
        return [this](const BuildPlan& plan, const std::function<void(BuildStep)>& progress) {
            {
                std::lock_guard lock(mutex);
                bringOverSettings.push_back(plan.bringOverSettings);
            }
            ++calls;
            if (gated)
                gate.acquire();
            if (fail)
                throw BuildError("The build was stopped.", "[10:00:00] stopped");
            return SpaceBuilder::build(plan, progress);
        };
    }
};

std::vector<platform::SpaceProcess> processesOf(const Space& space)
{
    std::vector<platform::SpaceProcess> found;
    for (auto& process : platform::scanSpaceProcesses())
        if (process.spaceId == space.id.toString())
            found.push_back(process);
    return found;
}

std::string processName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Runs a task to its end, giving back its error text, or nothing when it succeeded.
// (The error is caught inside a coroutine: waitFor itself never ends on one.)
std::optional<std::string> finish(QCoro::Task<> task)
{
    std::optional<std::string> error;
    QCoro::waitFor([](QCoro::Task<> running, std::optional<std::string>& failure) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception& caught) {
            failure = caught.what();
        }
    }(std::move(task), error));
    return error;
}

} // namespace

class BuildDriverTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    fs::path m_source;
    std::vector<Uuid> m_spaceIDs; // of every Space this test made

    // The original app: a program that sleeps, so that its copy runs until quit.
    fs::path writeSource(const std::string& folder, const std::string& script = "exec sleep 600\n",
                         const std::string& bundleID = "com.example.sample")
    {
        test::FixtureBundle fixture;
        fixture.bundleID = bundleID;
        fixture.scriptBody = script;
        return fixture.write(m_env->makeFolder(folder));
    }

    Space sampleSpace(const std::string& name = "Work")
    {
        Space space = test::sampleSpace(name, "Sample");
        space.source.path = m_source.string();
        space.cliSlug = slug(name);
        m_spaceIDs.push_back(space.id);
        return space;
    }

    // A state with automatic updates off, so only the test starts builds.
    std::unique_ptr<AppState> makeState(BuildCounter& counter, std::vector<Space> spaces)
    {
        auto state = std::make_unique<AppState>();
        state->prefs().setAutoUpdateSpaces(false);
        state->buildCommands().setBuilder(counter.builder());
        state->setSpaces(std::move(spaces));
        return state;
    }

    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s)
    {
        return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_source = writeSource("home/Applications");
    }

    void cleanup()
    {
        test::forceEndCopiesOf(m_spaceIDs);
        m_spaceIDs.clear();
        m_env.reset();
    }

    void aBuildInstallsTheCopyRecordsItAndSavesTheRegistry()
    {
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QSignalSpy saved(state.get(), &AppState::saved);

        QCOMPARE(finish(state->buildCommands().buildSpace(Uuid::random())), std::nullopt); // unknown: nothing
        QCOMPARE(counter.calls.load(), 0);

        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        const Space built = *state->spaceWithID(space.id);
        QVERIFY(built.build);
        QVERIFY(fs::exists(fs::path(built.build->bundlePath) / "Contents/Info.plist"));
        QVERIFY(BuildCommands::isInApplicationsFolder(built.build->bundlePath));
        QCOMPARE(built.build->recipe, SpaceBuilder::kCurrentRecipe);
        QVERIFY(!built.needsRebuild);
        QVERIFY(state->buildCommands().buildStates().empty());
        QCOMPARE(state->sourceStamps().at(m_source.string()), AppInspector::stamp(m_source));
        QVERIFY(!state->buildCommands().isOutdated(built));
        QCOMPARE(saved.count(), 1);
        state->flushSaves();
        const Space stored = decodeRegistry(test::readFile(registryFile())).spaces.at(0);
        QCOMPARE(stored.build->bundlePath, built.build->bundlePath);
        QCOMPARE(stored.build->sourceStamp, built.build->sourceStamp);
        QCOMPARE(stored.source, built.source);

        // Settings are brought over on the first build only.
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        QCOMPARE(counter.bringOverSettings, (std::vector<bool>{true, false}));
    }

    void requestsDuringABuildQueueExactlyOneMoreAfterSuccessAndNoneAfterFailure()
    {
        for (const bool fails : {false, true}) {
            BuildCounter counter;
            const Space space = sampleSpace();
            auto state = makeState(counter, {space});
            counter.gated = true;
            counter.fail = fails;
            auto first = state->buildCommands().buildSpace(space.id);
            QVERIFY(waitUntil([&] { return counter.calls == 1; }));
            for (int i = 0; i < 3; ++i)
                QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
            QVERIFY(state->buildCommands().buildStates().at(space.id).isBuilding());
            counter.gated = false;
            counter.gate.release(2);
            const auto error = finish(std::move(first));
            QCOMPARE(counter.calls.load(), fails ? 1 : 2);
            if (fails) {
                QCOMPARE(error, std::optional<std::string>("The build was stopped."));
                const auto failed = BuildState::failed("The build was stopped.", "[10:00:00] stopped");
                QCOMPARE(state->buildCommands().buildStates().at(space.id), failed);
                // A late progress report and clearing while idle behave as told.
                state->buildCommands().buildProgress(space.id)(BuildStep::sign);
                QTest::qWait(50);
                QCOMPARE(state->buildCommands().buildStates().at(space.id), failed);
                state->buildCommands().clearFailedBuild(space.id);
                QVERIFY(state->buildCommands().buildStates().empty());
            } else {
                QCOMPARE(error, std::nullopt);
                QVERIFY(state->buildCommands().buildStates().empty());
            }
        }
    }

    void aVanishedAppFailsTheBuildAndAMovedOneIsFoundByItsIdentifier()
    {
        BuildCounter counter;
        Space space = sampleSpace();
        auto state = makeState(counter, {space});

        // Moved: found through its bundle identifier at the new place.
        const fs::path moved = m_env->home() / "Applications/Tools/Sample.app";
        fs::create_directories(moved.parent_path());
        fs::rename(m_source, moved);
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        QCOMPARE(state->spaceWithID(space.id)->source.path, moved.string());
        QCOMPARE(state->sourceStamps().at(moved.string()), AppInspector::stamp(moved));

        // Gone everywhere.
        fs::remove_all(moved);
        const std::string message =
            "Sample isn\u2019t installed anymore. Install it again, or choose where it is.";
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), message);
        QVERIFY(state->missingSources().count(space.id));
        QCOMPARE(state->buildCommands().buildStates().at(space.id), BuildState::failed(message, ""));
        QVERIFY(!state->buildCommands().isOutdated(*state->spaceWithID(space.id)));
    }

    void onlyWholeFolderNamesCountAsTheApplicationsFolder()
    {
        const fs::path folder = applicationsFolderURL();
        QVERIFY(BuildCommands::isInApplicationsFolder(folder / "Sample Work.app"));
        QVERIFY(BuildCommands::isInApplicationsFolder(folder));
        QVERIFY(!BuildCommands::isInApplicationsFolder(folder.string() + " Tools/Sample.app"));
        QVERIFY(!BuildCommands::isInApplicationsFolder(folder.parent_path() / "Sample.app"));
        QVERIFY(!BuildCommands::isInApplicationsFolder(folder / "../Sample.app"));
    }

    void theCommandLineSlugFollowsTheName()
    {
        struct Case {
            std::string name, slugBefore, slugAfter;
            bool folderMoves;
        };
        const std::vector<Case> cases = {
            {"Work", "work", "work", false},    {"Work", "work-3", "work-3", false},
            {"Work", "work-", "work", true},    {"Work", "work-x", "work", true},
            {"Office", "work", "office", true}, {"Other", "other-2", "other-2", false},
        };
        for (const auto& c : cases) {
            BuildCounter counter;
            Space space = sampleSpace(c.name);
            space.cliSlug = c.slugBefore;
            auto state = makeState(counter, {space});
            fs::create_directories(commandLineRootURL() / c.slugBefore);
            state->buildCommands().updateCLISlug(space);
            QCOMPARE(space.cliSlug, c.slugAfter);
            QCOMPARE(fs::exists(commandLineRootURL() / c.slugAfter), true);
            QCOMPARE(fs::exists(commandLineRootURL() / c.slugBefore), !c.folderMoves);
            fs::remove_all(commandLineRootURL());
        }
        // A taken slug gets a number, and an existing folder of the new name is kept.
        BuildCounter counter;
        Space renamed = sampleSpace("Home");
        renamed.cliSlug = "work";
        Space other = sampleSpace("Home Two");
        other.cliSlug = "home";
        auto state = makeState(counter, {renamed, other});
        fs::create_directories(commandLineRootURL() / "work");
        fs::create_directories(commandLineRootURL() / "home-2");
        state->buildCommands().updateCLISlug(renamed);
        QCOMPARE(renamed.cliSlug, std::string("home-2"));
        QVERIFY(fs::exists(commandLineRootURL() / "work"));
    }

    void openingStartsTheCopyOnceAndQuittingEndsIt()
    {
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});

        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)),
                 std::nullopt); // builds first: never built
        QCOMPARE(counter.calls.load(), 1);
        QVERIFY(!state->alert());
        QVERIFY(waitUntil([&] { return state->running().isRunning(space.id); }));
        const auto processes = processesOf(space);
        QCOMPARE(processes.size(), size_t(1));
        QCOMPARE(platform::processEnvironmentValue(processes[0].identity.pid, "OVL_SPACE_ID"),
                 std::optional<std::string>(space.id.toString()));
        const auto firstOpened = state->spaceWithID(space.id)->lastOpenedAt;
        QVERIFY(firstOpened);

        // Again, while it runs: brought forward, no second process, no build.
        QTest::qWait(20);
        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)), std::nullopt);
        QTest::qWait(1500);
        QCOMPARE(processesOf(space).size(), size_t(1));
        QVERIFY(*state->spaceWithID(space.id)->lastOpenedAt > *firstOpened);

        // Outdated while it runs: automatic updates leave it alone, a request marks it.
        auto stamps = state->sourceStamps();
        stamps[m_source.string()] = "2.0|2|1|1";
        state->setSourceStamps(stamps);
        state->buildCommands().updateOutdatedSpaces(true);
        QVERIFY(!state->spaceWithID(space.id)->needsRebuild);
        state->buildCommands().updateOutdatedSpaces(false);
        QVERIFY(state->spaceWithID(space.id)->needsRebuild);
        QCOMPARE(counter.calls.load(), 1);

        // A build or an edit meets the running copy: marked, saved, not built.
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        Space edited = *state->spaceWithID(space.id);
        edited.name = "Office";
        state->spaceCommands().updateSpace(edited, true);
        QVERIFY(!state->buildCommands().hasScheduledRebuild(space.id));
        QVERIFY(state->buildCommands().buildStates().empty());
        QCOMPARE(counter.calls.load(), 1);
        state->flushSaves();
        QVERIFY(decodeRegistry(test::readFile(registryFile())).spaces.at(0).needsRebuild);

        // Quitting ends it; the quit copy's pending rebuild starts at once.
        QCOMPARE(finish(state->spaceCommands().quitSpace(space.id, SpaceCommands::kQuitTimeout)),
                 std::nullopt);
        QVERIFY(processesOf(space).empty());
        QVERIFY(
            waitUntil([&] { return counter.calls == 2 && state->buildCommands().buildStates().empty(); }));
        QCOMPARE(state->spaceWithID(space.id)->name, std::string("Office"));
        QVERIFY(!state->spaceWithID(space.id)->needsRebuild);
    }

    // A copy that was started but is not seen running yet is treated as running: its
    // files are not replaced under it, by an update or by a build.
    void aCopyBeingStartedIsNotRebuiltUnderIt()
    {
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        QCOMPARE(counter.calls.load(), 1);

        state->running().markLaunching(space.id);
        auto stamps = state->sourceStamps();
        stamps[m_source.string()] = "2.0|2|1|1";
        state->setSourceStamps(stamps);
        state->buildCommands().updateOutdatedSpaces(true);
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        QVERIFY(state->buildCommands().buildStates().empty());
        QCOMPARE(counter.calls.load(), 1);
        QVERIFY(state->spaceWithID(space.id)->needsRebuild);
    }

    void openingDuringABuildStartsTheNewCopyAndADeletedSpaceLeavesNothing()
    {
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        const fs::path copy = state->spaceWithID(space.id)->build->bundlePath;

        // Opening waits for the running build instead of starting the copy it replaces.
        counter.gated = true;
        auto build = state->buildCommands().buildSpace(space.id);
        QVERIFY(waitUntil([&] { return counter.calls == 2; }));
        auto open = state->spaceCommands().openSpace(space.id);
        QTest::qWait(300);
        QVERIFY(processesOf(space).empty());
        counter.gated = false;
        counter.gate.release();
        QCOMPARE(finish(std::move(build)), std::nullopt);
        QCOMPARE(finish(std::move(open)), std::nullopt);
        QCOMPARE(counter.calls.load(), 2);
        QVERIFY(waitUntil([&] { return processesOf(space).size() == 1; }));
        QVERIFY(waitUntil([&] { return state->running().isRunning(space.id); }));
        QCOMPARE(finish(state->spaceCommands().quitSpace(space.id, SpaceCommands::kQuitTimeout)),
                 std::nullopt);

        // Deleted while its build runs: the new copy is removed, no state remains.
        counter.gated = true;
        auto last = state->buildCommands().buildSpace(space.id);
        QVERIFY(waitUntil([&] { return counter.calls == 3; }));
        state->setSpaces({});
        counter.gated = false;
        counter.gate.release();
        QCOMPARE(finish(std::move(last)), std::nullopt);
        QVERIFY(state->buildCommands().buildStates().empty());
        QVERIFY(waitUntil([&] { return !fs::exists(copy); }));
    }

    void openingAllSkipsRunningCopiesAndOtherApps()
    {
        BuildCounter counter;
        const Space work = sampleSpace("Work");
        Space other = sampleSpace("Other");
        other.source.bundleID = "com.example.other";
        auto state = makeState(counter, {work, other});
        state->spaceCommands().openAllSpaces("com.example.sample");
        QVERIFY(waitUntil([&] { return state->running().isRunning(work.id); }));
        QTest::qWait(300);
        QCOMPARE(counter.calls.load(), 1);
        QVERIFY(!state->spaceWithID(other.id)->build);

        // Every copy of that app runs: nothing more starts.
        state->spaceCommands().openAllSpaces("com.example.sample");
        QTest::qWait(1500);
        QCOMPARE(counter.calls.load(), 1);
        QCOMPARE(processesOf(work).size(), size_t(1));
    }

    void aCopyThatIgnoresTheRequestToQuitIsKilledAfterTheTimeOut()
    {
        m_source = writeSource("home/Applications/Stubborn", "trap '' TERM\nexec sleep 600\n");
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)), std::nullopt);
        QVERIFY(waitUntil([&] { return state->running().isRunning(space.id); }));
        // The copy counts as running as soon as its shell starts; the quit request must
        // reach it only once it ignores it, that is once the shell became `sleep`.
        QVERIFY(waitUntil([&] {
            const auto processes = processesOf(space);
            return processes.size() == 1 && processName(processes[0].identity.pid) == "sleep";
        }));

        // Outdated but not marked, with automatic updates off: not rebuilt when it quits.
        auto stamps = state->sourceStamps();
        stamps[m_source.string()] = "2.0|2|1|1";
        state->setSourceStamps(stamps);
        QVERIFY(state->buildCommands().isOutdated(*state->spaceWithID(space.id)));

        const auto started = std::chrono::steady_clock::now();
        QCOMPARE(finish(state->spaceCommands().quitSpace(space.id, SpaceCommands::kQuitTimeout)),
                 std::nullopt);
        const auto waited = std::chrono::steady_clock::now() - started;
        // Killed only once the time-out has passed; the pause after the kill is timed
        // by a coarse timer, which may end a little early.
        QVERIFY(waited >= SpaceCommands::kQuitTimeout);
        QVERIFY(waited < SpaceCommands::kQuitTimeout + 2s);
        QVERIFY(processesOf(space).empty());
        QVERIFY(waitUntil([&] { return !state->running().isRunning(space.id); }));
        QTest::qWait(300);
        QCOMPARE(counter.calls.load(), 1);

        // Not running: returns at once.
        const auto again = std::chrono::steady_clock::now();
        QCOMPARE(finish(state->spaceCommands().quitSpace(space.id, SpaceCommands::kQuitTimeout)),
                 std::nullopt);
        QVERIFY(std::chrono::steady_clock::now() - again < 100ms);
    }

    void aCopyThatEndsAtOnceWithAFailureRaisesTheAlertWithItsOutput()
    {
        m_source = writeSource("home/Applications/Failing",
                               "echo 'starting up'\necho 'fatal: no sandbox here' >&2\nexit 1\n");
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)), std::nullopt);
        QVERIFY(waitUntil([&] { return state->alert().has_value(); }));
        QCOMPARE(state->alert()->title, std::string("Couldn\u2019t open Sample \u00b7 Work"));
        QCOMPARE(state->alert()->message,
                 std::string("It quit as soon as it started (exit status 1).\nfatal: no sandbox here"));
        QCOMPARE(state->alert()->details, std::optional<std::string>("starting up\nfatal: no sandbox here"));
        QVERIFY(!state->isBusy(*state->spaceWithID(space.id)));
        // The output stays in the copy's own log, readable by the user alone.
        const fs::path log = SpaceCommands::copyOutputLogFile(space.id);
        QCOMPARE(test::readFile(log), std::string("starting up\nfatal: no sandbox here\n"));
        QCOMPARE(fs::status(log).permissions() & fs::perms::all,
                 fs::perms::owner_read | fs::perms::owner_write);

        // Only an end soon after the start that tells of a failure counts.
        using platform::ProcessExit;
        const std::tuple<ProcessExit, std::chrono::milliseconds, bool> cases[] = {
            {{1, {}}, 300ms, true},     {{0, {}}, 300ms, false},    {{{}, SIGSEGV}, 1s, true},
            {{{}, SIGTERM}, 1s, false}, {{{}, SIGKILL}, 1s, false}, {{{}, SIGHUP}, 1s, false},
            {{127, {}}, 4900ms, true},  {{1, {}}, 5100ms, false},
        };
        for (const auto& [exit, ranFor, failed] : cases)
            QCOMPARE(SpaceCommands::isOpenFailure(exit, ranFor), failed);
    }

    // A copy that ends at once without a failure (most often it handed itself to the app
    // already running outside the Space) is not silent: the Space keeps what happened
    // and what to try until it is opened again. One that leaves a process of its own
    // running has not ended.
    void aCopyThatEndsAtOnceQuietlyKeepsWhatHappened()
    {
        m_source = writeSource("home/Applications/Handing", "exit 0\n");
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QSignalSpy problems(state.get(), &AppState::copyProblemsChanged);
        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)), std::nullopt);
        QVERIFY(waitUntil([&] { return state->openFailures().count(space.id) == 1; }));
        QCOMPARE(
            state->openFailures().at(space.id),
            std::string("Sample \u00b7 Work closed as soon as it opened, without a window. Sample may have "
                        "passed it to a window of Sample that was already open. Quit Sample, then open the "
                        "Space again."));
        QVERIFY(!state->alert());
        QCOMPARE(problems.count(), 1);

        // A failure keeps its message there too, beside the alert.
        m_source = writeSource("home/Applications/Failing", "echo 'fatal: no sandbox here' >&2\nexit 1\n");
        const Space failing = sampleSpace("Home");
        state->setSpaces({space, failing});
        QCOMPARE(finish(state->spaceCommands().openSpace(failing.id)), std::nullopt);
        QVERIFY(waitUntil([&] { return state->openFailures().count(failing.id) == 1; }));
        QCOMPARE(state->openFailures().at(failing.id), state->alert()->message);

        m_source = writeSource("home/Applications/Forking", "sleep 600 &\nexit 0\n");
        const Space forking = sampleSpace("School");
        state->setSpaces({space, failing, forking});
        QCOMPARE(finish(state->spaceCommands().openSpace(forking.id)), std::nullopt);
        QVERIFY(waitUntil([&] { return state->running().isRunning(forking.id); }));
        QTest::qWait(1000);
        QVERIFY(!state->openFailures().count(forking.id));

        // Opening it again takes the message away while it starts; it comes back as it ends.
        const auto before = problems.count();
        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)), std::nullopt);
        QVERIFY(waitUntil([&] { return problems.count() >= before + 2; }));
        QCOMPARE(state->openFailures().count(space.id), std::size_t(1));
    }

    void aFailedBuildWhileOpeningRaisesTheAlertWithTheLog()
    {
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        // The applications folder cannot be made: a file stands in its place.
        fs::create_directories(applicationsFolderURL().parent_path());
        std::ofstream(applicationsFolderURL()) << "in the way";
        QCOMPARE(finish(state->spaceCommands().openSpace(space.id)), std::nullopt);
        QVERIFY(state->alert());
        QCOMPARE(state->alert()->title, std::string("Couldn\u2019t open Sample \u00b7 Work"));
        const auto& failed = state->buildCommands().buildStates().at(space.id);
        QCOMPARE(failed.kind, BuildState::Kind::failed);
        QCOMPARE(state->alert()->message, failed.message);
        QCOMPARE(state->alert()->details, std::optional<std::string>(failed.log));
        QVERIFY(!failed.log.empty());
        QVERIFY(processesOf(space).empty());

        // Update now fails the same way, with its own title, and opens nothing.
        QCOMPARE(finish(state->buildCommands().updateNow(space.id)), std::nullopt);
        QCOMPARE(state->alert()->title, std::string("Couldn\u2019t update Sample \u00b7 Work"));
        QVERIFY(processesOf(space).empty());
    }

    // Every edit starts the pause afresh: a build begins only once a whole pause has
    // passed since the last edit, so edits closer together than the pause cost one
    // build. Checked against the times the edits and the build starts really had: a
    // machine too busy to keep the test's pace makes more pauses, not a failure.
    void quickEditsBuildOnceAfterThePause()
    {
        using Clock = std::chrono::steady_clock;
        BuildCounter counter;
        const Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        QCOMPARE(counter.calls.load(), 1);

        // A build starts on the main thread, in the pause's timer, with its state.
        std::vector<Clock::time_point> buildStarts;
        bool building = false;
        connect(state.get(), &AppState::buildStatesChanged, state.get(), [&] {
            const auto found = state->buildCommands().buildStates().find(space.id);
            const bool now =
                found != state->buildCommands().buildStates().end() && found->second.isBuilding();
            if (now && !building)
                buildStarts.push_back(Clock::now());
            building = now;
        });

        std::vector<Clock::time_point> edits;
        for (int edit = 0; edit < 5; ++edit) {
            Space edited = *state->spaceWithID(space.id);
            edited.name = "Work " + std::to_string(edit);
            edits.push_back(Clock::now()); // the pause starts after this
            state->spaceCommands().updateSpace(edited, true);
            QVERIFY(state->spaceWithID(space.id)->needsRebuild);
            QTest::qWait(int(BuildCommands::kRebuildPause.count() / 2));
        }
        // Done once nothing is building and nothing is scheduled: no build can follow.
        QVERIFY(waitUntil([&] {
            return !state->buildCommands().hasScheduledRebuild(space.id) &&
                   state->buildCommands().buildStates().empty() &&
                   !state->spaceWithID(space.id)->needsRebuild;
        }));

        const auto lastEditBefore = [&](Clock::time_point moment) {
            return *std::prev(std::upper_bound(edits.begin(), edits.end(), moment));
        };
        for (const auto start : buildStarts)
            QVERIFY(start - lastEditBefore(start) >= BuildCommands::kRebuildPause);
        for (std::size_t i = 1; i < edits.size(); ++i) {
            if (edits[i] - edits[i - 1] >= BuildCommands::kRebuildPause)
                continue;
            QVERIFY(std::none_of(buildStarts.begin(), buildStarts.end(),
                                 [&](const auto start) { return start > edits[i - 1] && start < edits[i]; }));
        }
        QCOMPARE(std::count_if(buildStarts.begin(), buildStarts.end(),
                               [&](const auto start) { return start > edits.back(); }),
                 std::ptrdiff_t(1));
        QCOMPARE(counter.calls.load(), 1 + int(buildStarts.size()));
        QCOMPARE(state->spaceWithID(space.id)->name, std::string("Work 4"));

        // Never built and no build state: marked, nothing scheduled.
        Space fresh = sampleSpace("Fresh");
        state->setSpaces({*state->spaceWithID(space.id), fresh});
        fresh.colorHex = "E5484D";
        state->spaceCommands().updateSpace(fresh, true);
        QVERIFY(!state->buildCommands().hasScheduledRebuild(fresh.id));
        state->flushSaves();
        QVERIFY(decodeRegistry(test::readFile(registryFile())).spaces.at(1).needsRebuild);
    }

    void changeSourceTakesOnlyTheSameApp()
    {
        BuildCounter counter;
        Space space = sampleSpace();
        auto state = makeState(counter, {space});
        const fs::path other = writeSource("elsewhere", "exit 0\n", "com.example.other");
        QCOMPARE(finish(state->buildCommands().changeSource(space.id, other)), std::nullopt);
        QCOMPARE(state->alert()->title, std::string("That\u2019s a different app"));
        QCOMPARE(state->alert()->message, std::string("Choose Sample for this Space."));
        QCOMPARE(state->spaceWithID(space.id)->source, space.source);
        QCOMPARE(counter.calls.load(), 0);

        test::FixtureBundle newer;
        newer.version = "2.0";
        const fs::path moved = newer.write(m_env->makeFolder("newer"));
        counter.gated = true;
        auto change = state->buildCommands().changeSource(space.id, moved);
        QVERIFY(waitUntil([&] { return counter.calls == 1; }));
        // Saved before the build.
        state->flushSaves();
        const Space stored = decodeRegistry(test::readFile(registryFile())).spaces.at(0);
        QCOMPARE(stored.source.path, moved.string());
        QCOMPARE(stored.source.version, AppInspector::inspect(moved).displayVersion());
        counter.gated = false;
        counter.gate.release();
        QCOMPARE(finish(std::move(change)), std::nullopt);
        QVERIFY(state->spaceWithID(space.id)->build);
    }

    void outdatedSpacesFollowTheStampsAndTheRecipe()
    {
        BuildCounter counter;
        Space space = sampleSpace();
        auto state = makeState(counter, {space});
        QVERIFY(state->buildCommands().isOutdated(space)); // never built
        QVERIFY(state->buildCommands().outdatedSpaces().empty());
        QCOMPARE(finish(state->buildCommands().buildSpace(space.id)), std::nullopt);
        space = *state->spaceWithID(space.id);

        Space older = space;
        older.build->recipe = 5;
        QVERIFY(state->buildCommands().isOutdated(older));
        state->setSourceStamps({});
        QVERIFY(!state->buildCommands().isOutdated(space)); // no stamp known yet

        // The app changes on disk: the refresh sees it.
        std::ofstream(m_source / "Contents/MacOS/sample", std::ios::app) << "# a newer version\n";
        // (A refresh started earlier may land first; what counts is the outcome.)
        state->buildCommands().refreshSources();
        QTRY_VERIFY_WITH_TIMEOUT(state->buildCommands().isOutdated(*state->spaceWithID(space.id)), 10000);
        QCOMPARE(state->buildCommands().outdatedSpaces().size(), size_t(1));

        // Updating by hand rebuilds it; afterwards it is current.
        QSignalSpy saved(state.get(), &AppState::saved);
        state->buildCommands().updateOutdatedSpaces(false);
        QVERIFY(saved.count() >= 1);
        QVERIFY(
            waitUntil([&] { return counter.calls == 2 && state->buildCommands().buildStates().empty(); }));
        QVERIFY(!state->buildCommands().isOutdated(*state->spaceWithID(space.id)));
        saved.clear();
        state->buildCommands().updateOutdatedSpaces(false);
        QCOMPARE(saved.count(), 1); // nothing outdated still saves when asked
        state->buildCommands().updateOutdatedSpaces(true);
        QCOMPARE(saved.count(), 1); // but not after a check of the apps

        // Moved: the refresh finds it by its identifier and the Space follows it.
        const fs::path moved = m_env->home() / "Applications/Tools/Sample.app";
        fs::create_directories(moved.parent_path());
        fs::rename(m_source, moved);
        state->buildCommands().refreshSources();
        QTRY_COMPARE_WITH_TIMEOUT(state->spaceWithID(space.id)->source.path, moved.string(), 10000);
        QCOMPARE(state->sourceStamps().at(moved.string()), AppInspector::stamp(moved));
        QVERIFY(!state->missingSources().count(space.id));
        state->flushSaves();
        QCOMPARE(decodeRegistry(test::readFile(registryFile())).spaces.at(0).source.path, moved.string());

        // Gone from its path and nowhere else: missing, and never outdated.
        fs::remove_all(moved);
        state->buildCommands().refreshSources();
        QTRY_VERIFY_WITH_TIMEOUT(state->missingSources().count(space.id), 10000);
        QVERIFY(!state->buildCommands().isOutdated(older));
    }

    void maintenanceEndsExpiredMutesOnly()
    {
        BuildCounter counter;
        Space ended = sampleSpace("Ended");
        ended.mutedUntil =
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
        Space endless = sampleSpace("Endless");
        endless.mutedUntil = kDistantFuture;
        auto state = makeState(counter, {ended, endless});
        state->startMaintenance();
        QVERIFY(state->isMaintaining());
        QVERIFY(!state->spaceWithID(ended.id)->mutedUntil);
        QCOMPARE(state->spaceWithID(endless.id)->mutedUntil, std::optional<Date>(kDistantFuture));
        QCOMPARE(test::readFile(spaceFolderURL(ended) / "muted-until"), std::string());
        state->flushSaves();
        QVERIFY(decodeRegistry(test::readFile(registryFile())).spaces.at(0).mutedUntil == std::nullopt);
        QVERIFY(waitUntil([&] { return fs::exists(spaceFolderURL(endless) / "muted-until"); }));
    }

    void movingASpaceRenumbersTheManualOrder()
    {
        struct Case {
            int from;
            std::int64_t to;
            std::vector<std::string> order;
        };
        const std::vector<Case> cases = {
            {0, 99, {"B", "C", "D", "A"}},
            {3, -5, {"D", "A", "B", "C"}},
            {1, 2, {"A", "C", "B", "D"}},
        };
        for (const auto& c : cases) {
            BuildCounter counter;
            // Gaps and repeats in the old numbers; the stored order breaks the tie.
            std::vector<Space> spaces = {
                test::sampleSpace("A", "Sample", 3), test::sampleSpace("B", "Sample", 3),
                test::sampleSpace("C", "Sample", 7), test::sampleSpace("D", "Sample", 10)};
            auto state = makeState(counter, spaces);
            state->spaceCommands().moveSpaces(spaces[c.from].id, c.to);
            for (std::size_t position = 0; position < c.order.size(); ++position) {
                const auto found = std::find_if(state->spaces().begin(), state->spaces().end(),
                                                [&](const Space& s) { return s.name == c.order[position]; });
                QCOMPARE(found->sortIndex, static_cast<std::int64_t>(position));
            }
        }
    }
};

QTEST_MAIN(BuildDriverTest)
#include "BuildDriverTest.moc"
