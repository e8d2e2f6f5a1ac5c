#include "FakeFileManager.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"
#include "tests/state/SpaceFixture.h"

#include "state/AppState.h"
#include "ui/actions/DataActions.h"

#include <QApplication>
#include <QStandardPaths>

#include <memory>
#include <sys/stat.h>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// Percent-encodes the path to match the form the file manager receives: a name such as "Slack ·
// Work" becomes "Slack%20%C2%B7%20Work".
QString uriOf(const fs::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
}

// Permission bits alone, with the file type masked off. lstat does not follow links, so a link
// reports its own mode, and a path that cannot be read gives 0, which matches none of the modes
// expected below.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// With `on` false the Space still has a lock, but a disabled one, which is a different state from
// having no lock at all.
Space locked(Space space, bool on = true)
{
    space.lock = SpaceLock{};
    space.lock->enabled = on;
    return space;
}

} // namespace

// QtTest runs every case on this one object, so members outlive a case unless setUpCase() resets
// them.
class DataActionsTest : public test::StateTestCase {
    Q_OBJECT

    test::FakeFileManager m_fileManager;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    std::unique_ptr<test::ScriptedUnlocker> m_unlocker;
    // How often an action asked for the main window, counted by the showMain callback in
    // context().
    int m_mainShown = 0;

    // Call it anew for each action, after setUpCase(), since it dereferences the state and dialogs
    // of the current case. Without an unlocker it stands for an app with no lock sheet installed.
    ActionContext context(Unlocker* unlocker = nullptr)
    {
        ActionContext context{*m_state, *m_dialogs, unlocker};
        context.showMain = [this] { ++m_mainShown; };
        return context;
    }

protected:
    void setUpCase() override
    {
        // The fake stays registered on the bus for the whole run, so URIs from the previous case
        // have to be dropped here.
        m_fileManager.shown.clear();
        m_dialogs = std::make_unique<test::ScriptedDialogs>();
        m_unlocker = std::make_unique<test::ScriptedUnlocker>();
        m_mainShown = 0;
    }

private slots:
    // Runs once, before the first init(), so neither the state nor the dialogs exist yet.
    void initTestCase() { QVERIFY(m_fileManager.registerOnSessionBus()); }

