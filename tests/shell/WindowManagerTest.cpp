/*
 * Drives a WindowManager built on the test's AppState and checks windows, activation policy,
 * new-space requests, alerts and sidebar selection from the outside. Calls go in either through
 * the manager or through the shared state, and results are read back from ui(), the state or the
 * real Qt windows. A failed request or an alert set on the state ends up as a message box on the
 * main window. Some effects arrive through the event loop, so those checks first process events or
 * poll with the QTRY macros.
 */
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "model/SpaceColor.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "ui/foundation/Appearance.h"
#include "ui/main/AlertPresenter.h"
#include "ui/main/MainView.h"
#include "ui/pages/AutomationPage.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using namespace ovl;

// Qt Test runs each private slot as a test of its own, so a helper must not be declared among
// them. The two overrides are protected for that reason.
class WindowManagerTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<WindowManager> m_windows;

protected:
    // Each test needs a fresh manager: some expect that no main window has been made yet, and one
    // counts support revisions from the start.
    void setUpCase() override { m_windows = std::make_unique<WindowManager>(*m_state); }
    void tearDownCase() override { m_windows.reset(); }

private slots:
    // Compares the window pointer before and after a close, which would differ if closing
    // destroyed the window and showing built another.
    void windowsAreCreatedOnceAndClosingOnlyHides()
    {
        m_windows->showMain();
        QMainWindow* main = m_windows->mainWindow();
        QVERIFY(main);
        // Named after the page it shows, and renamed as the page changes.
        QCOMPARE(main->windowTitle(), QStringLiteral("All Spaces \u2013 Ombrivel"));
        // Changing the sidebar through ui() alone must rename the window. The new title is polled
        // for, as it need not be set by the time setSidebar returns.
        m_windows->ui().setSidebar(SidebarItem::page(AppPage::lock));
        QTRY_COMPARE(main->windowTitle(), QStringLiteral("App Lock \u2013 Ombrivel"));
        QCOMPARE(main->minimumSize(), QSize(900, 580));
        QVERIFY(qobject_cast<MainView*>(main->centralWidget()));
        main->close();
        QCoreApplication::processEvents();
        m_windows->showMain();
        QCOMPARE(m_windows->mainWindow(), main);
        QVERIFY(main->isVisible());

        m_windows->showSupport(SupportDraft{});
        QCOMPARE(m_windows->supportWindow()->windowTitle(), QStringLiteral("Contact Support"));
        m_windows->showAbout();
        QCOMPARE(m_windows->aboutWindow()->windowTitle(), QStringLiteral("About Ombrivel"));
    }

    // With the Dock preference off, the policy stays regular while at least one window is visible
    // and drops to accessory when the last one closes.
    void thePolicyFollowsTheLastVisibleWindowAndTheDockPreference()
    {
        m_state->prefs().setShowInDock(false);
        // The spy starts before the first show, so the count of one below covers two shows and two
        // closes: only the last close may signal.
        QSignalSpy changed(m_windows.get(), &WindowManager::activationPolicyChanged);
        m_windows->showMain();
        m_windows->showSupport(SupportDraft{});
        QCOMPARE(m_windows->activationPolicy(), WindowManager::ActivationPolicy::regular);

        // The support window is still visible, so this close must leave the policy regular.
        m_windows->mainWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(m_windows->activationPolicy(), WindowManager::ActivationPolicy::regular);
        m_windows->supportWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(m_windows->activationPolicy(), WindowManager::ActivationPolicy::accessory);
        QCOMPARE(changed.count(), 1);

        // With the Dock preference on, closing every window changes nothing.
        m_state->prefs().setShowInDock(true);
        m_windows->showMain();
        // Drops whatever the preference change and showMain signalled on the way back from
        // accessory, so that the count below belongs to the close alone.
        changed.clear();
        m_windows->mainWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(m_windows->activationPolicy(), WindowManager::ActivationPolicy::regular);
        QCOMPARE(changed.count(), 0);

        // While quitting, a close re-evaluates nothing.
        m_state->prefs().setShowInDock(false);
        m_windows->showMain();
        // Must be set before the close. The same close with the Dock preference off gave accessory
        // above; here the policy has to stay regular.
        m_windows->setTerminating(true);
        m_windows->mainWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(m_windows->activationPolicy(), WindowManager::ActivationPolicy::regular);
    }

    // A given colour is matched against the presets without regard to case and stored as the
    // preset spells it. Anything else, such as the same hex with a leading #, becomes no colour,
    // while the request itself still goes ahead.
    void newSpaceKeepsOnlyPaletteColoursInThePalettesSpelling()
    {
        const std::string preset = SpaceColor::presets().front().hex;
        const QString lower = QString::fromStdString(preset).toLower();
        const struct {
            std::optional<std::string> given;
            std::optional<std::string> expected;
        } rows[] = {
            {lower.toStdString(), preset},
            {"#" + preset, std::nullopt},
            {"123456", std::nullopt},
            {std::nullopt, std::nullopt},
        };
        // Turned on first so that the check after the loop proves newSpace takes the welcome away.
        m_windows->ui().setShowsWelcome(true);
        std::optional<Uuid> previous;
        for (const auto& row : rows) {
            m_windows->newSpace(std::nullopt, std::string(" Work "), row.given);
            const auto& request = m_windows->ui().newSpace();
            QVERIFY(request);
            QCOMPARE(request->colorHex, row.expected);
            // The name is passed on as given, with its surrounding spaces.
            QCOMPARE(request->name, std::optional<std::string>(" Work "));
            // Every request gets a new id, even with the same name. On the first row previous is
            // empty, so the comparison holds for any id.
            QVERIFY(request->id != previous);
            previous = request->id;
        }
        QVERIFY(!m_windows->ui().showsWelcome());
        QVERIFY(m_windows->mainWindow()->isVisible());
    }

    // Takes three paths through one call: an app bundle fills in the request, a plain file raises
    // an alert, and a bundle with Ombrivel's own identifier is refused.
    void newSpaceFromURLInspectsTheApp()
    {
        const auto folder = m_env->makeFolder("Apps");
        test::FixtureBundle chat;
        chat.bundleName = "Chat";
        m_windows->newSpaceFromURL(chat.write(folder));
        QVERIFY(m_windows->ui().newSpace() && m_windows->ui().newSpace()->app);
        QCOMPARE(m_windows->ui().newSpace()->app->name, std::string("Chat"));

        m_windows->newSpaceFromURL(m_env->writeFile("Apps/Notes.txt", "text"));
        QVERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("That isn\u2019t an app"));

        test::FixtureBundle own;
        own.bundleName = "Self";
        own.bundleID = "com.quillfen.Ombrivel";
        m_windows->newSpaceFromURL(own.write(folder));
        // The alert from the text file was never cleared, so this title also shows that a later
        // alert replaces an earlier one.
        QCOMPARE(m_state->alert()->title, std::string("Self can\u2019t be cloned"));
    }

    // The Automation page's "Try it" runs its link here, without the desktop's opener.
    void theAutomationPagesLinksRunInOmbrivel()
    {
        Space work = test::sampleSpace("Work");
        work.cliSlug = "work";
        m_state->setSpaces({work});
        m_windows->showMain(SidebarItem::page(AppPage::automation));
        // Returns false while the page or the row isn't there yet, which lets the caller poll.
        // QTRY_VERIFY may evaluate it more than once, so a link tried that way must bear repeated
        // clicks; muting again still leaves mutedUntil set.
        const auto tryRow = [this](int row) {
            QWidget* page = m_windows->mainWindow()->findChild<AutomationPage*>();
            const auto rows = page ? page->findChildren<QWidget*>("linkRow") : QList<QWidget*>();
            if (rows.size() <= row)
                return false;
            rows[row]->findChild<QToolButton*>("try")->click();
            return true;
        };
        QTRY_VERIFY(tryRow(3)); // mute it for an hour
        QVERIFY(m_state->spaces().front().mutedUntil);
        // Plain QVERIFY is enough here, because the rows were already found by the step before.
        QVERIFY(tryRow(8)); // a page of Ombrivel: the Terminal page
        QVERIFY(m_windows->ui().sidebar() == SidebarItem::page(AppPage::terminal));
    }

    void anAlertShowsTheMainWindowFirst()
    {
        // Not made yet: made and shown, with the alert on it.
        m_state->showAlert("Couldn\u2019t open Slack \u00B7 Work", "It failed.");
        // The window must be visible as soon as showAlert returns, whereas the box on it may take
        // a turn of the event loop.
        QVERIFY(m_windows->mainWindow() && m_windows->mainWindow()->isVisible());
        auto* view = qobject_cast<MainView*>(m_windows->mainWindow()->centralWidget());
        QTRY_VERIFY(view->alerts().box() && view->alerts().box()->isVisible());
        // Dismissing the box has to clear the alert in the state too.
        view->alerts().box()->reject();
        QVERIFY(!m_state->alert());

        // Hidden: shown again. Clearing an alert shows nothing.
        m_windows->mainWindow()->close();
        QTRY_VERIFY(!m_windows->mainWindow()->isVisible());
        m_state->setAlert(std::nullopt);
        QVERIFY(!m_windows->mainWindow()->isVisible());
        m_state->showAlert("Couldn\u2019t duplicate Slack \u00B7 Work", "No room.");
        QVERIFY(m_windows->mainWindow()->isVisible());
        QTRY_VERIFY(view->alerts().box() && view->alerts().box()->isVisible());
    }

    // The sidebar is kept only if its list contains the space; otherwise it falls back to all
    // spaces. The set holding the space and the filter for its app are kept, while a page, the
    // other set, the running list and another app's filter are not.
    void revealSpaceKeepsASidebarThatListsTheSpace()
    {
        const Space work = test::sampleSpace("Work");
        SpaceSet evening = test::sampleSet("Evening");
        evening.spaceIDs = {work.id};
        const SpaceSet other = test::sampleSet("Other");
        m_state->setSpaces({work});
        m_state->setSets({evening, other});

        const struct {
            SidebarItem before;
            SidebarItem after;
        } rows[] = {
            {SidebarItem::page(AppPage::lock), SidebarItem::all()},
            {SidebarItem::set(evening.id), SidebarItem::set(evening.id)},
            {SidebarItem::set(other.id), SidebarItem::all()},
            {SidebarItem::running(), SidebarItem::all()},
            {SidebarItem::app(work.source.bundleID), SidebarItem::app(work.source.bundleID)},
            {SidebarItem::app("other.bundle"), SidebarItem::all()},
        };
        for (const auto& row : rows) {
            m_windows->ui().setSidebar(row.before);
            // Reset for each row, or the inspector opened by the row before would satisfy the
            // check.
            m_windows->ui().setShowsInspector(false);
            m_windows->revealSpace(work.id);
            QVERIFY(m_windows->ui().sidebar() == row.after);
            QCOMPARE(m_windows->ui().selection(), std::set<Uuid>{work.id});
            QVERIFY(m_windows->ui().showsInspector());
        }

        // An unknown id is still selected; the sidebar stays.
        const Uuid unknown = Uuid::random();
        m_windows->ui().setSidebar(SidebarItem::page(AppPage::lock));
        m_windows->revealSpace(unknown);
        QVERIFY(m_windows->ui().sidebar() == SidebarItem::page(AppPage::lock));
        QCOMPARE(m_windows->ui().selection(), std::set<Uuid>{unknown});
        // None of the reveals above may create the main window: revealSpace changes only the UI
        // state here.
        QVERIFY(!m_windows->mainWindow());
    }

    // Two equal drafts still count as two requests, so the revision, not the draft, tells them
    // apart.
    void showSupportAlwaysRaisesTheRevision()
    {
        m_windows->showSupport(SupportDraft{});
        m_windows->showSupport(SupportDraft{});
        QCOMPARE(m_windows->support().revision(), 2);
    }

    // The host is null before the window exists, while it is minimized and once it is hidden.
    void sheetHostWindowOnlyWhenTheMainWindowCanTakeASheet()
    {
        QVERIFY(!m_windows->sheetHostWindow());
        m_windows->showMain();
        QMainWindow* main = m_windows->mainWindow();
        QApplication::setActiveWindow(main);
        QCOMPARE(m_windows->sheetHostWindow(), main);
        main->showMinimized();
        QVERIFY(!m_windows->sheetHostWindow());
        main->hide();
        QVERIFY(!m_windows->sheetHostWindow());
    }

    void appearanceSwitchesWithoutARestart()
    {
        // A default-constructed QPalette takes the application's palette, so this has to be read
        // before the first switch.
        const QColor system = QPalette().color(QPalette::Window);
        applyAppearance(AppearanceMode::Dark);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);
        applyAppearance(AppearanceMode::Light);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 150);
        // Going back to System must restore the exact starting colour, and it keeps the forced
        // palette from reaching later tests, as the palette is shared by the whole application.
        applyAppearance(AppearanceMode::System);
        QCOMPARE(QApplication::palette().color(QPalette::Window), system);
    }
};

// Creates the QApplication that the widgets need. The moc include must follow, since the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(WindowManagerTest)
#include "WindowManagerTest.moc"
