/*
 * Drives the menu bar that makeMainMenu() builds and looks at what comes of it in the windows, the
 * navigation state, the Sets and running copies. walk() turns a menu into lines of text to compare
 * whole; menu(), choose() and setsSubmenu() find menus and items by title. Triggering an item does
 * not open its menu, so where contents or enabled states are settled on opening, aboutToOpen() has
 * to come first. setUpCase() makes the windows, actions, Sets menu and bar, and hands the bar to
 * the windows.
 */
#include "ChildProcess.h"
#include "LockListener.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "services/RunningMonitor.h"
#include "shell/MainMenu.h"
#include "shell/MenuActions.h"
#include "shell/SetsMenu.h"
#include "shell/StandardMenuItem.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace ovl;

namespace {

// One line per item: its title, its key, "(off)" when disabled; "-" for a separator
// and "title >" for a submenu.
QStringList walk(const QMenu& menu)
{
    // Marks are added in a fixed order: submenu, key, off, check. An item with a key reads "Copy
    // [Ctrl+C]", and "Copy [Ctrl+C] (off)" when disabled. Portable text keeps the key names the
    // same in every language.
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        QString line = action->text();
        if (action->menu())
            line += QStringLiteral(" >");
        if (!action->shortcut().isEmpty())
            line += QStringLiteral(" [%1]").arg(action->shortcut().toString(QKeySequence::PortableText));
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        if (action->isChecked())
            line += QStringLiteral(" \u2713");
        lines << line;
    }
    return lines;
}

