/*
 * Tests the settings page with the default options for new Spaces and the folders where things
 * live. Every test gets a fresh environment and Preferences. Switches write straight to those
 * Preferences, while the folder buttons create their folder and pass it to a callback that fills
 * m_opened. The folder locations depend on environment variables, which the environment sets and
 * one test changes.
 */
#include "QtTestSupport.h"

#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/settings/NewSpaceDefaultsPage.h"

#include <QPushButton>

#include <filesystem>
#include <memory>
#include <vector>

using namespace ovl;
namespace fs = std::filesystem;

class NewSpaceDefaultsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    // Declared after m_env, so it is also destroyed before it.
    std::unique_ptr<Preferences> m_prefs;
    std::vector<fs::path> m_opened;

    // Each call opens the same domain again, so a second Preferences can read what the first one
    // has stored.
    static platform::DefaultsStore store() { return platform::DefaultsStore(Preferences::kDefaultsDomain); }

    // The page works on m_prefs and calls back into this object, so it must be gone before
    // cleanup. The tests keep it in a local variable for that reason.
    std::unique_ptr<NewSpaceDefaultsPage> makePage()
    {
        return std::make_unique<NewSpaceDefaultsPage>(
            *m_prefs, [this](const fs::path& folder) { m_opened.push_back(folder); });
    }

    // Reads the detail texts inside the "whereThingsLive" widget, in the order of the rows; a row
    // without a detail gives an empty string.
    static QStringList shownPaths(QWidget& page)
    {
        QStringList paths;
        for (const RowText* text : page.findChild<QWidget*>("whereThingsLive")->findChildren<RowText*>())
            paths << text->detail().value_or(QString());
        return paths;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_prefs = std::make_unique<Preferences>(store());
        m_opened.clear();
    }
    void cleanup()
    {
        // The reverse of init: the preferences go while their environment is still there.
        m_prefs.reset();
        m_env.reset();
    }

    void eachSwitchWritesItsFieldAndKeepsTheRest()
    {
        IsolationOptions start = m_prefs->defaultOptions();
        // These two fields have no switch in the list below. They are set beforehand to show that
        // the switches leave them alone.
        start.privateHomeFolder = true;
        start.extraArguments = {"--flag"};
        m_prefs->setDefaultOptions(start);
        auto page = makePage();

        struct Case {
            QString title;
            // A pointer to a member lets one loop flip a different field for each switch.
            bool IsolationOptions::*field;
        };
        const Case cases[] = {
            {"The Space shown in title bars", &IsolationOptions::showInTitleBar},
            {"Separate command-line logins", &IsolationOptions::separateCommandLineTools},
            {"Your settings brought over", &IsolationOptions::bringOverSettings},
            {"Logins kept out of the keyring", &IsolationOptions::skipKeychainPrompts},
            {"Separate keyring items", &IsolationOptions::separateKeychain},
            {"Your Desktop, Documents and Downloads shared", &IsolationOptions::shareUserFolders},
        };
        // Matches the number of cases, so a switch added to the page without a case here makes the
        // test fail.
        QCOMPARE(page->findChildren<Switch*>().size(), 6);
        for (const Case& c : cases) {
            Switch* toggle = nullptr;
            // The search runs inside the polled condition and sets toggle on each try, so the
            // click below goes to the switch found last, even if the page replaced its switches
            // after the previous change.
            QTRY_VERIFY((toggle = [&]() -> Switch* {
                for (Switch* s : page->findChildren<Switch*>())
                    if (s->accessibleName() == c.title)
                        return s;
                return nullptr;
            }()));
            // Starts from the current options, including the flips of earlier rounds. Comparing
            // the whole struct then shows that this click changed one field and no other.
            IsolationOptions expected = m_prefs->defaultOptions();
            expected.*c.field = !(expected.*c.field);
            toggle->click();
            QCOMPARE(m_prefs->defaultOptions(), expected);
        }
        QVERIFY(m_prefs->defaultOptions().privateHomeFolder);
        QCOMPARE(m_prefs->defaultOptions().extraArguments, std::vector<std::string>{"--flag"});
        // Stored at once, for the next run.
        QCOMPARE(Preferences(store()).defaultOptions(), m_prefs->defaultOptions());
    }

    void folderButtonsMakeAndOpenTheFoldersUnderTheRoot()
    {
        auto page = makePage();
        // The texts name the folders the buttons open, here under the test's root.
        const QString ovlRoot = QString::fromStdString(m_env->ovlRoot().string());
        QCOMPARE(shownPaths(*page),
                 QStringList({ovlRoot + "/Applications", ovlRoot + "/Support/Spaces", ovlRoot + "/ombrix"}));

        const fs::path data = supportRootURL() / "Spaces";
        // Nothing exists under the support root yet, so the click has to create the parent folder
        // as well.
        QVERIFY(!fs::exists(supportRootURL()));
        page->findChild<QPushButton*>("Data")->click();
        QCOMPARE(m_opened, std::vector<fs::path>{data});
        QVERIFY(fs::is_directory(data));
        // The mask keeps the nine read, write and execute bits. They must equal owner_all, which
        // is 0700: the group and others get no access to the data.
        QCOMPARE(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);

        page->findChild<QPushButton*>("Copies")->click();
        page->findChild<QPushButton*>("Command-line logins")->click();
        QCOMPARE(m_opened.size(), 3u);
        QCOMPARE(m_opened[1], applicationsFolderURL());
        QCOMPARE(m_opened[2], commandLineRootURL());
        QVERIFY(fs::is_directory(applicationsFolderURL()));
        QVERIFY(fs::is_directory(commandLineRootURL()));
        // All the opened folders must lie under the test's root, which shows that the buttons stay
        // out of the user's own folders.
        const fs::path root = m_env->root();
        for (const fs::path& folder : m_opened)
            QVERIFY2(folder.string().starts_with(root.string()), folder.c_str());
    }

    void withoutARootTheTextsNameTheUsersFolders()
    {
        // Without this variable the usual places in the home folder apply, shown with "~". No
        // button is clicked here, so no folder is made by one.
        m_env->setVariable("OVL_ROOT", std::nullopt);
        QCOMPARE(shownPaths(*makePage()), QStringList({"~/.local/share/Ombrivel/Applications",
                                                       "~/.local/share/Ombrivel/Spaces", "~/.ombrix"}));
        const fs::path data = m_env->root() / "data";
        m_env->setVariable("XDG_DATA_HOME", data.string());
        // Index 1 is the data folder. XDG_DATA_HOME takes the place of ~/.local/share, and the
        // rest of the path stays the same.
        QCOMPARE(shownPaths(*makePage())[1], QString::fromStdString((data / "Ombrivel/Spaces").string()));
    }
};

QTEST_MAIN(NewSpaceDefaultsPageTest)
#include "NewSpaceDefaultsPageTest.moc"
