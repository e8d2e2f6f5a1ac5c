/*
 * Runs the actions that set up an existing Space: bringing settings over, lending sign-in links,
 * preparing a terminal and opening at login. Each case passes a context made of the test's state
 * and scripted dialogs, then reads the outcome from the recorded alerts, AppState's alert, the
 * clipboard, the saved state or the files in the fixture. Bringing settings over is a coroutine
 * that must be waited for, and its alerts add up within a case, so their indexes depend on the
 * order of the runs. The other actions report problems through AppState's alert.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"
#include "tests/state/SpaceFixture.h"

#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "platform/Autostart.h"
#include "services/LinkRouter.h"
#include "state/AppState.h"
#include "ui/actions/SpaceSetupActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <memory>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// A Space whose command-line tools keep their own settings, so settings come from
// Claude Code, Codex and gh in the home folder.
Space commandLineSpace()
{
    Space work = test::sampleSpace("Work", "Claude");
    // The slug names this Space's folder under the command-line root, where the cases look for
    // work/claude and work/gh.
    work.cliSlug = "work";
    work.options.separateCommandLineTools = true;
    return work;
}

} // namespace

class SpaceSetupActionsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    int m_loginSettingsOpened = 0;

    ActionContext context()
    {
        ActionContext context{*m_state, *m_dialogs};
        // Only counts the calls, so no settings window opens during a run.
        context.openLoginItemSettings = [this] {
            ++m_loginSettingsOpened;
            return true;
        };
        return context;
    }

protected:
    // Removes the variable that names the running desktop, so results do not depend on the session
    // the tests are started from.
    void prepareEnvironment() override { m_env->setVariable("XDG_CURRENT_DESKTOP", std::nullopt); }
    void setUpCase() override
    {
        // The cases address alerts by index from 0, so each needs dialogs with nothing recorded
        // yet.
        m_dialogs = std::make_unique<test::ScriptedDialogs>();
        m_loginSettingsOpened = 0;
    }

private slots:
    void theBringOverQuestionNamesWhereSettingsComeFrom()
    {
        const Alert native = bringOverConfirmation(test::sampleSpace("Work", "Claude"));
        QCOMPARE(native.text, QStringLiteral("Bring over your settings from Claude Code, Codex and gh?"));
        QCOMPARE(native.informativeText,
                 QStringLiteral(
                     "Your skills, theme, extensions and preferences are copied into Claude \u00b7 Work. "
                     "Nothing it already has is replaced, and logins never come over."));
        QCOMPARE(native.buttons, (std::vector<Alert::Button>{{"Bring Over"}, {"Cancel"}}));
        QCOMPARE(native.style, Alert::Style::warning);

        Space desktop = test::sampleSpace("Work", "Claude");
        // With this bundle id and the Electron engine, the settings come from the app itself, so
        // the question names Claude instead of the three command-line tools.
        desktop.source.bundleID = "com.anthropic.claudefordesktop";
        desktop.engine = AppEngine::Electron;
        QCOMPARE(bringOverConfirmation(desktop).text,
                 QStringLiteral("Bring over your settings from Claude?"));
    }

    void theBringOverNoteSaysWhatCame()
    {
        const Space work = commandLineSpace();
        SettingsCarryOver::Report added;
        // One entry here against a count of 3 below: the note takes its numbers from counts, not
        // from the length of this list.
        added.added = {"Claude Code: skills/review"};
        added.counts = {{SettingsCarryOver::Kind::skills, 3}, {SettingsCarryOver::Kind::agents, 1}};
        // Settings is a kind without a count, so the note names it without a number: 3 skills, 1
        // agent and settings.
        added.kinds = {SettingsCarryOver::Kind::skills, SettingsCarryOver::Kind::agents,
                       SettingsCarryOver::Kind::settings};
        added.found = 3;

        // The last argument tells whether the Space is open. When it is, the note adds that some
        // changes wait for the next opening.
        const auto stopped = bringOverResult(added, work, false);
        QCOMPARE(stopped->text, QStringLiteral("Brought over 3 skills, 1 agent and settings"));
        QCOMPARE(stopped->informativeText,
                 QStringLiteral("From Claude Code, Codex and gh into Claude \u00b7 Work."));
        QVERIFY(stopped->buttons.empty());
        QCOMPARE(
            bringOverResult(added, work, true)->informativeText,
            QStringLiteral("From Claude Code, Codex and gh into Claude \u00b7 Work. It\u2019s open, so some "
                           "changes show up the next time it opens."));
        // Without a report there is no note at all, rather than an empty one.
        QVERIFY(!bringOverResult(std::nullopt, work, false));
    }

    void bringingOverAsksThenCopiesAndReports()
    {
        // A cancelled run records one alert, its question, and a finished one records two,
        // question and note. The total therefore goes 1, 3, 5, 7 and, for the last run without a
        // note, 8, which puts the notes at indexes 2, 4 and 6.
        const Space work = commandLineSpace();
        m_state->setSpaces({work});
        m_env->writeFile(m_env->home() / ".claude/skills/review/SKILL.md", "Review carefully.");

        // Cancelled: nothing comes over.
        m_dialogs->willAnswer(1);
        QCoro::waitFor(bringOverSettingsAction(context(), work));
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
        const fs::path skill = commandLineRootURL() / "work/claude/skills/review/SKILL.md";
        QVERIFY(!fs::exists(skill));

        m_dialogs->willAnswer(0);
        QCoro::waitFor(bringOverSettingsAction(context(), work));
        QCOMPARE(test::readFile(skill), std::string("Review carefully."));
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(3));
        QCOMPARE(m_dialogs->alerts[2].text, QStringLiteral("Brought over 1 skill"));

        m_dialogs->willAnswer(0);
        // The same run again: the skill is found but already in place, which gets a different note
        // from finding nothing at all.
        QCoro::waitFor(bringOverSettingsAction(context(), work));
        QCOMPARE(m_dialogs->alerts[4].text, QStringLiteral("Nothing new to bring over"));
        QCOMPARE(
            m_dialogs->alerts[4].informativeText,
            QStringLiteral("Claude \u00b7 Work already has your settings from Claude Code, Codex and gh."));

        // With the source folder gone there is nothing left to find, which leads to the third kind
        // of note.
        fs::remove_all(m_env->home() / ".claude");
        Space other = commandLineSpace();
        // A new id keeps the two Spaces apart in the state, and a new slug gives this one a folder
        // of its own without the skill copied earlier.
        other.id = Uuid::random();
        other.cliSlug = "other";
        m_state->setSpaces({work, other});
        m_dialogs->willAnswer(0);
        QCoro::waitFor(bringOverSettingsAction(context(), other));
        QCOMPARE(m_dialogs->alerts[6].text, QStringLiteral("Nothing to bring over"));
        QCOMPARE(
            m_dialogs->alerts[6].informativeText,
            QStringLiteral("No skills, settings or extensions from Claude Code, Codex and gh were found on "
                           "this computer."));

        // Deleted while the question was up: no note.
        m_state->setSpaces({});
        m_dialogs->willAnswer(0);
        QCoro::waitFor(bringOverSettingsAction(context(), work));
        // The action still asked, which makes the eighth alert, but the Space is no longer in the
        // state, so nothing follows the answer.
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(8));
    }

    void signInLinksAreLentOnlyForAppsThatDeclareThem()
    {
        test::FixtureBundle notes;
        notes.bundleName = "Notes";
        notes.bundleID = "com.example.notes";
        Space quiet = test::builtSpace(*m_env, "Quiet");
        quiet.source = {"com.example.notes", "Notes", notes.write(m_env->root() / "Apps").string(), "1.0"};
        Space moved = quiet;
        // No bundle exists at this path, so no schemes can be read from it. That ends like an app
        // that declares none, and the title takes its name from the Space's own record.
        moved.source.name = "Old Notes";
        moved.source.path = (m_env->root() / "Gone.app").string();

        sendSignInLinksAction(context(), quiet);
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Notes doesn\u2019t use sign-in links"));
        QCOMPARE(m_state->alert()->message,
                 std::string("Sign in right inside the copy; nothing needs to be redirected."));
        sendSignInLinksAction(context(), moved);
        QCOMPARE(m_state->alert()->title, std::string("Old Notes doesn\u2019t use sign-in links"));
        // Neither refusal may leave a route behind.
        QVERIFY(!m_state->links().route());

        test::FixtureBundle chat;
        chat.bundleName = "Chat";
        chat.bundleID = "com.example.chat";
        chat.urlSchemes = {"chatlogin"};
        Space work = test::builtSpace(*m_env, "Work");
        work.source = {"com.example.chat", "Chat", chat.write(m_env->root() / "Apps").string(), "1.0"};
        m_state->prefs().setLinkRouteMinutes(3);
        const Date before = currentDate();
        // The alert of the earlier calls is still set, and would make the check after the next
        // call fail.
        m_state->setAlert(std::nullopt);
        sendSignInLinksAction(context(), work);
        QVERIFY(!m_state->alert());
        const auto route = m_state->links().route();
        QVERIFY(route);
        QCOMPARE(route->spaceID, work.id);
        QCOMPARE(route->schemes, std::vector<std::string>{"chatlogin"});
        // The deadline is worked out between two readings of the clock, so it must lie 3 minutes
        // after some moment between them. The second taken off the lower bound leaves a little
        // room.
        QVERIFY(route->until >= before + std::chrono::minutes(3) - std::chrono::seconds(1));
        QVERIFY(route->until <= currentDate() + std::chrono::minutes(3));
        // Ends this lending, so that the last check, for no route, speaks of the failed attempt
        // and not of this one.
        m_state->links().giveBack();

        // A scheme the desktop cannot take: the lending fails and says why.
        chat.bundleName = "Broken";
        // A URL scheme cannot contain spaces.
        chat.urlSchemes = {"not a scheme"};
        work.source.path = chat.write(m_env->root() / "Apps").string();
        sendSignInLinksAction(context(), work);
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t redirect sign-in links"));
        QVERIFY(!m_state->alert()->message.empty());
        QVERIFY(!m_state->links().route());
    }

    void theTerminalLineRunsAsTheSpaceWhateverTheFolderIsCalled()
    {
        // The folder name holds a single quote, double quotes, spaces and a dollar sign, which a
        // shell would split or expand if the path were not quoted.
        m_env->setVariable("OVL_ROOT", (m_env->root() / "it's \"here\" $HOME").string());
        Space work = test::sampleSpace("Work");
        work.cliSlug = "work";
        m_state->setSpaces({work});
        // Older text on the clipboard makes sure that what is read back was put there by the
        // action.
        QGuiApplication::clipboard()->setText(QStringLiteral("something older"));

        setUpTerminalAction(context(), work);
        const QString line = QGuiApplication::clipboard()->text();
        // OMBRIX_HOME goes in front because the root is not the default one, and its value is in
        // single quotes so that the shell does not expand it.
        QVERIFY(line.startsWith(QStringLiteral("eval \"$(OMBRIX_HOME='")));
        QVERIFY(line.endsWith(QStringLiteral("/bin/ombrix' env work)\"")));
        QCOMPARE(terminalSetUpLine(work), std::optional<QString>(line));

        // The shell reads the path as one word and runs the refreshed script, which
        // finds the Space under this root with nothing else set.
        const auto result = test::runCommand(
            {"sh", "-c", line.toStdString() + "; printf '%s|%s' \"$OMBRIX_SLUG\" \"$GH_CONFIG_DIR\""});
        // The status is that of printf, which runs last. That the script itself ran shows in the
        // output: the slug, then the gh folder under this Space's root.
        QCOMPARE(result.status, 0);
        QCOMPARE(result.output, "work|" + (commandLineRootURL() / "work/gh").string());

        // Under the default root the line is the bare command.
        m_env->setVariable("OVL_ROOT", std::nullopt);
        QCOMPARE(*terminalSetUpLine(work), QStringLiteral("eval \"$('%1' env work)\"")
                                               .arg(QString::fromStdString(CommandLineTool::scriptURL())));

        // A slug that is not a plain name never reaches the clipboard.
        work.cliSlug = "work;touch pwned";
        // Evaluated by a shell, the semicolon would end one command and start another. Such a slug
        // gets no line, so the clipboard keeps its older text.
        QGuiApplication::clipboard()->setText(QStringLiteral("something older"));
        setUpTerminalAction(context(), work);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("something older"));
        QVERIFY(!terminalSetUpLine(work));
    }

    void aTerminalThatCannotOpenSaysWhy()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        // A file where the Space's folder belongs: its Terminal script cannot be written.
        m_env->writeFile(spaceFolderURL(work), "in the way");
        openTerminalAction(context(), work, std::string("claude"));
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t open a terminal"));
        // The message must name the path, so the user can find the file that is in the way.
        QVERIFY2(m_state->alert()->message.find(spaceFolderURL(work).string()) != std::string::npos,
                 m_state->alert()->message.c_str());
    }

    void openingAtLoginChangesOnlyThatAndAsksForApprovalWhenNeeded()
    {
        Space work = test::sampleSpace("Work");
        work.lock = SpaceLock{};
        m_state->setSpaces({work});
        // The view's copy predates the lock.
        Space drawnBefore = work;
        // The action has to look the Space up in the state and change one field. Writing back the
        // copy it was given would drop the lock.
        drawnBefore.lock.reset();

        launchAtLoginAction(context(), drawnBefore, true);
        Space expected = work;
        expected.launchAtLogin = true;
        // A new AppState reads what was saved, so this covers the write to disk as well as the
        // change in memory.
        QCOMPARE(AppState().spaces(), std::vector<Space>{expected});
        // The link resolves to the running test program, the one whose login entry is being asked
        // about.
        QCOMPARE(platform::Autostart::status(fs::read_symlink("/proc/self/exe")),
                 platform::Autostart::Status::Enabled);
        QVERIFY(!m_state->alert());
        QCOMPARE(m_loginSettingsOpened, 0);

        // The user switched Ombrivel's login item off in the desktop's settings.
        m_env->writeFile(platform::Autostart::entryFile(),
                         "[Desktop Entry]\nType=Application\nName=Ombrivel\n"
                         "Exec=/bin/true\nHidden=true\n");
        // Switching off raises no alert even while the desktop has the entry hidden. It also makes
        // the next call a real change from off to on.
        launchAtLoginAction(context(), work, false);
        QVERIFY(!m_state->alert());
        launchAtLoginAction(context(), work, true);
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Allow Ombrivel to open at login"));
        QCOMPARE(m_state->alert()->message,
                 std::string(
                     "Ombrivel is switched off in your desktop\u2019s startup apps. Switch it on there, so "
                     "your Spaces can open when you log in."));
        QCOMPARE(m_loginSettingsOpened, 1);
        // The user's choice in the desktop is not overwritten: the entry stays switched off, and
        // the alert and the opened settings leave the decision to them.
        QCOMPARE(platform::Autostart::status(fs::read_symlink("/proc/self/exe")),
                 platform::Autostart::Status::SwitchedOff);

        // A Space deleted meanwhile is not brought back, and with nothing changed
        // nothing is saved.
        QSignalSpy saved(m_state.get(), &AppState::saved);
        // The spy is already listening here, so the count of 0 also shows that setSpaces alone
        // does not save.
        m_state->setSpaces({});
        launchAtLoginAction(context(), work, false);
        QCOMPARE(saved.count(), 0);
        QVERIFY(m_state->spaces().empty());
    }
};

QTEST_MAIN(SpaceSetupActionsTest)
#include "SpaceSetupActionsTest.moc"
