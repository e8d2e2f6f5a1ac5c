/*
 * Tests the general settings page: opening at login, the tray and taskbar switches, the look of
 * the app and the help rows. Widgets are found by the text a user sees, and each click is checked
 * against the preferences, the login item or the requests recorded by the callbacks. Most tests
 * use a fake login item whose answers they control, while one uses the page's default and looks at
 * the autostart file itself. Values are right as soon as a click returns, but the widgets may
 * follow later and are then polled.
 */
#include "QtTestSupport.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "platform/Autostart.h"
#include "state/AppState.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/settings/GeneralPage.h"

#include <QPushButton>
#include <QSignalSpy>

#include <filesystem>
#include <memory>
#include <stdexcept>

using namespace ovl;
using namespace ovl::general_page;

namespace {

// A login item that behaves as the test says and records what the page asked.
struct FakeLoginItem {
    // Read anew each time the page asks, so a change made by a click shows at the next reading.
    LoginItemStatus status = LoginItemStatus::off;
    // What setting it on leaves behind.
    LoginItemStatus afterOn = LoginItemStatus::enabled;
    // Makes any attempt to set the item fail, whether on or off.
    bool throws = false;
    int settingsOpened = 0;

    // The three callbacks, in order, read the status, ask for on or off, and open the system's
    // settings.
    LoginItemControl control()
    {
        return {[this] { return status; },
                [this](bool on) {
                    // Thrown before the status is touched, so after a failure the old status is
                    // still reported.
                    if (throws)
                        throw std::runtime_error("cannot write");
                    // Asking for on leads to whatever afterOn says, which may be requiresApproval.
                    // Asking for off ends in off.
                    status = on ? afterOn : LoginItemStatus::off;
                },
                [this] { ++settingsOpened; }};
    }
};

// Compares the accessible name, which is the row's title, and gives null when nothing matches. The
// tests look a switch up for each use instead of keeping the pointer, so they don't depend on the
// page keeping its widgets.
Switch* switchNamed(const QWidget& page, const QString& title)
{
    for (Switch* toggle : page.findChildren<Switch*>())
        if (toggle->accessibleName() == title)
            return toggle;
    return nullptr;
}

QPushButton* buttonNamed(const QWidget& page, const QString& text)
{
    for (QPushButton* button : page.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A missing row and a row without a detail both give an empty string, so a comparison with a real
// text fails for either.
QString detailOf(const QWidget& page, const QString& title)
{
    for (const RowText* text : page.findChildren<RowText*>())
        if (text->title() == title)
            return text->detail().value_or(QString());
    return {};
}

} // namespace

class GeneralPageTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    // Drafts in the order in which the help rows asked for them.
    std::vector<SupportDraft> m_drafts;
    int m_mainShown = 0;

    // Both callbacks only record the request, so no window opens during the tests.
    GeneralPage::Actions actions()
    {
        return {[this] { ++m_mainShown; },
                [this](SupportDraft draft) { m_drafts.push_back(std::move(draft)); }};
    }

protected:
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        m_drafts.clear();
        m_mainShown = 0;
    }
    void tearDownCase() override { m_ui.reset(); }

private slots:
    // Calls setLoginItem without a page. The result is the status found after the attempt, not the
    // value asked for.
    void loginSwitchShowsOnlyWhatTheSystemReports()
    {
        struct Case {
            const char* name;
            LoginItemStatus afterOn;
            bool throws;
            bool shown;
            int settingsOpened;
        };
        // In the second case the request ends in requiresApproval, so the result is false and the
        // settings open once for the user to approve. In the third the exception must not get out:
        // the status stays off and the settings stay closed.
        const Case cases[] = {
            {"registers", LoginItemStatus::enabled, false, true, 0},
            {"awaits the user's OK", LoginItemStatus::requiresApproval, false, false, 1},
            {"fails silently", LoginItemStatus::off, true, false, 0},
        };
        for (const Case& c : cases) {
            FakeLoginItem item;
            item.afterOn = c.afterOn;
            item.throws = c.throws;
            QCOMPARE(setLoginItem(item.control(), true), c.shown);
            QCOMPARE(item.settingsOpened, c.settingsOpened);
        }
        // Turning off never opens the settings, even while approval is awaited.
        FakeLoginItem waiting;
        waiting.status = LoginItemStatus::requiresApproval;
        waiting.afterOn = LoginItemStatus::requiresApproval;
        auto control = waiting.control();
        // The fake's own callback would set the status to off. This one does nothing, so approval
        // is still awaited after the request and the settings could be opened by mistake.
        control.set = [](bool) {};
        QCOMPARE(setLoginItem(control, false), false);
        QCOMPARE(waiting.settingsOpened, 0);
    }

    // Approval is awaited from the start, and switching on doesn't change that until afterOn is
    // set to enabled further down.
    void loginRowOnThePage()
    {
        FakeLoginItem item;
        item.status = LoginItemStatus::requiresApproval;
        item.afterOn = LoginItemStatus::requiresApproval;
        GeneralPage page(*m_state, *m_ui, actions(), item.control());
        QCOMPARE(detailOf(page, "Open Ombrivel at login"),
                 "Switched off in your desktop\u2019s startup apps: switch it on there.");
        QVERIFY(!page.loginItem());

        switchNamed(page, "Open Ombrivel at login")->click();
        QCOMPARE(item.settingsOpened, 1);
        QVERIFY(!page.loginItem());
        // The click has turned the switch on, but the status is still requiresApproval, so the
        // page has to bring it back to off.
        QTRY_VERIFY(switchNamed(page, "Open Ombrivel at login") &&
                    !switchNamed(page, "Open Ombrivel at login")->isChecked());

        item.afterOn = LoginItemStatus::enabled;
        switchNamed(page, "Open Ombrivel at login")->click();
        // loginItem() is right at once, while the text of the row follows later.
        QVERIFY(page.loginItem());
        QTRY_COMPARE(detailOf(page, "Open Ombrivel at login"), "Needed for Spaces that open at login.");
    }