    void panelsNameTheSpaceAndAskForTheRightKindOfItem()
    {
        const FilePanel restore = restorePanel();
        QCOMPARE(restore.kind, FilePanel::Kind::openFile);
        QCOMPARE(restore.title, QStringLiteral("Restore a Space"));
        QCOMPARE(restore.message,
                 QStringLiteral("Choose a .ombrix backup. It comes back as a new Space, with its logins."));
        QVERIFY(restore.nameFilter.endsWith(QStringLiteral("(*.ombrix)")));

        const Space work = test::sampleSpace("Work", "Claude");
        const FilePanel backUp = backUpPanel(work);
        QCOMPARE(backUp.kind, FilePanel::Kind::save);
        QCOMPARE(backUp.title, QStringLiteral("Back Up Claude \u00b7 Work"));
        QCOMPARE(backUp.message,
                 QStringLiteral(
                     "The backup holds this Space\u2019s logins and settings. Keep it somewhere safe."));
        QCOMPARE(backUp.proposedName, QStringLiteral("Claude \u00b7 Work.ombrix"));
        QCOMPARE(backUp.nameFilter, restore.nameFilter);
        QVERIFY(backUp.canCreateFolders);
        // Characters that cannot stay in a file name are replaced one by one: "A/B:C" is proposed
        // as "A-B-C", while the title's middle dot is kept.
        QCOMPARE(backUpPanel(test::sampleSpace("A/B:C", "Claude")).proposedName,
                 QStringLiteral("Claude \u00b7 A-B-C.ombrix"));

        const FilePanel copy = copyDataPanel(work);
        QCOMPARE(copy.kind, FilePanel::Kind::openFolder);
        QCOMPARE(copy.title, QStringLiteral("Copy the Data of Claude \u00b7 Work"));
        QCOMPARE(copy.message,
                 QStringLiteral("Its logins, cookies, settings and command-line logins are copied "
                                "into a new folder here, as plain files. Keep it somewhere private."));
        QCOMPARE(copy.prompt, QStringLiteral("Copy Here"));
        QVERIFY(copy.canCreateFolders);
        QCOMPARE(copy.directory,
                 fs::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()));
        // The Documents folder has to follow the test's HOME; otherwise the panel would start in
        // the real user's folder.
        QVERIFY(copy.directory->string().starts_with(m_env->home().string()));
    }

    void restoringShowsTheWindowThenRestoresTheChosenFile()
    {
        // No path plays a cancelled panel: the panel is recorded, but the window must not come up
        // for a restore that will not happen.
        m_dialogs->willChoose(std::nullopt);
        QCoro::waitFor(restoreBackupAction(context()));
        QCOMPARE(m_dialogs->panels, std::vector<FilePanel>{restorePanel()});
        QCOMPARE(m_mainShown, 0);

        // Not a backup: the restore itself says so, after the window was shown.
        m_dialogs->willChoose(m_env->writeFile("junk.ombrix", "not a zip"));
        QCoro::waitFor(restoreBackupAction(context()));
        QCOMPARE(m_mainShown, 1);
        QTRY_VERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t restore that backup"));
        QVERIFY(m_state->spaces().empty());
    }

    void backingUpWritesTheChosenFileAndShowsIt()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        m_state->setSpaces({work});
        m_dialogs->willChoose(std::nullopt);
        // With no lock to pass, the action reaches its panel before it returns, so the next check
        // needs no waiting.
        backUpAction(context(), work);
        QCOMPARE(m_dialogs->panels, std::vector<FilePanel>{backUpPanel(work)});

        const fs::path archive = m_env->makeFolder("Saved") / "Mine.ombrix";
        m_dialogs->willChoose(archive);
        backUpAction(context(), work);
        // The URI arrives over the bus, so this waits for it; the archive must already be complete
        // by the time it is shown.
        QTRY_COMPARE(m_fileManager.shown, QStringList{uriOf(archive)});
        QVERIFY(fs::is_regular_file(archive));
        QVERIFY(!m_state->alert());
    }

    void copyingDataOutMakesAPrivateFolderAndWritesThroughNoLink()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        // The built Space brings this file. Its mode and that of Shared are set explicitly and
        // differ, so the checks below prove that modes are carried over, whatever the umask is.
        const fs::path cookies = spaceFolderURL(work) / "Data" / "Default" / "Cookies";
        ::chmod(cookies.c_str(), 0600);
        // Joining an absolute path to the root yields that absolute path, so writeFile() can write
        // straight into the Space's folder.
        const fs::path shared = m_env->writeFile(spaceFolderURL(work) / "Data" / "Shared", "s");
        ::chmod(shared.c_str(), 0644);
        m_state->setSpaces({work});
        const fs::path chosen = m_env->makeFolder("chosen");
        // Someone left a link where the copy would go, pointing at a folder of theirs.
        const fs::path elsewhere = m_env->makeFolder("elsewhere");
        fs::create_directory_symlink(elsewhere, chosen / "Slack \u00b7 Work Data");

        m_dialogs->willChoose(chosen);
        copyDataAction(context(), work);
        // The link already holds the plain name, so the copy must take the next free one, ending
        // in " 2", rather than follow or replace the link.
        const fs::path made = chosen / "Slack \u00b7 Work Data 2";
        QTRY_COMPARE(m_fileManager.shown, QStringList{uriOf(made)});
        QCOMPARE(m_dialogs->panels, std::vector<FilePanel>{copyDataPanel(work)});
        // The outer folder is closed to other users, which is what keeps Shared private although
        // it retains mode 0644 inside.
        QCOMPARE(modeOf(made), 0700u);
        QCOMPARE(test::readFile(made / "App Data/Data/Default/Cookies"), std::string(5000, 'c'));
        QCOMPARE(modeOf(made / "App Data/Data/Default/Cookies"), 0600u);
        QCOMPARE(modeOf(made / "App Data/Data/Shared"), 0644u);
        QCOMPARE(test::readFile(made / "Command-line Logins/gh/hosts.yml"), std::string("token: secret\n"));
        // An empty target shows that nothing went through the link, and the next check that the
        // link itself was left alone.
        QVERIFY(fs::is_empty(elsewhere));
        QVERIFY(fs::is_symlink(chosen / "Slack \u00b7 Work Data"));
    }

    void theDataFolderIsMadeWhenMissingAndNeverOutsideTheSpacesFolder()
    {
        Space work = test::sampleSpace("Work", "Claude");
        const fs::path folder = spaceFolderURL(work);
        // Only the record exists so far, so a folder found after the action was made by it.
        QVERIFY(!fs::exists(folder));
        showDataFolderAction(context(), work);
        QVERIFY(fs::is_directory(folder));
        QCOMPARE(modeOf(folder), 0700u);
        QTRY_COMPARE(m_fileManager.shown, QStringList{uriOf(folder)});

        // A folder name from a registry edited by hand.
        m_fileManager.shown.clear();
        // Joined to the spaces folder, this name would lead to its parent, and the next one
        // further up; both must be refused without showing anything.
        work.folderName = "..";
        showDataFolderAction(context(), work);
        work.folderName = "../../escaped";
        showDataFolderAction(context(), work);
        QVERIFY(!fs::exists(supportRootURL().parent_path().parent_path() / "escaped"));
        QCoreApplication::processEvents();
        QVERIFY(m_fileManager.shown.isEmpty());
    }

    void theCopyIsShownOnlyWhenItExists()
    {
        Space work = test::builtSpace(*m_env, "Work");
        Space neverBuilt = test::sampleSpace("Home");
        showCopyInFinderAction(neverBuilt);
        Space removed = work;
        // Build information is present here but its bundle is not on disk, unlike neverBuilt,
        // which has no build at all.
        removed.build->bundlePath = (m_env->root() / "gone.app").string();
        showCopyInFinderAction(removed);
        // The valid copy comes last and the whole list is compared, so a URI sent by either
        // earlier call would make the check fail.
        showCopyInFinderAction(work);
        QTRY_COMPARE(m_fileManager.shown, QStringList{uriOf(work.build->bundlePath)});
    }

    void lockedSpacesAreActedOnOnlyOnceUnlocked()
    {
        const Space work = locked(test::sampleSpace("Work", "Claude"));
        m_state->setSpaces({work});

        // Refused: nothing else is asked.
        backUpAction(context(m_unlocker.get()), work);
        copyDataAction(context(m_unlocker.get()), work);
        showDataFolderAction(context(m_unlocker.get()), work);
        duplicateAction(context(m_unlocker.get()), work);
        // One question for each of the four actions; the refusals must then leave no panel, no
        // folder and no second Space.
        QTRY_COMPARE(m_unlocker->asked.size(), std::size_t(4));
        std::vector<std::string> reasons;
        for (const auto& [space, reason] : m_unlocker->asked)
            reasons.push_back(reason);
        QCOMPARE(reasons, (std::vector<std::string>{"back up Claude \u00b7 Work",
                                                    "copy the data of Claude \u00b7 Work",
                                                    "show the data folder of Claude \u00b7 Work",
                                                    "duplicate Claude \u00b7 Work with its logins"}));
        QCoreApplication::processEvents();
        QVERIFY(m_dialogs->panels.empty());
        QVERIFY(!fs::exists(spaceFolderURL(work)));
        QCOMPARE(m_state->spaces().size(), std::size_t(1));

        // Unlocked: the panel follows.
        m_unlocker->unlocks = true;
        backUpAction(context(m_unlocker.get()), work);
        QTRY_COMPARE(m_dialogs->panels, std::vector<FilePanel>{backUpPanel(work)});

        // With no lock sheet installed, a locked Space stays untouched.
        showDataFolderAction(context(), work);
        backUpAction(context(), work);
        QCoreApplication::processEvents();
        // Still the one panel from the unlocked backup above; the call without an unlocker must
        // not add another.
        QCOMPARE(m_dialogs->panels.size(), std::size_t(1));
        QVERIFY(!fs::exists(spaceFolderURL(work)));
    }

    void theGateJudgesTheLockAsStoredNow()
    {
        Space work = locked(test::sampleSpace("Work", "Claude"));
        m_state->setSpaces({work});
        m_unlocker->unlocks = true;

        // A view drawn before the lock was switched on still asks, and the lock sheet
        // gets the stored lock to check against.
        Space snapshot = work;
        snapshot.lock.reset();
        backUpAction(context(m_unlocker.get()), snapshot);
        QTRY_COMPARE(m_unlocker->asked.size(), std::size_t(1));
        // The stored Space, lock included, is handed over, not the snapshot whose lock was reset.
        QCOMPARE(m_unlocker->asked[0].first, work);

        // Switched off since the view was drawn: nothing is asked.
        m_unlocker->asked.clear();
        m_dialogs->panels.clear();
        // Now the roles are swapped: the registry holds a disabled lock while `work`, as the view
        // has it, is still locked.
        m_state->setSpaces({locked(work, false)});
        backUpAction(context(m_unlocker.get()), work);
        QTRY_COMPARE(m_dialogs->panels.size(), std::size_t(1));
        QVERIFY(m_unlocker->asked.empty());

        // A Space gone from the registry is judged by the value the view holds.
        m_state->setSpaces({});
        // With no stored record to consult, the enabled lock in `work` decides, so the question is
        // asked again.
        backUpAction(context(m_unlocker.get()), work);
        QTRY_COMPARE(m_unlocker->asked.size(), std::size_t(1));
    }

    void duplicatingAnUnlockedSpaceStartsAtOnce()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        m_state->setSpaces({work});
        duplicateAction(context(m_unlocker.get()), work);
        // The duplicate is registered some time after the call returns, behind the original, hence
        // index 1 below.
        QTRY_COMPARE(m_state->spaces().size(), std::size_t(2));
        QCOMPARE(m_state->spaces()[1].name, std::string("Work copy"));
        QVERIFY(m_unlocker->asked.empty());
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class for
// its slots to be defined.
QTEST_MAIN(DataActionsTest)
#include "DataActionsTest.moc"
