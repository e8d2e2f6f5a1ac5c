/*
 * Checks how AppState keeps Spaces, sets, focus, locks and alerts, which signals its changes send,
 * and what a later start reads back from disk. Most tests change one state, count signals with a
 * QSignalSpy, then build a second AppState over the same folders to see what was stored. Saving
 * happens on a writer's thread, so a test that looks at the result while the state still lives
 * calls flushSaves() first. The process tests start real `sleep` children carrying a Space's
 * environment variables and poll until the running monitor sees them. Each test gets its own
 * TestEnvironment, and the state it builds must be gone before that environment is.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "SpaceFixture.h"

#include "model/Folders.h"
#include "platform/AppRegistration.h"
#include "platform/SpaceProcesses.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/Registry.h"
#include "state/SetCommands.h"

#include "ChildProcess.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <sys/stat.h>

using namespace ovl;
namespace fs = std::filesystem;

// Whether every one of the processes is listed as carrying a Space id.
bool seenBySystem(const std::vector<pid_t>& pids)
{
    // One scan serves the whole list, so all the ids are judged against the same moment. An empty
    // list gives true.
    const auto found = platform::scanSpaceProcesses();
    return std::all_of(pids.begin(), pids.end(), [&](pid_t pid) {
        return std::any_of(found.begin(), found.end(), [&](const platform::SpaceProcess& process) {
            return process.identity.pid == pid;
        });
    });
}

class AppStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // Qt Test calls this before each test slot and cleanup() after it. The slot's local states and
    // child processes are destroyed when it returns, also when a check fails early, so they end
    // before the environment does.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void equalAssignmentsAreSilentInPlaceChangesAreNot()
    {
        AppState state;
        // The counts show which calls compare and which do not: setSpaces() with an equal list
        // stays at 1, while replaceSpace() and updateSpace() raise the count to 2 and 3 although
        // the Space ends up the same.
        QSignalSpy spaces(&state, &AppState::spacesChanged);
        const Space work = test::sampleSpace("Work");
        state.setSpaces({work});
        QCOMPARE(spaces.count(), 1);
        state.setSpaces({work});
        QCOMPARE(spaces.count(), 1);
        state.replaceSpace(work);
        QCOMPARE(spaces.count(), 2);
        QVERIFY(state.updateSpace(work.id, [](Space&) {}));
        QCOMPARE(spaces.count(), 3);
        // An id that no Space has gives false and sends no signal, so the count stays at 3.
        QVERIFY(!state.updateSpace(Uuid::random(), [](Space&) {}));
        QCOMPARE(spaces.count(), 3);

        QSignalSpy alerts(&state, &AppState::alertChanged);
        state.showAlert("Couldn\u2019t duplicate Slack \u00b7 Work", "No space left on device");
        state.showAlert("Couldn\u2019t duplicate Slack \u00b7 Work", "No space left on device");
        QCOMPARE(alerts.count(), 2); // every alert has a fresh id
    }

    void aWholeAssignmentAnnouncesEachSpaceItChanges()
    {
        AppState state;
        const Space work = test::sampleSpace("Work");
        const Space home = test::sampleSpace("Home");
        Space school = test::sampleSpace("School");
        state.setSpaces({work, home, school});
        // Created after the first assignment, so the three Spaces that one adds are not counted.
        QSignalSpy one(&state, &AppState::spaceChanged);
        school.name = "College";
        const Space added = test::sampleSpace("Added");
        state.setSpaces({school, home, added}); // work removed, school changed, home moved only
        std::set<Uuid> announced;
        for (const auto& arguments : one)
            announced.insert(arguments.at(0).value<Uuid>());
        // The count is needed beside the set comparison, because a set would hide a Space
        // announced twice. The order of the announcements is left open here.
        QCOMPARE(one.count(), 3);
        QCOMPARE(announced, (std::set<Uuid>{work.id, school.id, added.id}));
    }

    // Each command a view uses stores its change, saves it and names the Space it changed.
    void commandsSaveAndAnnounceTheirChange()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Slack", 1);
        const Space added = test::sampleSpace("Added", "Slack", 2);
        const KeyCombo combo{122, KeyCombo::kCmdKey, "F1"};
        struct Case {
            const char* name;
            std::function<void(AppState&)> command;
            std::vector<Uuid> announced;
            std::function<bool(const AppState&)> stored;
        };
        // The announced ids are compared as a list, so their order counts: numbering the hot keys
        // must name Work before Home. The stored checks run against a second state, which proves
        // that the change reached the disk.
        const std::vector<Case> cases = {
            {"addSpace",
             [&](AppState& state) { state.addSpace(added); },
             {added.id},
             [&](const AppState& state) { return state.spaces().back() == added; }},
            {"setSpaceOpensAtLogin",
             [&](AppState& state) { state.setSpaceOpensAtLogin(home.id, true); },
             {home.id},
             [&](const AppState& state) { return state.spaceWithID(home.id)->launchAtLogin; }},
            {"setSpaceHotKey",
             [&](AppState& state) { state.setSpaceHotKey(work.id, combo); },
             {work.id},
             [&](const AppState& state) { return state.spaceWithID(work.id)->hotKey == combo; }},
            {"numberHotKeysInOrder",
             [](AppState& state) { state.numberHotKeysInOrder(); },
             {work.id, home.id},
             [&](const AppState& state) {
                 // Home has sort index 1 and stands second, so it gets the key for index 1,
                 // counted from zero.
                 return state.spaceWithID(home.id)->hotKey == AppState::numberedHotKey(1);
             }},
        };
        for (const Case& entry : cases) {
            // A fresh environment for each case keeps the registry one case saved from being
            // loaded by the next.
            const test::TestEnvironment scope;
            {
                AppState state;
                // Done before the spies exist, so that only the command's own signals are counted.
                state.setSpaces({work, home});
                QSignalSpy saved(&state, &AppState::saved);
                QSignalSpy one(&state, &AppState::spaceChanged);
                entry.command(state);
                QVERIFY2(saved.count() == 1, entry.name);
                std::vector<Uuid> announced;
                for (const auto& arguments : one)
                    announced.push_back(arguments.at(0).value<Uuid>());
                QVERIFY2(announced == entry.announced, entry.name);
            }
            // The first state has gone out of scope by now. The command's write must be complete
            // at that point, as nothing here calls flushSaves().
            AppState reloaded;
            QVERIFY2(entry.stored(reloaded), entry.name);
        }
    }

    void aNewSetComesLastTrimmedAndSaved()
    {
        // The second argument is the sort index. New sets are numbered after the highest one in
        // use, so with Early at 4 the next two get 5 and 6, whatever index they came with.
        SpaceSet early = test::sampleSet("Early", 4);
        SpaceSet fresh = test::sampleSet("  Evening \n", 0);
        SpaceSet blank = test::sampleSet(" ", 0);
        {
            AppState state;
            state.setSets({early});
            // Two saves for three calls: the set whose id is taken is turned down without saving.
            QSignalSpy saved(&state, &AppState::saved);
            state.setCommands().addSet(fresh);
            state.setCommands().addSet(blank);
            state.setCommands().addSet(early); // its id is taken
            QCOMPARE(saved.count(), 2);
        }
        AppState reloaded;
        QCOMPARE(reloaded.sets().size(), std::size_t(3));
        QCOMPARE(reloaded.sets()[1].name, std::string("Evening"));
        QCOMPARE(reloaded.sets()[1].sortIndex, std::int64_t(5));
        // A name that is empty once trimmed becomes "Set".
        QCOMPARE(reloaded.sets()[2].name, std::string("Set"));
        QCOMPARE(reloaded.sets()[2].sortIndex, std::int64_t(6));
    }

    void lookUpsTakeTheFirstMatch()
    {
        AppState state;
        Space first = test::sampleSpace("First");
        Space twin = test::sampleSpace("Twin");
        // Two ids with the same first eight hex digits give the same copy identifier.
        first.id = *Uuid::parse("ABCDEF01-0000-4000-8000-000000000001");
        twin.id = *Uuid::parse("ABCDEF01-0000-4000-8000-000000000002");
        state.setSpaces({first, twin});
        // Both Spaces answer to this identifier, which carries the first eight digits in lower
        // case. First wins because it stands earlier in the list, while a look-up by the whole id
        // still tells the two apart.
        QCOMPARE(state.spaceWithBundleID("com.quillfen.Ombrivel.space.abcdef01")->name, std::string("First"));
        QCOMPARE(state.spaceWithID(twin.id)->name, std::string("Twin"));
        QVERIFY(!state.spaceWithID(Uuid::random()));
        QVERIFY(!state.spaceWithBundleID("com.quillfen.Ombrivel.space.00000000"));
    }

    void saveWritesTheRegistryPrivatelyAndLoadReadsItBack()
    {
        const Space work = test::sampleSpace("Work");
        const SpaceSet set = test::sampleSet("Day");
        {
            AppState state;
            // Set up before the first assignment, so the single save counted below also shows that
            // setSpaces() and setSets() do not save on their own. The save made by the focus
            // carries the Spaces and sets with it.
            QSignalSpy saved(&state, &AppState::saved);
            state.setSpaces({work});
            state.setSets({set});
            state.setSetFocus(SetFocus{set.id, SetFocus::Source::Manual, test::dateAt(1740821400), {}});
            QCOMPARE(saved.count(), 1); // the focus saves by itself
        }
        struct stat info {};
        QCOMPARE(::stat(registryFile().c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds and leaves the permissions.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(::stat(supportRootURL().c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);

        // Read before the second state is built, as that start is what must leave the file
        // untouched.
        const auto before = fs::last_write_time(registryFile());
        AppState reloaded;
        QCOMPARE(reloaded.spaces(), std::vector<Space>{work});
        QCOMPARE(reloaded.sets(), std::vector<SpaceSet>{set});
        QVERIFY(reloaded.setFocus().has_value());
        QCOMPARE(fs::last_write_time(registryFile()), before); // loading a focus writes nothing
    }

    void assigningTheSameFocusSavesWithoutNotifying()
    {
        AppState state;
        QSignalSpy focus(&state, &AppState::setFocusChanged);
        QSignalSpy saved(&state, &AppState::saved);
        // A new state has no focus, so this assigns what is already there: no change is announced,
        // but the save still takes place.
        state.setSetFocus(std::nullopt);
        QCOMPARE(focus.count(), 0);
        QCOMPARE(saved.count(), 1);
        state.flushSaves();
        QVERIFY(fs::exists(registryFile()));
    }

    void aFailedSaveIsLoggedAndStillFollowedUp()
    {
        // The registry cannot be written: a folder stands where it should be.
        fs::create_directories(registryFile() / "in the way");
        AppState state;
        QSignalSpy saved(&state, &AppState::saved);
        // Must be in place before the save, since the warning may come at any time after it. Qt
        // Test also fails the test if the expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ombrivel: couldn\u2019t save Spaces: "));
        state.setSpaces({test::sampleSpace("Work")});
        state.save();
        // Counted before the flush: the signal does not wait for the write and says nothing about
        // whether it succeeded.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(state.spaces().size(), 1u);
        // The write fails on the writer's thread and says so on the interface's.
        state.flushSaves();
        // Runs the events waiting on this thread, among them the warning passed over from the
        // writer's thread.
        QCoreApplication::processEvents();
        // The ombrix command's files follow the save all the same.
        QTRY_VERIFY(fs::exists(commandLineRootURL() / ".spaces"));
        QVERIFY(test::readFile(commandLineRootURL() / ".spaces").find("Work") != std::string::npos);
    }

    void onlyCopiesOfThisInstallsSpacesCountAsRunning()
    {
        AppState state;
        const Space work = test::sampleSpace("Work");
        const Space home = test::sampleSpace("Home");
        state.setSpaces({work});
        // Processes that carry a Space id without being a copy of this registry's:
        // another install's copy of the same Space, a Space this registry does not
        // know, and a process that was handed the id alone.
        auto elsewhere = test::copyVariables(work);
        // The same Space id with a root folder outside this install, so the id alone would match.
        elsewhere["OVL_SPACE_ROOT"] = (m_env->root() / "Other/Spaces" / work.folderName).string();
        auto idOnly = test::copyVariables(work);
        idOnly.erase("OVL_SPACE_ROOT");
        test::ChildProcess otherInstall({"sleep", "30"}, elsewhere);
        test::ChildProcess unknown({"sleep", "30"}, test::copyVariables(home));
        test::ChildProcess bare({"sleep", "30"}, idOnly);
        // The monitor's look at the process list that finds the own copy finds these too.
        QTRY_VERIFY_WITH_TIMEOUT(seenBySystem({otherInstall.pid(), unknown.pid(), bare.pid()}), 5000);
        test::ChildProcess own({"sleep", "30"}, test::copyVariables(work));

        // The inner parentheses make the comma expression a single macro argument. Each retry
        // refreshes the monitor first and then asks it, so the answer is never an old one.
        QTRY_VERIFY_WITH_TIMEOUT((state.running().refresh(), state.running().isRunning(work.id)), 5000);
        QCOMPARE(state.running().running().size(), 1u);
        const auto apps = state.running().runningApps(work.id);
        QCOMPARE(apps.size(), 1u);
        QCOMPARE(apps.front().identity.pid, own.pid());

        // Quitting the Space reaches its own copy alone.
        QCoro::waitFor(state.quitSpace(work.id, AppState::kQuitTimeout));
        QTRY_VERIFY(!own.running());
        QVERIFY(otherInstall.running());
        QVERIFY(bare.running());

        // Once the registry holds the Space, its copy counts at once.
        state.setSpaces({work, home});
        // No refresh comes between the assignment and this check, so the monitor must match the
        // processes it has already found against the new list. The child started as unknown is the
        // one that now counts.
        QVERIFY(state.running().isRunning(home.id));
        QCOMPARE(state.running().running().size(), 1u);
    }

    void memoryIsWatchedOnlyWhileShownAndCopiesRun()
    {
        AppState state;
        Space work = test::sampleSpace("Work"); // never built: no bundle path
        Space home = test::sampleSpace("Home");
        state.setSpaces({work, home});
        state.setMainWindowVisible(true);
        // Copies of other tests may run on this machine at the same time.
        QCOMPARE(state.running().isWatchingMemory(), !state.running().running().empty());

        test::ChildProcess copy({"sleep", "30"}, test::copyVariables(work));
        QTRY_VERIFY_WITH_TIMEOUT((state.running().refresh(), state.running().isRunning(work.id)), 5000);
        // Called directly so that the check below does not depend on when the monitor's own news
        // arrives.
        state.syncRunningMonitor();
        QVERIFY2(state.running().isWatchingMemory(), "a view shows memory and a copy runs");

        // The main window and the menu-bar panel are told apart: closing one keeps
        // memory watched while the other still shows it.
        state.setMenuBarPanelOpen(true);
        state.setMainWindowVisible(false);
        QVERIFY2(state.running().isWatchingMemory(), "the panel is still open");
        state.setMainWindowVisible(true);
        state.setMenuBarPanelOpen(false);
        QVERIFY2(state.running().isWatchingMemory(), "the main window is still visible");
        state.setMainWindowVisible(false);
        // The copy still runs, so it is the lack of any view showing memory that ends the
        // watching.
        QVERIFY(!state.running().isWatchingMemory());

        // What locking every copy would cover: only the running copy with its lock on
        // that has not reported itself locked.
        SpaceLock lock;
        lock.method = SpaceLock::Method::System;
        work.lock = lock;
        home.lock = lock;
        state.setSpaces({work, home});
        // Home has the same lock but no process, so Work alone is left.
        QCOMPARE(state.lockableRunningSpaces().size(), 1u);
        QCOMPARE(state.lockableRunningSpaces().front().id, work.id);
        work.lock->enabled = false;
        state.setSpaces({work, home});
        QVERIFY(state.lockableRunningSpaces().empty());
        work.lock->enabled = true;
        state.setSpaces({work, home});
        state.setLockedSpaces({work.id});
        QVERIFY(state.lockableRunningSpaces().empty());
    }

    void anUnreadableRegistryStartsEmptyAndIsKeptAside()
    {
        const fs::path file = registryFile();
        fs::create_directories(file.parent_path());
        // Well-formed JSON whose name has the wrong type. One bad Space makes the whole registry
        // unreadable.
        m_env->writeFile(fs::relative(file, m_env->root()), "{\"version\": 1, \"spaces\": [{\"name\": 1}]}");
        AppState state;
        QVERIFY(state.spaces().empty());
        QVERIFY2(!fs::exists(file), "moved aside before anything can write over it");
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with("spaces-unreadable-"))
                aside.push_back(entry.path());
        QCOMPARE(aside.size(), 1u);
        QVERIFY(QRegularExpression("^spaces-unreadable-\\d{8}-\\d{6}\\.json$")
                    .match(QString::fromStdString(aside[0].filename().string()))
                    .hasMatch());
        QCOMPARE(test::readFile(aside[0]), std::string("{\"version\": 1, \"spaces\": [{\"name\": 1}]}"));
        state.setSpaces({test::sampleSpace("New")});
        state.save();
        state.flushSaves();
        QCOMPARE(AppState().spaces().size(), 1u);
    }

    // Started after an earlier version: its copies move out of ~/Applications at start,
    // and the registry names where they went, also when an earlier start moved the
    // copies but was cut off before it saved the registry.
    void copiesOfAnEarlierVersionMoveAtStartAndTheRegistryFollows()
    {
        // Removed before the copies are built and the registry path is asked for, so that these
        // and the state below work out their folders from the same settings.
        m_env->setVariable("OVL_ROOT", std::nullopt);
        Space work = test::builtSpace(*m_env, "Work");
        Space home = test::builtSpace(*m_env, "Home", 1);
        const fs::path earlier = m_env->home() / "Applications/Ombrivel";
        fs::create_directories(earlier);
        std::map<Uuid, fs::path> movedTo;
        // Goes through pointers because the Spaces themselves are changed: the present path is
        // kept as the expected destination, then the record is pointed at the same file name in
        // the earlier folder.
        for (Space* space : {&work, &home}) {
            const fs::path now = space->build->bundlePath;
            movedTo[space->id] = now;
            space->build->bundlePath = (earlier / now.filename()).string();
        }
        // Work is still where the earlier version put it; Home moved already.
        fs::rename(movedTo[work.id], work.build->bundlePath);
        // Gives Work a desktop entry naming the old place, so the check below shows that the entry
        // is rewritten and not just the registry.
        platform::registerApplication(work.build->bundlePath);
        // Both records name the earlier folder although Home's copy is no longer there, which is
        // the state a start leaves when it is cut off between moving and saving.
        m_env->writeFile(fs::relative(registryFile(), m_env->root()),
                         encodeRegistry(Registry{1, {work, home}, {}, std::nullopt}));

        AppState state;
        for (const Space& space : state.spaces()) {
            QCOMPARE(fs::path(space.build->bundlePath), movedTo[space.id]);
            QCOMPARE(platform::registeredBundlePath(platform::desktopEntryFileFor(space.copyBundleID())),
                     std::optional<fs::path>(movedTo[space.id]));
        }
        // Without this an empty list would pass the loop above with nothing checked.
        QCOMPARE(state.spaces().size(), 2u);
        QVERIFY(!fs::exists(m_env->home() / "Applications"));
        state.flushSaves();
        // The test never calls save(), so the new paths can only be on disk if the start saved
        // them itself.
        const std::vector<Space> saved = AppState().spaces();
        QCOMPARE(fs::path(saved.at(0).build->bundlePath), movedTo[saved.at(0).id]);
    }
};

// Runs on a QCoreApplication, which supplies the event loop for timers and queued signals without
// needing a display.
QTEST_GUILESS_MAIN(AppStateTest)
#include "AppStateTest.moc"
