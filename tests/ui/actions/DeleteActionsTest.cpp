/*
 * Runs deleteAction and removeEverythingAction end to end against a fixture home folder. Each case
 * fills AppState with Spaces, queues answers in the scripted dialogs, waits for the coroutine, and
 * then checks the alerts recorded, the state left and the files on disk. The context's callbacks
 * write into members of the test, which is how a case sees deselecting and quitting without a
 * window. Files planted outside the Spaces' folders must survive the removals. Answers have to be
 * queued before the action runs, because it asks while it is being waited for.
 */
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"
#include "tests/state/SpaceFixture.h"

#include "data/BackupManager.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/Registry.h"
#include "ui/actions/DeleteActions.h"

#include <memory>

using namespace ovl;
namespace fs = std::filesystem;

using test::isPresent;

class DeleteActionsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    // One entry for each call of deselect, with the ids in the order given, so a case can check
    // both whether it was called and with what.
    std::vector<std::vector<Uuid>> m_deselected;
    int m_quits = 0;
    // Empty means there is no program file to offer for the Trash.
    std::optional<fs::path> m_program;
    // The user's own file. Its folder also holds the app bundle that rogueSpace() claims as its
    // copy.
    fs::path m_decoy;

    // The callbacks capture the test object and use its members when called, so m_program is read
    // while the action runs, not when the context is built.
    ActionContext context()
    {
        ActionContext context{*m_state, *m_dialogs};
        context.deselect = [this](const std::vector<Uuid>& ids) { m_deselected.push_back(ids); };
        context.quit = [this] { ++m_quits; };
        context.trashableProgram = [this] { return m_program; };
        return context;
    }

    // A Space whose registry entry points its folders and copy at the user's own
    // files outside Ombrivel's roots, as a registry edited by hand might.
    Space rogueSpace() const
    {
        Space rogue = test::sampleSpace("Rogue", "Claude");
        // Both names climb with .. towards a folder called decoy, so a removal that joined them to
        // a root unchecked could leave that root.
        rogue.folderName = "../../../decoy";
        rogue.cliSlug = "../../decoy";
        // This path is absolute and the bundle exists, so a removal that went by the record alone
        // would find something to delete.
        rogue.build = BuildInfo{(m_decoy.parent_path() / "Claude.app").string(), "1.0|1|0|0", "1.0",
                                test::dateAt(1700000000), 6};
        return rogue;
    }

    // Contents are compared, not just presence, so a file emptied or replaced fails too. By
    // default a failed QCOMPARE returns from this helper only: the calling case is marked as
    // failed but carries on.
    void verifyDecoyUntouched() const
    {
        QCOMPARE(test::readFile(m_decoy), std::string("the user's own"));
        QCOMPARE(test::readFile(m_decoy.parent_path() / "Claude.app" / "Contents" / "Info.plist"),
                 std::string("an app of the user's"));
        QCOMPARE(test::readFile(m_env->home() / "notes.txt"), std::string("kept"));
    }

protected:
    // Qt Test runs the cases on one object, so a count or list left by one case would show up in
    // the next if it were not reset here.
    void setUpCase() override
    {
        m_dialogs = std::make_unique<test::ScriptedDialogs>();
        m_deselected.clear();
        m_quits = 0;
        m_program.reset();
        m_decoy = m_env->writeFile("decoy/keep.txt", "the user's own");
        m_env->writeFile("decoy/Claude.app/Contents/Info.plist", "an app of the user's");
        m_env->writeFile(m_env->home() / "notes.txt", "kept");
    }

