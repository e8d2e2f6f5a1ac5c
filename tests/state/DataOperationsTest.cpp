/*
 * Exercises the commands that duplicate, back up, restore, copy out and bring settings into a
 * Space, running them against real files in a temporary environment. A test fills an AppState
 * through setSpaces, runs a command from dataCommands() to its end with QCoro::waitFor, then
 * checks the Space list, the alert and the files on disk. Failures are expected to surface as an
 * alert on the state, with the Space list unchanged. What gets shown to the user is caught by a
 * fake file manager on the session bus, which outlives the single tests while the environment does
 * not.
 */
#include "FakeFileManager.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "builder/SettingsCarryOver.h"
#include "data/BackupManager.h"
#include "model/SpaceColor.h"
#include "state/AppState.h"
#include "state/DataCommands.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QStringList>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// Percent-encodes the whole path, because the expected strings are compared literally: the space
// and the middle dot in "Slack · Work Data" become %20 and %C2%B7.
QString uriOf(const fs::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
}

} // namespace

class DataOperationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    test::FakeFileManager m_fileManager;

private slots:
    // If registering fails, QtTest runs none of the tests.
    void initTestCase() { QVERIFY(m_fileManager.registerOnSessionBus()); }
    void init()
    {
        // Spaces are saved to disk, so a test that reused the environment would find those of the
        // one before it.
        m_env = std::make_unique<test::TestEnvironment>();
        // The fake is shared by the whole class, and the tests compare its full list, so leftovers
        // would break them.
        m_fileManager.shown.clear();
    }
    void cleanup() { m_env.reset(); }

    void duplicateCopiesTheDataUnderAFreeNameColourAndHotKey()
    {
        // The original app, so the duplicate can be built.
        test::FixtureBundle app;
        app.bundleName = "Slack";
        app.bundleID = "com.example.slack";
        app.write(m_env->home() / "Applications");
        Space work = test::builtSpace(*m_env, "Work", 3);
        work.colorHex = "3b8fd9"; // Blue, whatever the case it was stored in
        work.options.bringOverSettings = true;
        work.launchAtLogin = true;
        work.lock = SpaceLock{};
        // Differs from "Work copy" only in case, so that name must count as taken and the
        // duplicate moves on to "Work copy 2".
        Space taken = test::sampleSpace("work COPY", "Slack", 1); // same app: counts
        taken.colorHex = "E5484D";
        Space otherApp = test::sampleSpace("Work copy 2", "Discord", 7); // other app: does not
        AppState state;
        state.setSpaces({work, taken, otherApp});
        QSignalSpy revealed(&state, &AppState::revealSpaceRequested);

        QCoro::waitFor(state.dataCommands().duplicateSpace(work.id));

        QCOMPARE(state.spaces().size(), std::size_t(4));
        const Space copy = state.spaces().back();
        QCOMPARE(copy.name, std::string("Work copy 2"));
        QCOMPARE(copy.colorHex, SpaceColor::presets()[2].hex);
        // The order runs across apps: the Spaces above were given 3, 1 and 7, so the copy gets 7 +
        // 1 = 8.
        QCOMPARE(copy.sortIndex, std::int64_t(8));
        QCOMPARE(copy.hotKey, std::optional<KeyCombo>(KeyCombo{18, 0x900, "1"}));
        // Bringing over settings and launching at login were switched on for the original and must
        // not carry over, while the lock must.
        QVERIFY(!copy.options.bringOverSettings);
        QVERIFY(!copy.launchAtLogin);
        QCOMPARE(copy.lock, work.lock);
        QVERIFY2(copy.build && fs::is_directory(copy.build->bundlePath), "the duplicate is built");
        QVERIFY(copy.shortID() != work.shortID());
        QCOMPARE(copy.source.bundleID, work.source.bundleID); // the build found the app where it is now
        QCOMPARE(test::readFile(spaceFolderURL(copy) / "Data/Default/Cookies"), std::string(5000, 'c'));
        QCOMPARE(test::readFile(BackupManager::commandLineFolderURL(copy) / "gh/hosts.yml"),
                 std::string("token: secret\n"));
        QCOMPARE(revealed.count(), 1);
        // A second AppState has only the disk to read from, so finding four Spaces there proves
        // the save.
        QCOMPARE(AppState().spaces().size(), std::size_t(4)); // saved
        QVERIFY(!state.alert());
    }

    void aFailedDataCopyAddsNothingAndAlerts()
    {
        const Space work = test::sampleSpace("Work");
        // A regular file in the folder's place makes creating anything beneath it fail, even for
        // root, whom file permissions would not stop.
        m_env->writeFile(supportRootURL() / "Spaces", "a file where the Spaces folder belongs");
        AppState state;
        state.setSpaces({work});
        QCoro::waitFor(state.dataCommands().duplicateSpace(work.id));
        QCOMPARE(state.spaces(), std::vector<Space>{work});
        QVERIFY(state.alert());
        QCOMPARE(state.alert()->title, std::string("Couldn\u2019t duplicate Slack \u00b7 Work"));
        QVERIFY(!state.alert()->message.empty());

        // Operations on an id no Space has do nothing and alert nothing.
        state.setAlert(std::nullopt);
        const Uuid gone = Uuid::random();
        QCoro::waitFor(state.dataCommands().duplicateSpace(gone));
        QCoro::waitFor(state.dataCommands().backUpSpace(gone, m_env->root() / "x.zip"));
        QCoro::waitFor(state.dataCommands().copyDataOut(gone, m_env->root()));
        // An unknown id gives no report at all, unlike a known Space with nothing to bring, which
        // gives a report of zero.
        QVERIFY(!QCoro::waitFor(state.dataCommands().bringOverSettings(gone)));
        QVERIFY(!state.alert());
    }

    void backUpAndRestoreMakeANewSpaceWithTheData()
    {
        test::FixtureBundle app;
        app.bundleName = "Slack";
        app.bundleID = "com.example.slack";
        app.write(m_env->home() / "Applications");
        Space work = test::builtSpace(*m_env, "Work");
        // Takes the "1" key, so the restored Space has to get the next one, "2".
        work.hotKey = KeyCombo{18, 0x900, "1"};
        // Set only so that the check below can show that a restore drops extra arguments.
        work.options.extraArguments = {"--remote-debugging-port=9222"};
        AppState state;
        state.setSpaces({work});

        const fs::path archive = m_env->root() / "Work.ombrivel-backup";
        QCoro::waitFor(state.dataCommands().backUpSpace(work.id, archive));
        QVERIFY(!state.alert());
        QVERIFY(fs::is_regular_file(archive));
        // The request arrives over the bus, so it may land after the command has finished; hence
        // the retrying compare.
        QTRY_COMPARE(m_fileManager.shown, QStringList{uriOf(archive)});

        QSignalSpy revealed(&state, &AppState::revealSpaceRequested);
        QCoro::waitFor(state.dataCommands().restoreBackup(archive));
        QVERIFY(!state.alert());
        QCOMPARE(state.spaces().size(), std::size_t(2));
        const Space restored = state.spaces().back();
        QCOMPARE(restored.name, std::string("Work 2"));
        QVERIFY(restored.shortID() != work.shortID());
        QCOMPARE(restored.hotKey, std::optional<KeyCombo>(KeyCombo{19, 0x900, "2"}));
        QVERIFY(!restored.options.bringOverSettings);
        QVERIFY(restored.options.extraArguments.empty());
        QCOMPARE(test::readFile(spaceFolderURL(restored) / "Data/Default/Cookies"), std::string(5000, 'c'));
        QCOMPARE(revealed.count(), 1);

        // The successful restore left no alert, so the one checked next can only come from this
        // file.
        m_env->writeFile(m_env->root() / "junk.zip", "not an archive");
        QCoro::waitFor(state.dataCommands().restoreBackup(m_env->root() / "junk.zip"));
        QVERIFY(state.alert());
        QCOMPARE(state.alert()->title, std::string("Couldn\u2019t restore that backup"));
        QCOMPARE(state.spaces().size(), std::size_t(2));
    }

    void copyDataOutMakesAFolderAndRevealsIt()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        AppState state;
        state.setSpaces({work});
        const fs::path chosen = m_env->makeFolder("chosen");
        QCoro::waitFor(state.dataCommands().copyDataOut(work.id, chosen));
        // The chosen folder is the parent: the data goes into a new folder inside it, named after
        // the app and the Space.
        const fs::path made = chosen / "Slack \u00b7 Work Data";
        QCOMPARE(test::readFile(made / "App Data/Data/Default/Cookies"), std::string(5000, 'c'));
        QTRY_COMPARE(m_fileManager.shown, QStringList{uriOf(made)});

        // Passes a file where a folder is needed, so the copy has nowhere to go.
        QCoro::waitFor(state.dataCommands().copyDataOut(work.id, m_env->writeFile("a-file", "not a folder")));
        QVERIFY(state.alert());
        QCOMPARE(state.alert()->title, std::string("Couldn\u2019t copy the data of Slack \u00b7 Work"));
    }

    void bringingOverNothingStillRemeasures()
    {
        const Space work = test::builtSpace(*m_env, "Work"); // an app without settings to bring
        AppState state;
        state.setSpaces({work});
        // Attached after setSpaces, so that only saves from bringing over settings are counted.
        QSignalSpy saved(&state, &AppState::saved);
        const auto report = QCoro::waitFor(state.dataCommands().bringOverSettings(work.id));
        QVERIFY(report);
        QCOMPARE(report->found, 0);
        QVERIFY(report->added.empty());
        // The measurement may finish after the command returns. Waiting for it first means the
        // count below also covers a save made while measuring.
        QTRY_VERIFY(state.storage().contains(work.id));
        QCOMPARE(saved.count(), 0);
    }
};

QTEST_MAIN(DataOperationsTest)
#include "DataOperationsTest.moc"