QMenu* menuTitled(const QMenuBar& bar, const QString& title)
{
    for (QAction* action : bar.actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

QAction* itemTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Opens the menu the way the user does, as far as its items are concerned.
void aboutToOpen(QMenu& menu)
{
    emit menu.aboutToShow();
}

} // namespace

class MainMenuTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<WindowManager> m_windows;
    std::unique_ptr<MenuActions> m_actions;
    std::unique_ptr<SetsMenu> m_sets;
    // Not owned. Whoever gives the windows another bar must point this at it, since menu() looks
    // in here.
    QMenuBar* m_bar = nullptr;

    QMenu& menu(const QString& title)
    {
        QMenu* found = menuTitled(*m_bar, title);
        // A reference must be returned, so there is nothing to go on with; qFatal() ends the whole
        // test program.
        if (!found)
            qFatal("no menu %s", qPrintable(title));
        return *found;
    }
    // Triggers the action without opening the menu, so no aboutToShow is sent. A disabled action
    // ignores trigger(). The QVERIFY2 leaves just this helper when the item is missing, and the
    // calling test goes on with a failure recorded.
    void choose(const QString& menuTitle, const QString& item)
    {
        QAction* action = itemTitled(menu(menuTitle), item);
        QVERIFY2(action, qPrintable(item));
        action->trigger();
    }
    // Each call sends aboutToShow again, which brings the list up to date with the Sets and the
    // focus. Look items up through a new call after a change instead of keeping a QAction from an
    // earlier one.
    QMenu& setsSubmenu()
    {
        QMenu* sets = itemTitled(menu("Spaces"), "Space Sets")->menu();
        aboutToOpen(*sets);
        return *sets;
    }

protected:
    void setUpCase() override
    {
        m_windows = std::make_unique<WindowManager>(*m_state);
        m_actions = std::make_unique<MenuActions>(*m_state, *m_windows);
        m_sets = std::make_unique<SetsMenu>(*m_actions);
        auto bar = makeMainMenu(*m_actions, *m_sets);
        m_bar = bar.get();
        m_windows->setMainMenu(std::move(bar));
    }
    void tearDownCase() override
    {
        m_windows.reset();
        m_sets.reset();
        m_actions.reset();
    }

private slots:
    void theMenuBarHoldsEveryMenuInOrderWithItsKeys()
    {
        QStringList titles;
        for (const QAction* action : m_bar->actions())
            titles << action->text();
        // No application menu: its items went where Linux desktops keep them.
        QCOMPARE(titles, (QStringList{"File", "Edit", "Go", "Spaces", "Window", "Help"}));

        const struct {
            QString menu;
            QStringList items;
        } menus[] = {
            {"File",
             {"New Space\u2026 [Ctrl+N]", "Restore from Backup\u2026 [Ctrl+O]", "-", "Close Window [Ctrl+W]",
              "Quit [Ctrl+Q]"}},
            {"Edit",
             {"Undo [Ctrl+Z]", "Redo [Ctrl+Shift+Z]", "-", "Cut [Ctrl+X]", "Copy [Ctrl+C]", "Paste [Ctrl+V]",
              "Select All [Ctrl+A]", "-", "Find\u2026 [Ctrl+F]", "-", "Preferences\u2026 [Ctrl+,]"}},
            {"Go",
             {"All Spaces", "Running", "-", "Space Sets", "App Lock", "Shortcuts", "Notifications",
              "Sign-in Links", "Terminal", "Backups", "Automation", "Storage", "General", "New Spaces",
              "Updates"}},
            {"Spaces",
             {"Space Switcher [Ctrl+K]", "-", "Open All Spaces", "Quit All Spaces", "-", "Space Sets >", "-",
              "Lock All Spaces [Ctrl+Shift+L]", "-", "Update Outdated Spaces",
              "Install the ombrix Command\u2026"}},
            {"Window", {"Minimize [Ctrl+M]", "Maximize", "Hide Ombrivel [Ctrl+H]", "-", "Ombrivel [Ctrl+0]"}},
            {"Help",
             {"Welcome to Ombrivel", "Ombrivel Website", "-", "Report a Bug\u2026", "Suggest a Feature\u2026",
              "Contact Support\u2026", "-", "Check for Updates\u2026", "About Ombrivel"}},
        };
        // These menus are walked without aboutToOpen(), so the Edit items stand enabled here
        // whatever has the focus; opening the menu is what turns them off.
        for (const auto& expected : menus)
            QCOMPARE(walk(menu(expected.menu)), expected.items);

        // The window carries the menu bar, whether it existed before or comes after.
        m_windows->showMain();
        QCOMPARE(m_windows->mainWindow()->menuBar(), m_bar);
        auto second = makeMainMenu(*m_actions, *m_sets);
        QMenuBar* replacement = second.get();
        m_windows->setMainMenu(std::move(second));
        QCOMPARE(m_windows->mainWindow()->menuBar(), replacement);
        m_bar = replacement;
    }

    void keysOfTheMainWindowReachTheItems()
    {
        m_windows->showMain();
        QMainWindow* main = m_windows->mainWindow();
        // Shortcuts go to the active window, and activation comes from the window system some time
        // after show(); a key sent sooner could be lost.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(main));
        QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(m_windows->ui().searchFocusRequest(), 1);
        QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(m_windows->ui().sidebar() == SidebarItem::page(AppPage::general));
        QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(m_windows->ui().newSpace());
    }

    void quitOmbrivelEndsTheRunLoopTheUsualWay()
    {
        m_windows->showMain();
        bool aboutToQuit = false;
        // The handler writes to a local of this test; a single-shot connection keeps a later
        // aboutToQuit from reaching it again.
        connect(
            qApp, &QCoreApplication::aboutToQuit, this, [&aboutToQuit] { aboutToQuit = true; },
            Qt::SingleShotConnection);
        // Queued, so that Quit is chosen once exec() is running; before that there would be no
        // loop for it to end.
        QTimer::singleShot(0, this, [this] { choose("File", "Quit"); });
        // Without a working Quit, exec() would not return. After five seconds this ends it with 1,
        // and the comparison with 0 fails instead of hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(aboutToQuit);
    }

    void editCommandsGoToTheFocusedWidgetAndAreOfferedOnlyWhenItTakesThem()
    {
        m_windows->showMain();
        QMainWindow* main = m_windows->mainWindow();
        // Two widgets with known behaviour take the place of the window's content: a line edit
        // takes edit commands, a button does not. setCentralWidget() gives them to the window,
        // which deletes them.
        auto* content = new QWidget;
        auto* field = new QLineEdit(QStringLiteral("hello"));
        auto* button = new QPushButton(QStringLiteral("Button"));
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(field);
        layout->addWidget(button);
        main->setCentralWidget(content);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(main));

        QMenu& edit = menu("Edit");
        button->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        aboutToOpen(edit);
        for (const QString item : {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"})
            QVERIFY2(!itemTitled(edit, item)->isEnabled(), qPrintable(item));
        QVERIFY(itemTitled(edit, "Find\u2026")->isEnabled());
        // Closed again, every command takes its key once more.
        emit edit.aboutToHide();
        // A disabled action's shortcut does not fire. Items left off after closing would make
        // Ctrl+C dead for a field focused later.
        QVERIFY(itemTitled(edit, "Copy")->isEnabled());

        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        aboutToOpen(edit);
        for (const QString item : {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"})
            QVERIFY2(itemTitled(edit, item)->isEnabled(), qPrintable(item));
        itemTitled(edit, "Select All")->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("hello"));
        // Each step needs the one before: Cut takes the selected "hello", leaving the field empty
        // and the word on the clipboard, and Undo brings it back.
        itemTitled(edit, "Cut")->trigger();
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        itemTitled(edit, "Undo")->trigger();
        QCOMPARE(field->text(), QStringLiteral("hello"));

        // Window commands act on the active window; Maximize only on one that can grow.
        QMenu& window = menu("Window");
        aboutToOpen(window);
        QVERIFY(itemTitled(window, "Maximize")->isEnabled());
        itemTitled(window, "Maximize")->trigger();
        QVERIFY(main->isMaximized());
        choose("File", "Close Window");
        QTRY_VERIFY(!main->isVisible());
        QCOMPARE(m_windows->mainWindow(), main); // only hidden
    }

    void hideHidesEveryWindowOfOmbrivels()
    {
        m_windows->showMain();
        m_windows->showAbout();
        choose("Window", "Hide Ombrivel");
        QVERIFY(!m_windows->mainWindow()->isVisible());
        QVERIFY(!m_windows->aboutWindow()->isVisible());
        QVERIFY(!m_windows->hasVisibleWindow());
    }

    void itemsReachTheWindowsAndTheNavigationState()
    {
        MainUIState& ui = m_windows->ui();
        const struct {
            QString menu;
            QString item;
            SidebarItem sidebar;
        } rows[] = {
            {"Edit", "Preferences\u2026", SidebarItem::page(AppPage::general)},
            {"Go", "All Spaces", SidebarItem::all()},
            {"Go", "Running", SidebarItem::running()},
            {"Go", "Space Sets", SidebarItem::page(AppPage::sets)},
            {"Go", "App Lock", SidebarItem::page(AppPage::lock)},
            {"Go", "Shortcuts", SidebarItem::page(AppPage::shortcuts)},
            {"Go", "Notifications", SidebarItem::page(AppPage::notifications)},
            {"Go", "Sign-in Links", SidebarItem::page(AppPage::links)},
            {"Go", "Terminal", SidebarItem::page(AppPage::terminal)},
            {"Go", "Backups", SidebarItem::page(AppPage::backups)},
            {"Go", "Automation", SidebarItem::page(AppPage::automation)},
            {"Go", "Storage", SidebarItem::page(AppPage::storage)},
            {"Go", "General", SidebarItem::page(AppPage::general)},
            {"Go", "New Spaces", SidebarItem::page(AppPage::spaces)},
            {"Go", "Updates", SidebarItem::page(AppPage::updates)},
            {"Spaces", "Install the ombrix Command\u2026", SidebarItem::page(AppPage::terminal)},
        };
        for (const auto& row : rows) {
            // Hidden first, so that each row shows that its own item brings the window up. Before
            // the first row there may be no window yet.
            if (m_windows->mainWindow())
                m_windows->mainWindow()->hide();
            // A place that no row expects, so an item that does nothing is caught even when the
            // row before led to the same page.
            ui.setSidebar(SidebarItem::app("com.example.elsewhere"));
            choose(row.menu, row.item);
            QVERIFY2(ui.sidebar() == row.sidebar, qPrintable(row.item));
            QVERIFY2(m_windows->mainWindow()->isVisible(), qPrintable(row.item));
        }

        choose("Edit", "Find\u2026");
        choose("Edit", "Find\u2026");
        // A count and not a flag: asking twice gives 2, so a second Find is still seen as a new
        // request.
        QCOMPARE(ui.searchFocusRequest(), 2);

        choose("Help", "Welcome to Ombrivel");
        QVERIFY(ui.showsWelcome());
        choose("File", "New Space\u2026");
        QVERIFY(!ui.showsWelcome());
        // Started from the menu, a new Space has no app, name or color filled in, and the request
        // puts the welcome away.
        QVERIFY(ui.newSpace() && !ui.newSpace()->app && !ui.newSpace()->name && !ui.newSpace()->colorHex);

        using Kind = SupportRequest::Kind;
        const std::pair<QString, Kind> support[] = {
            {"Report a Bug\u2026", Kind::problem},
            {"Suggest a Feature\u2026", Kind::idea},
            {"Contact Support\u2026", Kind::question},
        };
        // Compared by steps, since the draft alone might be unchanged: each of the three items
        // must raise the revision by exactly one.
        int revision = m_windows->support().revision();
        for (const auto& [item, kind] : support) {
            choose("Help", item);
            QCOMPARE(m_windows->support().draft(), (SupportDraft{kind, "", "", std::nullopt, std::nullopt}));
            QCOMPARE(m_windows->support().revision(), ++revision);
            QVERIFY(m_windows->supportWindow()->isVisible());
        }

        choose("Help", "About Ombrivel");
        QVERIFY(m_windows->aboutWindow()->isVisible());
        m_windows->mainWindow()->hide();
        choose("Window", "Ombrivel");
        QVERIFY(m_windows->mainWindow()->isVisible());
    }

    void theSetsSubmenuWithoutSetsOffersOnlyNewAndManage()
    {
        QCOMPARE(walk(setsSubmenu()), (QStringList{"New Set\u2026", "Manage Sets\u2026"}));
        choose("Spaces", "Space Sets"); // the submenu's own item does nothing
        itemTitled(setsSubmenu(), "New Set\u2026")->trigger();
        const auto& request = m_windows->ui().editSet();
        QVERIFY(request && !request->setID && request->spaceIDs.empty() && !request->name);
        itemTitled(setsSubmenu(), "Manage Sets\u2026")->trigger();
        QVERIFY(m_windows->ui().sidebar() == SidebarItem::page(AppPage::sets));
    }

    void theSetsSubmenuListsTheSetsInOrderWithTheFocusChecked()
    {
        // Stored out of order: the lower sortIndex first, for equal ones the earlier made.
        SpaceSet home = test::sampleSet("Home", 1, 1700000000);
        // With Home at index 1 and the others at 0, Home comes last although it was made first;
        // Rock & Roll (1700000100) precedes Work (1700000500).
        SpaceSet work = test::sampleSet("Work", 0, 1700000500);
        SpaceSet rock = test::sampleSet("Rock & Roll", 0, 1700000100);
        work.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        m_state->setSets({home, work, rock});
        // A single ampersand in an action's text marks the access key, so the Set's name gets it
        // doubled to show one.
        QCOMPARE(walk(setsSubmenu()),
                 (QStringList{"\U0001F4BC Rock && Roll", "\U0001F4BC Work", "\U0001F4BC Home", "-",
                              "New Set\u2026", "Manage Sets\u2026"}));
        QCOMPARE(itemTitled(setsSubmenu(), "\U0001F4BC Work")->toolTip(),
                 QStringLiteral("Focus on Work (Ctrl+Alt+1)"));

        // Choosing a Set focuses on it; the check mark follows at the next opening.
        itemTitled(setsSubmenu(), "\U0001F4BC Work")->trigger();
        // Focusing may finish on a later turn of the event loop, so it is awaited, while Stop
        // Focusing below is checked at once.
        QTRY_VERIFY(m_state->setFocus() && m_state->setFocus()->setID == work.id);
        QCOMPARE(m_state->setFocus()->source, SetFocus::Source::Manual);
        QCOMPARE(walk(setsSubmenu()),
                 (QStringList{"\U0001F4BC Rock && Roll", "\U0001F4BC Work \u2713", "\U0001F4BC Home", "-",
                              "Stop Focusing", "-", "New Set\u2026", "Manage Sets\u2026"}));

        // Choosing the focused Set again is no toggle: the focus stays on it.
        itemTitled(setsSubmenu(), "\U0001F4BC Work")->trigger();
        // Nothing is expected to change, so there is nothing to wait for; one round of events
        // gives a mistaken toggle the chance to show.
        QCoreApplication::processEvents();
        QVERIFY(m_state->setFocus() && m_state->setFocus()->setID == work.id);

        itemTitled(setsSubmenu(), "Stop Focusing")->trigger();
        QVERIFY(!m_state->setFocus());
        // Back to six lines: three Sets, a separator and the two last items. Stop Focusing and its
        // separator made it eight.
        QCOMPARE(walk(setsSubmenu()).size(), 6);
    }

    void aSetsToolTipNamesItsShortcutByTheKeysPressedHere()
    {
        SpaceSet work = test::sampleSet("Work");
        QCOMPARE(SetsMenu::toolTip(work), std::nullopt);
        work.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        QCOMPARE(SetsMenu::toolTip(work), std::optional<QString>("Focus on Work (Ctrl+Alt+1)"));
        work.hotKey = KeyCombo{40, KeyCombo::kControlKey | KeyCombo::kShiftKey | KeyCombo::kCmdKey, "K"};
        // Cmd without Control is shown as Ctrl, as in Ctrl+Alt+1 above. With Control pressed too,
        // Ctrl is already taken, so the combination needs Super as well.
        QCOMPARE(SetsMenu::toolTip(work), std::optional<QString>("Focus on Work (Ctrl+Shift+Super+K)"));
        QCOMPARE(SetsMenu::itemTitle(work), QStringLiteral("\U0001F4BC Work"));
    }

    void quitAllSpacesMarksEachRunningCopyThenAsksItToQuit()
    {
        const Space work = test::sampleSpace("Work");
        const Space idle = test::sampleSpace("Idle");
        m_state->setSpaces({idle, work});
        RunningMonitor& running = m_state->running();
        QSignalSpy stopping(&running, &RunningMonitor::stoppingChanged);

        // Nothing running: nothing marked, nothing asked.
        choose("Spaces", "Quit All Spaces");
        QCOMPARE(stopping.count(), 0);

        // A copy that ends by its own hand when asked, later than at once, so that a
        // forced end would show in its status.
        test::ChildProcess copy(
            {"/bin/sh", "-c", "trap 'sleep 0.3; exit 7' TERM; while :; do sleep 0.1; done"},
            test::copyVariables(work));
        // The monitor has to have noticed the copy first; otherwise Quit All Spaces would find
        // nothing running, as above.
        QTRY_VERIFY_WITH_TIMEOUT(running.isRunning(work.id), 5000);
        choose("Spaces", "Quit All Spaces");
        // Read while the shell is still in its 0.3 second sleep: the mark is set at once. Idle,
        // which has no process, must not be in the set.
        QCOMPARE(running.stopping(), std::set<std::string>{work.copyBundleID()});
        // 7 comes from the script's own TERM trap; a process killed by force would give no such
        // exit code.
        QCOMPARE(copy.wait(std::chrono::seconds(5)), std::optional<int>(7));
        QTRY_VERIFY_WITH_TIMEOUT(!running.isRunning(work.id), 5000);
    }

    void lockAllSpacesTellsEveryCopy()
    {
        test::LockListener listener;
        // Listening has to begin before the item is chosen, as a bus signal is not kept for those
        // who connect later.
        QVERIFY(listener.listen());
        choose("Spaces", "Lock All Spaces");
        QTRY_COMPARE(listener.objects, QStringList{"all"});
    }

    void restoreFromBackupAsksForAFileThenShowsTheMainWindow()
    {
        // The panel does not block: the item returns with it shown.
        const auto panel = [] {
            // Looked up anew at each call, and null once the dialog has closed, so a pointer to a
            // finished dialog is not used.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible() ? dialog : nullptr;
        };
        choose("File", "Restore from Backup\u2026");
        QVERIFY(panel());
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Restore a Space"));
        panel()->reject();
        QCoreApplication::processEvents();
        QVERIFY(!m_windows->mainWindow());

        // Not a backup: the restore says so, over the main window.
        const auto backup = m_env->writeFile("Work.ombrix", "not a zip");
        choose("File", "Restore from Backup\u2026");
        QVERIFY(panel());
        panel()->selectFile(QString::fromStdString(backup.string()));
        // accept() is protected in QFileDialog and public in QDialog. The cast gets past that, and
        // the virtual call still runs the file dialog's version.
        static_cast<QDialog*>(panel())->accept();
        QTRY_VERIFY(m_windows->mainWindow() && m_windows->mainWindow()->isVisible());
        QTRY_VERIFY(m_state->alert());
        QCOMPARE(m_state->alert()->title, std::string("Couldn\u2019t restore that backup"));
        QVERIFY(m_state->spaces().empty());
    }
};

QTEST_MAIN(MainMenuTest)
#include "MainMenuTest.moc"