    // No login item is passed in, so the page uses its default, which creates the autostart entry
    // when switched on and removes it when switched off.
    void loginSwitchWritesTheAutostartEntry()
    {
        GeneralPage page(*m_state, *m_ui, actions());
        QVERIFY(!page.loginItem());
        switchNamed(page, "Open Ombrivel at login")->click();
        QVERIFY(page.loginItem());
        QVERIFY(std::filesystem::exists(platform::Autostart::entryFile()));
        QTRY_VERIFY(switchNamed(page, "Open Ombrivel at login")->isChecked());
        switchNamed(page, "Open Ombrivel at login")->click();
        QVERIFY(!page.loginItem());
        QVERIFY(!std::filesystem::exists(platform::Autostart::entryFile()));
    }

    void countSwitchFollowsTheMenuBarSwitch()
    {
        Preferences& prefs = m_state->prefs();
        // Both are set before the page is made, so the test doesn't depend on the defaults.
        prefs.setShowInMenuBar(true);
        prefs.setMenuBarShowsCount(true);
        GeneralPage page(*m_state, *m_ui, actions(), FakeLoginItem{}.control());
        QVERIFY(switchNamed(page, "Show how many Spaces are open")->isEnabled());

        switchNamed(page, "Show in the tray")->click();
        QVERIFY(!prefs.showInMenuBar());
        QTRY_VERIFY(!switchNamed(page, "Show how many Spaces are open")->isEnabled());
        // Disabled is not the same as off: the count keeps its stored value and its check mark
        // while the tray icon is hidden, and works again when the icon returns.
        QVERIFY(prefs.menuBarShowsCount());
        QVERIFY(switchNamed(page, "Show how many Spaces are open")->isChecked());

        switchNamed(page, "Show in the tray")->click();
        QTRY_VERIFY(switchNamed(page, "Show how many Spaces are open")->isEnabled());
        QVERIFY(switchNamed(page, "Show how many Spaces are open")->isChecked());
    }

    void switchesAndLookWriteThePreferences()
    {
        Preferences& prefs = m_state->prefs();
        GeneralPage page(*m_state, *m_ui, actions(), FakeLoginItem{}.control());
        // The start values are read and then compared with their opposites, so the test holds
        // whatever the defaults are.
        const bool dock = prefs.showInDock();
        const bool confirm = prefs.confirmBeforeDeleting();
        switchNamed(page, "Show in the taskbar")->click();
        QCOMPARE(prefs.showInDock(), !dock);
        // The click before this changed a preference, so the next switch is waited for in case the
        // page is being rebuilt.
        QTRY_VERIFY(switchNamed(page, "Ask before deleting a Space"));
        switchNamed(page, "Ask before deleting a Space")->click();
        QCOMPARE(prefs.confirmBeforeDeleting(), !confirm);

        QTRY_VERIFY(buttonNamed(page, "Dark"));
        buttonNamed(page, "Dark")->click();
        QCOMPARE(prefs.appearanceMode(), AppearanceMode::Dark);
        QTRY_VERIFY(buttonNamed(page, "Dark") && buttonNamed(page, "Dark")->isChecked());
        buttonNamed(page, "Automatic")->click();
        // The button says "Automatic", but the value stored is System.
        QCOMPARE(prefs.appearanceMode(), AppearanceMode::System);
    }

    void helpRowsOpenTheSupportFormAndTheTour()
    {
        GeneralPage page(*m_state, *m_ui, actions(), FakeLoginItem{}.control());
        buttonNamed(page, "Report\u2026")->click();
        buttonNamed(page, "Suggest\u2026")->click();
        buttonNamed(page, "Contact\u2026")->click();
        QCOMPARE(m_drafts.size(), 3u);
        // Same order as the clicks above: Report, Suggest, Contact.
        const SupportRequest::Kind kinds[] = {SupportRequest::Kind::problem, SupportRequest::Kind::idea,
                                              SupportRequest::Kind::question};
        for (std::size_t i = 0; i < 3; ++i) {
            SupportDraft expected;
            expected.kind = kinds[i];
            // Only the kind is set in the expected draft, so this fails if a help row fills in any
            // other field.
            QCOMPARE(m_drafts[i], expected);
        }

        // Made before the first click, so that it counts every change. Two clicks must give one
        // signal, as the second finds the value already true.
        QSignalSpy welcome(m_ui.get(), &MainUIState::showsWelcomeChanged);
        buttonNamed(page, "Show")->click();
        QCOMPARE(m_mainShown, 1);
        QVERIFY(m_ui->showsWelcome());
        // Already requested: the main window comes forward, nothing else changes.
        buttonNamed(page, "Show")->click();
        QCOMPARE(m_mainShown, 2);
        QCOMPARE(welcome.count(), 1);
    }
};

QTEST_MAIN(GeneralPageTest)
#include "GeneralPageTest.moc"
