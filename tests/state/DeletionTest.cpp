/*
 * Deletes Spaces, one at a time or all together, through SpaceCommands and then checks both the
 * state in memory and the files on disk. Each test hands its Spaces to an AppState with setSpaces,
 * waits for the deletion with QCoro::waitFor and only then asserts. The checks run in two
 * directions: what belonged to the removed Space is gone, and what lies beside it, such as a
 * second Space or the user's own files, is still there. A second AppState made afterwards reads
 * the registry back, which shows what really reached the disk.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SlowDisk.h"
#include "SpaceFixture.h"

#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "platform/AppRegistration.h"
#include "platform/Autostart.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopRegistration.h"
#include "platform/FileManagerActions.h"
#include "services/HotKeyCenter.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace ovl;
namespace fs = std::filesystem;

using test::isPresent;

class DeletionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // Qt Test calls init before and cleanup after each test function, so no test finds files
    // another one left.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void deletingLeavesNothingOfTheSpaceBehind()
    {
        Space work = test::builtSpace(*m_env, "Work", 0);
        work.hotKey = KeyCombo{18, 0x900, "1"};
        const Space home = test::builtSpace(*m_env, "Home", 1);
        // The path is taken, and the entry seen to exist, before the deletion; otherwise its
        // absence afterwards would prove nothing.
        const fs::path entry = platform::desktopEntryFileFor(work.copyBundleID());
        QVERIFY(isPresent(entry));

        AppState state;
        state.setSpaces({work, home});
        SpaceSet a = test::sampleSet("A");
        // The two sets hold the same ids in opposite order, so the deleted id is taken once from
        // the end and once from the front. Both must come out as {home}.
        a.spaceIDs = {home.id, work.id};
        SpaceSet b = test::sampleSet("B");
        b.spaceIDs = {work.id, home.id};
        state.setSets({a, b});
        // The focus mutes both Spaces. Deleting one must shorten mutedIDs to {home} and leave the
        // focus itself in place.
        state.setSetFocus(
            SetFocus{a.id, SetFocus::Source::Manual, test::dateAt(1700000000), {work.id, home.id}});
        state.setStorage({{work.id, StorageReport{{}, 4096, {}}}, {home.id, StorageReport{{}, 8192, {}}}});

        QCoro::waitFor(state.spaceCommands().deleteSpace(work.id));

        QCOMPARE(state.spaces(), std::vector<Space>{home});
        QCOMPARE(state.sets()[0].spaceIDs, std::vector<Uuid>{home.id});
        QCOMPARE(state.sets()[1].spaceIDs, std::vector<Uuid>{home.id});
        QCOMPARE(state.setFocus()->mutedIDs, std::vector<Uuid>{home.id});
        QVERIFY(!state.storage().contains(work.id));
        // A fresh AppState knows only what is on disk, so this shows the deletion was already
        // saved when the task finished, with no call to save() here.
        QCOMPARE(AppState().spaces(), std::vector<Space>{home});
        for (const fs::path& gone : {fs::path(work.build->bundlePath), spaceFolderURL(work),
                                     BackupManager::commandLineFolderURL(work), entry})
            QVERIFY2(!isPresent(gone), gone.c_str());
        QVERIFY(isPresent(home.build->bundlePath));
        QVERIFY(isPresent(spaceFolderURL(home) / "Data"));

        // A hot key is listed under its Space's id either as registered or as failed, depending on
        // the session the test runs in. Both lists are checked so that the test holds either way.
        for (const auto& [id, registration] : HotKeyCenter::shared().registrations())
            QVERIFY(registration.name != work.id.toString());
        QVERIFY(!HotKeyCenter::shared().failures().contains(work.id.toString()));

        // An unknown id (the Space just deleted) does nothing.
        QSignalSpy saved(&state, &AppState::saved);
        // The spy was made after the first deletion, so it counts only what this call saves. Zero
        // means an unknown id does not even rewrite the registry.
        QCoro::waitFor(state.spaceCommands().deleteSpace(work.id));
        QCOMPARE(saved.count(), 0);
    }

    void deletingTheBorrowerGivesTheLinksBack()
    {
        const Space work = test::builtSpace(*m_env, "Work", 0);
        const Space home = test::builtSpace(*m_env, "Home", 1);
        AppState state;
        state.setSpaces({work, home});
        // The loan is tied to work alone. Deleting home, which has no part in it, must leave it
        // standing; deleting work must end it, so that route() is empty.
        state.links().lend(work, {"slackdemo"}, 5);
        QVERIFY(state.links().isLending(work.id));

        QCoro::waitFor(state.spaceCommands().deleteSpace(home.id));
        QVERIFY(state.links().isLending(work.id));
        QCoro::waitFor(state.spaceCommands().deleteSpace(work.id));
        QVERIFY(!state.links().route());
    }

    void deletionRemovesOnlyWhatLiesWhereOmbrivelPutsIt()
    {
        // A registry edited by hand or left from another root names paths elsewhere.
        const fs::path victim = m_env->makeFolder("victim");
        // These two are neighbours inside Ombrivel's own roots. They would be lost if a folder
        // name or slug were resolved to the root that holds them.
        const fs::path otherSpace = m_env->makeFolder(supportRootURL() / "Spaces" / "Slack-Other");
        const fs::path otherSlug = m_env->makeFolder(commandLineRootURL() / "other");
        m_env->writeFile("victim/keep", "mine");
        const fs::path otherApp = test::FixtureBundle{}.write(m_env->makeFolder("elsewhere"));
        // The random OVLSpaceID matches no Space of this test, so the bundle's place in the
        // applications folder must not be enough to get it deleted.
        const fs::path foreignCopy = [&] {
            test::FixtureBundle app; // in the applications folder, but another Space's copy
            app.bundleName = "Slack \u00b7 Stolen";
            app.extraKeys["OVLSpaceID"] = platform::PropertyValue(Uuid::random().toString());
            return app.write(applicationsFolderURL());
        }();

        struct Case {
            std::string bundlePath;
            std::string folderName;
            std::string cliSlug;
        };
        // The first case climbs out of the roots. The second stays close: ".." below Spaces is the
        // support root, and "." below the command-line root is that root itself. The third begins
        // with a believable folder name before climbing, and its empty slug joined to the root
        // would again name the whole root.
        const Case cases[] = {
            {otherApp.string(), "../../../victim", "../../victim"},
            {foreignCopy.string(), "..", "."},
            {(applicationsFolderURL() / ".." / ".." / "victim").string(), "Slack-Work/../../../../victim",
             ""},
        };
        for (const Case& c : cases) {
            Space space = test::sampleSpace("Stolen");
            space.build = BuildInfo{c.bundlePath, "", "", test::dateAt(0), 6};
            space.folderName = c.folderName;
            space.cliSlug = c.cliSlug;
            AppState state;
            state.setSpaces({space});
            QCoro::waitFor(state.spaceCommands().deleteSpace(space.id));
            // The Space must leave the list even though its paths are not followed; a bad path may
            // not make it impossible to delete.
            QVERIFY(state.spaces().empty());
            QCOMPARE(test::readFile(victim / "keep"), std::string("mine"));
            QVERIFY(isPresent(otherApp / "Contents" / "Info.plist"));
            QVERIFY(isPresent(foreignCopy / "Contents" / "Info.plist"));
            QVERIFY(isPresent(otherSpace));
            QVERIFY(isPresent(otherSlug));
        }
    }

    void aCopyThatIgnoresTheQuitIsForceQuitAfterSixSeconds()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        AppState state;
        state.setSpaces({work});
        // The shell ignores SIGTERM, and so does each sleep it starts, because an ignored signal
        // stays ignored across exec. Only SIGKILL ends the loop. The copy's variables are what tie
        // this process to the Space.
        test::ChildProcess copy({"/bin/sh", "-c", "trap '' TERM; while :; do sleep 0.1; done"},
                                test::copyVariables(work));
        // The copy must be seen running first, or the deletion would find nothing to quit and
        // return well before the six seconds.
        QTRY_VERIFY_WITH_TIMEOUT(state.running().isRunning(work.id), 5000);

        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(state.spaceCommands().deleteSpace(work.id));
        // Only the lower bound is checked: a forced quit before 6000 ms would cut short the time a
        // copy has to close, while a slow machine may take longer.
        QVERIFY2(clock.elapsed() >= 6000, std::to_string(clock.elapsed()).c_str());
        QVERIFY(copy.wait(std::chrono::seconds(2)).has_value());
        QVERIFY(state.spaces().empty());
        QVERIFY(!isPresent(work.build->bundlePath));
    }

    void removingEverythingRemovesOmbrivelsFilesAndNothingElse()
    {
        using Status = platform::Autostart::Status;
        Space work = test::builtSpace(*m_env, "Work");
        work.launchAtLogin = true;
        // The user's own things beside Ombrivel's under the roots are not Ombrivel's.
        const fs::path ownApp = m_env->writeFile(applicationsFolderURL() / "Mine.app" / "file", "mine");
        const fs::path leftover = [] { // a copy of a Space no registry names any more
            test::FixtureBundle copy;
            copy.bundleName = "Slack \u00b7 Old";
            copy.extraKeys["OVLSpaceID"] = platform::PropertyValue(Uuid::random().toString());
            return copy.write(applicationsFolderURL());
        }();
        {
            // The state lives only inside this block, so its destructor has run before the paths
            // below are checked.
            AppState state;
            // The registry's last save is still on its way while the files go: it must
            // not bring the registry back.
            state.setRegistryWriter(
                std::make_unique<RegistryWriter>(test::slowDisk(std::chrono::milliseconds(300))));
            // The slow writer is already in place here, so the saves that follow take at least 300
            // ms each and can overlap the removal.
            state.setSpaces({work});
            state.setSets({test::sampleSet("Day")});
            // The default is true, so false here makes the return to defaults visible, both in
            // this state and in the next one.
            state.prefs().setSpaceShortcutsEnabled(false);
            state.save();
            // /proc/self/exe links to the running test program, which is the one the autostart
            // entry has to name. Seeing it enabled here gives its absence below a meaning.
            QCOMPARE(platform::Autostart::status(fs::read_symlink("/proc/self/exe")), Status::Enabled);
            CommandLineTool::refresh(state.spaces());
            CommandLineTool::install();
            QVERIFY(CommandLineTool::isInstalled());
            platform::FileManagerActions::install("/usr/bin/ombrivel");
            // What the run command set up for this user: the entry, the bus file, the
            // file type and the ombrivel:// default, beside another handler's line.
            namespace registration = platform::DesktopRegistration;
            for (const fs::path& file :
                 {registration::kEntry, registration::kBusService, registration::kUserMimePackage})
                m_env->writeFile(m_env->dataHome() / file, "[Desktop Entry]\n");
            platform::DefaultHandlers::setHandlerForScheme("ombrivel", registration::kEntryID);
            m_env->writeFile(m_env->systemDataFolder() / "applications/mail.desktop",
                             "[Desktop Entry]\nType=Application\nName=Mail\nExec=true\n");
            platform::DefaultHandlers::setHandlerForScheme("mailto", "mail.desktop");

            QCoro::waitFor(state.spaceCommands().removeEverything());
            QVERIFY(state.spaces().empty());
            QVERIFY(state.sets().empty());
            QVERIFY(!state.setFocus());
            QVERIFY(HotKeyCenter::shared().registrations().empty());
            // The program runs on with the defaults, not with what was removed.
            QVERIFY(state.prefs().spaceShortcutsEnabled());
        }
        // The applications folder is not in this list: it still holds the user's Mine.app and has
        // to stay for now.
        for (const fs::path& gone :
             {fs::path(work.build->bundlePath), leftover, supportRootURL(), commandLineRootURL(),
              CommandLineTool::linkURL(), platform::desktopEntryFileFor(work.copyBundleID()),
              platform::Autostart::entryFile()})
            QVERIFY2(!isPresent(gone), gone.c_str());
        for (const auto& file : platform::FileManagerActions::files("/usr/bin/ombrivel"))
            QVERIFY2(!isPresent(file.path), file.path.c_str());
        for (const fs::path& file :
             {platform::DesktopRegistration::kEntry, platform::DesktopRegistration::kBusService,
              platform::DesktopRegistration::kUserMimePackage})
            QVERIFY2(!isPresent(m_env->dataHome() / file), file.c_str());
        // The list of defaults is shared with other programs, so the file is edited rather than
        // deleted: the ombrivel line goes and the mailto line stays.
        const std::string lists = test::readFile(platform::DefaultHandlers::userListFile());
        QVERIFY2(lists.find("ombrivel") == std::string::npos, lists.c_str());
        QCOMPARE(platform::DefaultHandlers::handlerForScheme("mailto"),
                 std::optional<std::string>("mail.desktop"));
        QCOMPARE(test::readFile(ownApp), std::string("mine"));

        // Had the delayed save landed after the removal, this state would load Work again.
        AppState next;
        QVERIFY(next.spaces().empty());
        QVERIFY(next.prefs().spaceShortcutsEnabled()); // back at its default

        // With nothing left, the roots themselves go.
        fs::remove_all(ownApp.parent_path());
        // Mine.app was the last thing in the applications folder, so this second run, with no
        // Spaces at all, may remove the folder too.
        QCoro::waitFor(next.spaceCommands().removeEverything());
        QVERIFY(!isPresent(applicationsFolderURL()));
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(DeletionTest)
#include "DeletionTest.moc"
