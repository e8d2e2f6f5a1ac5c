#include "CardHarness.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "data/CommandLineTool.h"
#include "model/Folders.h"
#include "platform/Environment.h"
#include "state/AppState.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/RowText.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/TerminalSection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace ovl;
namespace fs = std::filesystem;
namespace section = ovl::terminal_section;

namespace {

// Finds the item by its visible title and triggers it directly, so the menu never has to open. A
// title that matches no item fails the test.
void choose(const QPushButton* menuButton, const QString& title)
{
    for (QAction* action : menuButton->menu()->actions()) {
        if (action->text() == title) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no item " + title));
}

} // namespace

// The Terminal card: its texts, the exact text it copies, and the terminal it opens,
// run through a stand-in terminal with stand-in tools on the PATH.
class TerminalSectionTest : public test::StateTestCase {
    Q_OBJECT

    fs::path m_bin;

    void executable(const std::string& name, const std::string& body) const
    {
        // The owner's execute permission is what lets the PATH lookup run the written script as a
        // program.
        const fs::path file = m_env->writeFile(m_bin / name, "#!/bin/sh\n" + body);
        fs::permissions(file, fs::perms::owner_all);
    }

protected:
    void prepareEnvironment() override
    {
        m_bin = m_env->makeFolder("bin");
        m_env->setVariable("PATH", m_bin.string() + ":" +
                                       platform::environmentValue("PATH").value_or("/usr/bin:/bin"));
        // A fixed shell keeps the result independent of the login shell of whoever runs the test.
        m_env->setVariable("SHELL", "/bin/sh");
    }

private slots:
    void theTextsFollowTheSwitchAndTheSlug()
    {
        Space work = test::sampleSpace("Work");
        // The slug differs from the name on purpose: the titles must follow the name, the folder
        // and the command the slug.
        work.cliSlug = "client-work";
        work.options.separateCommandLineTools = true;
        section::Texts texts = section::texts(work);
        QCOMPARE(texts.title, "Claude Code, Codex and gh sign in as Work");
        QCOMPARE(texts.detail, "Their config lives in ~/.ombrix/client-work.");
        QCOMPARE(texts.command, "ombrix client-work claude");
        QCOMPARE(texts.openTitle, "Open Terminal as Work");

        work.options.separateCommandLineTools = false;
        texts = section::texts(work);
        QCOMPARE(texts.title, "Command-line tools share your usual logins");
        QCOMPARE(texts.detail, "Turn on \u201CSeparate command-line logins\u201D below to change that.");
        QCOMPARE(texts.command, "ombrix client-work claude");

        // A slug from a registry edited by hand reaches a pasting shell as one word.
        work.cliSlug = "work; rm -rf ~";
        // Unquoted, the semicolon would end the ombrix command and let the shell run rm as a
        // second one.
        QCOMPARE(section::texts(work).command, "ombrix 'work; rm -rf ~' claude");
    }

    void theCardCopiesWhatItShowsAndOpensTheTerminalAsTheSpace()
    {
        OVL_QREQUIRE_DISPLAY();
        const fs::path output = m_env->root() / "terminal-output";
        m_env->setVariable("TERMINAL_OUTPUT", output.string());
        // Runs the script given after -e and collects its output in a .part file, renamed only at
        // the end. The output file therefore appears complete, and waiting for it to exist is
        // enough before reading it. Called without -e, the script is not run and the wait below
        // times out.
        executable("x-terminal-emulator", "[ \"$1\" = -e ] && \"$2\" > \"$TERMINAL_OUTPUT.part\" 2>&1\n"
                                          "mv \"$TERMINAL_OUTPUT.part\" \"$TERMINAL_OUTPUT\"\n");
        // Prints its name, each argument followed by a bar, then its config folder: "gh auth
        // login" gives "gh|auth|login|" and the folder.
        executable("gh", "printf 'gh|'; printf '%s|' \"$@\"; printf '%s\\n' \"$GH_CONFIG_DIR\"\n");

        Space work = test::sampleSpace("Work");
        work.cliSlug = "work";
        work.options.separateCommandLineTools = true;
        m_state->setSpaces({work});
        test::CardHarness shown(*m_state);
        shown.make(work.id, makeTerminalSection);
        auto* command = shown.find<QLabel>("command");
        auto* open = shown.find<QPushButton>("openTerminal");
        auto* run = shown.find<QPushButton>("runMenu");
        QCOMPARE(command->text(), "ombrix work claude");
        QVERIFY(command->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(open->text(), "Open Terminal as Work");
        QStringList items;
        // Separators are listed as "-", so one comparison covers the titles, their order and the
        // grouping.
        for (const QAction* action : run->menu()->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, QStringList({"Claude Code", "Codex", "GitHub CLI login", "-",
                                     "Copy Setup Command for Any Terminal"}));
        shown.shoot("inspector-terminal");

        QClipboard* clipboard = QGuiApplication::clipboard();
        // Older text on the clipboard makes sure the next comparison sees what the click wrote.
        clipboard->setText("something older");
        shown.find<QToolButton>("copyCommand")->click();
        QCOMPARE(clipboard->text(), "ombrix work claude");

        // A rename shows at once; the command keeps the stored slug.
        m_state->updateSpace(work.id, [](Space& stored) { stored.name = "Client"; });
        QCOMPARE(open->text(), "Open Terminal as Client");
        QCOMPARE(shown.find<RowText>("logins")->title(), "Claude Code, Codex and gh sign in as Client");
        QCOMPARE(command->text(), "ombrix work claude");

        choose(run, "Copy Setup Command for Any Terminal");
        // The local work still has its old name, so equal texts also show that the rename leaves
        // the set-up line alone.
        QCOMPARE(clipboard->text(), *terminalSetUpLine(work));

        // Each item writes the Space's terminal script with its command; the GitHub
        // login reaches the tool as a program and its two arguments.
        const fs::path script = spaceFolderURL(work) / "Terminal.command";
        const std::pair<QString, std::vector<std::string>> commands[] = {
            {"Claude Code", {"claude"}}, {"Codex", {"codex"}}, {"GitHub CLI login", {"gh", "auth", "login"}}};
        for (const auto& [title, words] : commands) {
            // The previous run's output must go first, or the wait below would end at once on the
            // old file.
            fs::remove(output);
            choose(run, title);
            // Read without waiting: the script has to be written before the menu action returns,
            // while the terminal itself runs as a separate process and needs the wait.
            QCOMPARE(test::readFile(script), CommandLineTool::terminalCommandText(work, words));
            QTRY_VERIFY_WITH_TIMEOUT(fs::exists(output), 15000);
        }
        // The GitHub login is the last item in the list, so the file now holds its output. The
        // expected line is searched for, not compared whole, which leaves room for other output of
        // the script.
        const std::string ran = test::readFile(output);
        const std::string expected = "gh|auth|login|" + (commandLineRootURL() / "work/gh").string() + "\n";
        QVERIFY2(ran.find(expected) != std::string::npos, ran.c_str());

        fs::remove(output);
        open->click();
        // The button uses the same script text as the menu items, only with no tool to run.
        QCOMPARE(test::readFile(script), CommandLineTool::terminalCommandText(work, {}));
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(output), 15000);
        QVERIFY(!m_state->alert());
    }
};

QTEST_MAIN(TerminalSectionTest)
#include "TerminalSectionTest.moc"