private slots:
    // A single Space is named in the question, while several are only counted. The apps are listed
    // in the longer text instead.
    void theConfirmationNamesTheSpacesAndTheirApps_data()
    {
        QTest::addColumn<std::vector<Space>>("spaces");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");

        QTest::newRow("one") << std::vector<Space>{test::sampleSpace("Work", "Claude")}
                             << QStringLiteral("Delete \u201cClaude \u00b7 Work\u201d?")
                             << QStringLiteral(
                                    "Its copy and its whole folder, including any logins saved in it, are "
                                    "removed from this computer. Your original Claude isn\u2019t touched.");
        // Slack comes first and twice, yet the text reads Claude and Slack: app names are listed
        // once and sorted, not taken in the order of the Spaces.
        QTest::newRow("three of two apps")
            << std::vector<Space>{test::sampleSpace("A", "Slack"), test::sampleSpace("B", "Claude"),
                                  test::sampleSpace("C", "Slack")}
            << QStringLiteral("Delete 3 Spaces?")
            << QStringLiteral(
                   "Their copies and folders, including any logins saved in them, are removed from this "
                   "computer. Your original Claude and Slack isn\u2019t touched.");
        QTest::newRow("two of one app")
            << std::vector<Space>{test::sampleSpace("A", "Slack"), test::sampleSpace("B", "Slack")}
            << QStringLiteral("Delete 2 Spaces?")
            << QStringLiteral(
                   "Their copies and folders, including any logins saved in them, are removed from this "
                   "computer. Your original Slack isn\u2019t touched.");
        // Plain character order: upper-case letters before lower-case ones.
        QTest::newRow("three apps")
            << std::vector<Space>{test::sampleSpace("A", "codex"), test::sampleSpace("B", "Slack"),
                                  test::sampleSpace("C", "Claude")}
            << QStringLiteral("Delete 3 Spaces?")
            << QStringLiteral(
                   "Their copies and folders, including any logins saved in them, are removed from this "
                   "computer. Your original Claude and Slack and codex isn\u2019t touched.");
    }

    void theConfirmationNamesTheSpacesAndTheirApps()
    {
        QFETCH(std::vector<Space>, spaces);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        m_state->setSpaces(spaces);
        std::vector<Uuid> ids;
        for (const Space& space : spaces)
            ids.push_back(space.id);

        QCoro::waitFor(deleteAction(context(), ids)); // closed without an answer
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
        const Alert& asked = m_dialogs->alerts[0];
        QCOMPARE(asked.style, Alert::Style::warning);
        QCOMPARE(asked.text, text);
        QCOMPARE(asked.informativeText, informative);
        // The order matters to the other cases: willAnswer(0) picks Delete and willAnswer(1) picks
        // Cancel. The extra parentheses keep the commas of the list from splitting the macro's
        // arguments.
        QCOMPARE(asked.buttons, (std::vector<Alert::Button>{{"Delete", true}, {"Cancel", false}}));
        QCOMPARE(asked.suppressionTitle, std::optional<QString>(QStringLiteral("Don\u2019t ask again")));
        // A question closed without an answer counts as a cancel, so both the Spaces and the
        // selection stay.
        QCOMPARE(m_state->spaces(), spaces);
        QVERIFY(m_deselected.empty());
    }

    void deletingRemovesOnlyWhatOmbrivelMade()
    {
        const Space work = test::builtSpace(*m_env, "Work", 0);
        const Space home = test::builtSpace(*m_env, "Home", 1);
        const Space rogue = rogueSpace();
        m_state->setSpaces({work, home, rogue});
        // An id that belongs to no Space in the state.
        const Uuid gone = Uuid::random();

        m_dialogs->willAnswer(0);
        // Four ids, but only two Spaces: rogue, one unknown, and work twice. That is why the
        // question below says 2.
        QCoro::waitFor(deleteAction(context(), {rogue.id, gone, work.id, work.id}));

        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
        // A repeated id counts once.
        QCOMPARE(m_dialogs->alerts[0].text, QStringLiteral("Delete 2 Spaces?"));
        // The rogue entry leaves the list like any other, even though the files it points at stay.
        QCOMPARE(m_state->spaces(), std::vector<Space>{home});
        // Every id given leaves the selection, found or not.
        QCOMPARE(m_deselected, (std::vector<std::vector<Uuid>>{{rogue.id, gone, work.id, work.id}}));
        // A Space has files in three places: its built copy, its own folder and its command-line
        // folder. Checking each one catches a removal that stops halfway.
        for (const fs::path& removed : {fs::path(work.build->bundlePath), spaceFolderURL(work),
                                        BackupManager::commandLineFolderURL(work)})
            QVERIFY2(!isPresent(removed), removed.c_str());
        // Home was not among the ids, so its copy and data must outlive the removal of Work.
        QVERIFY(isPresent(home.build->bundlePath));
        QVERIFY(isPresent(spaceFolderURL(home) / "Data"));
        verifyDecoyUntouched();
        QVERIFY(m_state->prefs().confirmBeforeDeleting());
    }

    void cancellingChangesNothingEvenWithTheBoxTicked()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        m_state->setSpaces({work});
        // Button 1 is Cancel, and the second argument ticks the box. The tick counts only together
        // with a confirmed deletion; otherwise a cancel would switch the question off for good.
        m_dialogs->willAnswer(1, true);
        QCoro::waitFor(deleteAction(context(), {work.id}));
        QCOMPARE(m_state->spaces(), std::vector<Space>{work});
        QVERIFY(m_deselected.empty());
        QVERIFY(m_state->prefs().confirmBeforeDeleting());
        QVERIFY(isPresent(spaceFolderURL(work)));
    }

    void dontAskAgainDeletesAtOnceNextTime()
    {
        const Space work = test::builtSpace(*m_env, "Work", 0);
        const Space home = test::builtSpace(*m_env, "Home", 1);
        m_state->setSpaces({work, home});

        m_dialogs->willAnswer(0, true);
        QCoro::waitFor(deleteAction(context(), {work.id}));
        QVERIFY(!m_state->prefs().confirmBeforeDeleting());
        QCOMPARE(m_state->spaces(), std::vector<Space>{home});

        // No answer is queued for this run. A question would be recorded as a second alert and,
        // left unanswered, would keep Home in the list.
        QCoro::waitFor(deleteAction(context(), {home.id}));
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
        QVERIFY(m_state->spaces().empty());
        // The selection is told once for each deletion, whether or not a question came first.
        QCOMPARE(m_deselected.size(), std::size_t(2));
    }

    void idsWithoutSpacesChangeNothing()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        // When no id matches, the action ends before asking and does not call deselect, unlike the
        // mixed list above, where the unknown id is passed along.
        QCoro::waitFor(deleteAction(context(), {Uuid::random(), Uuid::random()}));
        QVERIFY(m_dialogs->alerts.empty());
        QVERIFY(m_deselected.empty());
        QCOMPARE(m_state->spaces(), std::vector<Space>{work});
    }

    void theRemovalQuestionCountsTheSpacesAndOffersTheTrashOnlyForAProgramFile()
    {
        m_state->setSpaces({test::sampleSpace("Work"), test::sampleSpace("Home")});
        // m_program is still empty in this run, so its question has no box to tick. The second
        // run, with a program file set, does.
        QCoro::waitFor(removeEverythingAction(context())); // closed without an answer
        m_state->setSpaces({test::sampleSpace("Work")});
        m_program = m_env->writeFile(m_env->home() / "Ombrivel.AppImage", "program");
        m_dialogs->willAnswer(1, true);
        QCoro::waitFor(removeEverythingAction(context()));

        QCOMPARE(m_dialogs->alerts.size(), std::size_t(2));
        const Alert& two = m_dialogs->alerts[0];
        QCOMPARE(two.style, Alert::Style::critical);
        QCOMPARE(two.text, QStringLiteral("Remove every Space?"));
        QCOMPARE(two.informativeText,
                 QStringLiteral(
                     "This quits and deletes all 2 Spaces, their folders and logins, the ombrix command "
                     "and Ombrivel\u2019s settings. Your original apps aren\u2019t touched."));
        QCOMPARE(two.buttons, (std::vector<Alert::Button>{{"Remove Everything", true}, {"Cancel", false}}));
        QVERIFY(!two.suppressionTitle);
        const Alert& one = m_dialogs->alerts[1];
        QVERIFY(one.informativeText.startsWith(QStringLiteral("This quits and deletes all 1 Spaces,")));
        QCOMPARE(one.suppressionTitle,
                 std::optional<QString>(QStringLiteral("Also move Ombrivel to the Trash")));

        // Cancelled, box ticked or not: everything stays.
        QCOMPARE(m_state->spaces().size(), std::size_t(1));
        QVERIFY(isPresent(*m_program));
        QCOMPARE(m_quits, 0);
    }

    void removingEverythingLeavesTheUsersFilesAndKeepsRunning()
    {
        const Space work = test::builtSpace(*m_env, "Work", 0);
        const Space home = test::builtSpace(*m_env, "Home", 1);
        m_state->setSpaces({work, home, rogueSpace()});
        // Saving puts the registry on disk, so its absence later proves that it was removed.
        m_state->save();
        // Moved away from its default so that the fresh AppState below reads true only if the
        // stored preference is gone. It also shows that this setting does not silence the removal
        // question, which is still recorded.
        m_state->prefs().setConfirmBeforeDeleting(false);

        m_dialogs->willAnswer(0);
        QCoro::waitFor(removeEverythingAction(context()));

        QVERIFY(m_state->spaces().empty());
        QVERIFY(AppState().prefs().confirmBeforeDeleting()); // the next start reads the defaults
        for (const fs::path& removed : {fs::path(work.build->bundlePath), spaceFolderURL(home),
                                        registryFile(), BackupManager::commandLineFolderURL(work)})
            QVERIFY2(!isPresent(removed), removed.c_str());
        verifyDecoyUntouched();
        // The question, then a closing note. Ombrivel keeps running here, so it says what it has
        // done.
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(2));
        QCOMPARE(m_dialogs->alerts[1].text, QStringLiteral("Everything\u2019s gone"));
        QCOMPARE(m_dialogs->alerts[1].informativeText,
                 QStringLiteral("Every Space and folder Ombrivel made has been removed."));
        QVERIFY(m_dialogs->alerts[1].buttons.empty());
        QCOMPARE(m_quits, 0);
    }

    void removingEverythingCanTrashTheProgramFileAndQuit()
    {
        m_state->setSpaces({test::builtSpace(*m_env, "Work")});
        m_program = m_env->writeFile(m_env->home() / "Apps" / "Ombrivel.AppImage", "program");

        m_dialogs->willAnswer(0, true);
        QCoro::waitFor(removeEverythingAction(context()));

        QVERIFY(m_state->spaces().empty());
        QVERIFY(!isPresent(*m_program));
        // The file is moved, not deleted: it keeps its name and contents in the Trash under the
        // data home.
        QCOMPARE(test::readFile(m_env->dataHome() / "Trash" / "files" / "Ombrivel.AppImage"),
                 std::string("program"));
        // Only the program file goes; the folder that held it stays.
        QVERIFY(isPresent(m_env->home() / "Apps"));
        QCOMPARE(m_quits, 1);
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1)); // no "Everything’s gone"
        verifyDecoyUntouched();
    }

    void aFailedMoveToTheTrashIsReportedAndOmbrivelStays()
    {
        // Not a single file: refused, whatever claimed it was the program.
        m_program = m_env->makeFolder(m_env->home() / "Ombrivel");
        // Lets the last checks show that the folder was neither moved nor emptied before the
        // refusal.
        m_env->writeFile(*m_program / "inside", "kept");

        m_dialogs->willAnswer(0, true);
        QCoro::waitFor(removeEverythingAction(context()));

        // Quitting depends on the move having worked, so after a failure the program is still
        // there to show the error.
        QCOMPARE(m_quits, 0);
        // The failure is reported through AppState's alert, not the dialogs, which therefore
        // record only the question.
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t move Ombrivel to the Trash"));
        // This is the system's own wording for the error, so the check relies on untranslated
        // system messages.
        QVERIFY2(m_state->alert()->message.find("Is a directory") != std::string::npos,
                 m_state->alert()->message.c_str());
        QCOMPARE(test::readFile(*m_program / "inside"), std::string("kept"));
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
    }
};

QTEST_MAIN(DeleteActionsTest)
#include "DeleteActionsTest.moc"
