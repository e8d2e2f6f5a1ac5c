#include "PageHost.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"

#include "builder/Shell.h"
#include "data/CommandLineTool.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/RowText.h"
#include "ui/pages/OmbrixSetup.h"
#include "ui/pages/TerminalPage.h"
#include "ui/pages/TerminalPageModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace ovl;
namespace fs = std::filesystem;
namespace page = ovl::terminal_page;

namespace {

QPushButton* button(const RedrawnPage& shown, const char* name)
{
    return shown.body()->findChild<QPushButton*>(name);
}

} // namespace

// The Terminal page: what it shows for each state of the command, and its actions on
// real files with a real login shell.
class TerminalPageTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;

protected:
    void prepareEnvironment() override { m_env->setVariable("SHELL", "/bin/bash"); }
    void setUpCase() override { m_dialogs = std::make_unique<test::ScriptedDialogs>(); }

private slots:
    void theWarningShowsOnlyForAnInstalledCommandTheShellMisses()
    {
        struct Case {
            bool installed;
            std::optional<bool> onPath;
            bool warns;
        };
        for (const Case& c : {Case{false, false, false}, Case{true, std::nullopt, false},
                              Case{true, true, false}, Case{true, false, true}}) {
            const page::Model model =
                page::makeModel({}, SpaceSort::Manual, {c.installed, c.onPath, false, {}}, "~/.profile");
            QCOMPARE(model.showsPathWarning, c.warns);
            QCOMPARE(model.toolDetail, c.installed ? page::kInstalledDetail : page::kNotInstalledDetail);
        }
        const page::Model model =
            page::makeModel({}, SpaceSort::Manual, {true, false, true, {}}, "~/.profile");
        QCOMPARE(model.pathWarningDetail, "Add it to ~/.profile so your shell finds ombrix.");
        QVERIFY(!model.addToPathEnabled); // while the shell is asked again
        QVERIFY(model.rows.empty());

        Space b = test::sampleSpace("B", "Mail", 0);
        b.cliSlug = "client-work";
        const Space a = test::sampleSpace("A", "Mail", 1);
        const page::Model rows = page::makeModel({b, a}, SpaceSort::Name, {}, "~/.zprofile");
        QCOMPARE(rows.rows.size(), std::size_t(2));
        QCOMPARE(rows.rows[0].title, "Mail \u00B7 A");
        QCOMPARE(rows.rows[1].detail, "~/.ombrix/client-work");
        QCOMPARE(page::examples().back().command, "eval \"$(ombrix env work)\"");
    }

    // The choice lists the terminals installed here, looked for again when the page is
    // shown again; what is chosen is stored by its desktop id, and a stored value of an
    // earlier version shows the standard terminal.
    void theTerminalChoiceOffersTheInstalledTerminals()
    {
        OVL_QREQUIRE_DISPLAY();
        const fs::path bin = m_env->makeFolder("bin");
        m_env->setVariable("PATH", bin.string());
        m_env->setVariable("TERMINAL", std::nullopt);
        auto* shown = new TerminalPage(ActionContext{*m_state, *m_dialogs});
        test::PageHost host(AppPage::terminal, shown);
        const auto choice = [shown] { return shown->body()->findChild<QComboBox*>("terminalApp"); };
        QCOMPARE(choice()->count(), 1);
        QCOMPARE(choice()->currentText(), page::kNoTerminal);
        QVERIFY(!choice()->isEnabled());

        for (const char* program : {"x-terminal-emulator", "konsole"}) {
            m_env->writeFile(bin / program, "#!/bin/sh\n");
            fs::permissions(bin / program, fs::perms::owner_all);
        }
        m_env->writeFile(m_env->systemDataFolder() / "applications/org.kde.konsole.desktop",
                         "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n"
                         "Categories=Qt;KDE;System;TerminalEmulator;\n");
        m_state->prefs().setTerminalApp(TerminalApp::fromRawValue("iterm"));
        host.window().hide();
        host.window().show();
        QTRY_COMPARE(choice()->count(), 2);
        QCOMPARE(choice()->itemText(0), "Standard terminal (x-terminal-emulator)");
        QCOMPARE(choice()->itemText(1), "Konsole");
        QCOMPARE(choice()->currentIndex(), 0);
        choice()->setCurrentIndex(1);
        emit choice()->activated(1);
        QCOMPARE(m_state->prefs().terminalApp(), TerminalApp{"org.kde.konsole.desktop"});
    }

    // Install, the PATH check, Add to PATH and Remove, as a bash user meets them.
    void installingAndAddingToPathWorkForBash()
    {
        OVL_QREQUIRE_DISPLAY();
        m_state->setSpaces({test::sampleSpace("Work", "Mail")});
        auto* shown = new TerminalPage(ActionContext{*m_state, *m_dialogs});
        test::PageHost host(AppPage::terminal, shown);
        QVERIFY(button(*shown, "install"));
        QVERIFY(!shown->body()->findChild<QWidget*>("pathWarning"));
        QCOMPARE(shown->body()->findChildren<QWidget*>("spaceRow").size(), 1);

        button(*shown, "install")->click();
        QTRY_VERIFY(button(*shown, "remove"));
        QVERIFY(CommandLineTool::isInstalled());
        QVERIFY(fs::is_regular_file(CommandLineTool::scriptURL()));
        // bash reads ~/.profile here, which does not name ~/.local/bin yet.
        QTRY_VERIFY(shown->body()->findChild<QWidget*>("pathWarning"));
        QCOMPARE(shown->body()->findChild<QWidget*>("pathWarning")->findChild<RowText*>()->detail(),
                 "Add it to ~/.profile so your shell finds ombrix.");
        host.shoot("terminal-warning");

        button(*shown, "addToPath")->click();
        QTRY_VERIFY(shown->body()->findChild<QLabel*>("message"));
        QCOMPARE(shown->body()->findChild<QLabel*>("message")->text(), page::kAdded);
        QVERIFY(!shown->body()->findChild<QWidget*>("pathWarning"));
        const Shell::Result found = Shell::runSynchronously("/bin/bash", {"-lc", "command -v ombrix"});
        QCOMPARE(QString::fromStdString(found.output).trimmed(),
                 QString::fromStdString(CommandLineTool::linkURL().string()));
        host.shoot("terminal");

        button(*shown, "remove")->click();
        QTRY_VERIFY(button(*shown, "install"));
        QVERIFY(!fs::exists(fs::symlink_status(CommandLineTool::linkURL())));
    }

    void failuresAreToldInTheErrorColour()
    {
        // ~/.local/bin cannot be made where a file stands.
        m_env->writeFile(m_env->home() / ".local/bin", "not a folder");
        OmbrixSetup setup;
        setup.install({});
        QVERIFY(!setup.state().installed);
        QVERIFY(setup.state().message);
        QVERIFY(setup.state().message->isError);
        QVERIFY(!setup.state().message->text.isEmpty());

        // A profile that cannot be read is not written over, and the page says so.
        fs::create_directories(m_env->home() / ".profile");
        setup.addToPath();
        QVERIFY(setup.state().message->isError);
        QVERIFY(!setup.state().checking);

        // A shell that still misses ~/.local/bin after the line was added is no success:
        // here the user's profile ends in an unfinished statement that swallows the line.
        fs::remove_all(m_env->home() / ".profile");
        m_env->writeFile(m_env->home() / ".bash_profile", "if true; then\n  : half an edit\n");
        setup.addToPath();
        QVERIFY(setup.state().checking);
        QTRY_VERIFY(!setup.state().checking);
        QCOMPARE(setup.state().onPath, std::optional<bool>(false));
        QVERIFY(setup.state().message->isError);
        QVERIFY(setup.state().message->text.startsWith("Added to ~/.bash_profile, but"));
    }
};

QTEST_MAIN(TerminalPageTest)
#include "TerminalPageTest.moc"
