#include "LockListener.h"
#include "QtTestSupport.h"

#include "shell/MenuBarActions.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"

#include <QMainWindow>

#include <memory>

using namespace ovl;

// The menu-bar panel's actions in the running program: the window manager's pages
// and sheet, and the lock message on the session bus.
class MenuBarActionsTest : public QObject {
    Q_OBJECT

private slots:
    void theProgramsActionsReachTheWindowsAndTheCopies()
    {
        test::TestEnvironment env;
        AppState state;
        WindowManager windows(state);
        const auto actions = menuBarActions(state, windows);
        actions.showPage(AppPage::updates);
        QVERIFY(windows.mainWindow() && windows.mainWindow()->isVisible());
        QCOMPARE(windows.ui().sidebar(), SidebarItem::page(AppPage::updates));
        actions.newSpace(std::nullopt);
        QVERIFY(windows.ui().newSpace() && !windows.ui().newSpace()->app);

        test::LockListener listener;
        QVERIFY(listener.listen());
        actions.lockAll();
        QTRY_COMPARE(listener.objects, QStringList{"all"});
    }
};

QTEST_MAIN(MenuBarActionsTest)
#include "MenuBarActionsTest.moc"
