// The main window driven as a user would, on a real display: keys and the pointer
// through xdotool, files dragged in from another program through the display's drag
// and drop. The outcome is read from the navigation and application state.

#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/main/MainView.h"
#include "ui/newspace/NewSpacePresenter.h"
#include "ui/newspace/NewSpaceView.h"
#include "ui/sidebar/SidebarRow.h"
#include "ui/sidebar/SidebarView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>

#include <memory>

using namespace ovl;

namespace {

// A ceiling in milliseconds, not a delay: the waits given this value end as soon as their
// condition holds, so a generous limit costs time only when a test fails.
constexpr int kTimeout = 20000;

// xdotool takes its coordinates as command-line text, so pixel values go through here before
// joining an argument list.
QString at(int value)
{
    return QString::number(value);
}

} // namespace

// Each test seeds the state or a file, shows the window and sends input from an outside process.
// That input arrives through the display some time after xdotool has ended, so outcomes are polled
// with QTRY macros and a plain QVERIFY follows only once a poll has settled the matter.
class MainWindowDisplayTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<WindowManager> m_windows;
    // Held by pointer so that the reference start() returns stays valid when the vector grows:
    // dragIn keeps its source while xdotool() appends another process.
    std::vector<std::unique_ptr<QProcess>> m_processes;

    // The cast is dereferenced unchecked, so the main window must exist and hold a MainView as its
    // central widget before this or sidebar() is called.
    MainView& view() const { return *qobject_cast<MainView*>(m_windows->mainWindow()->centralWidget()); }
    SidebarView& sidebar() const { return view().sidebar(); }

    // Returns without waiting for the program to run or end. The process stays owned by
    // m_processes until tearDownCase.
    QProcess& start(const QString& program, const QStringList& arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.start(program, arguments);
        return process;
    }

    // Runs xdotool without blocking this program's event loop, which answers the
    // display's drag messages while it runs.
    bool xdotool(const QStringList& arguments)
    {
        QProcess& process = start(QStringLiteral("xdotool"), arguments);
        // start() has already moved the state away from NotRunning, so this wait cannot pass
        // before the run has begun. On a timeout the exit code is not read.
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kTimeout) &&
               process.exitCode() == 0;
    }

    // rect() is in the widget's own coordinates and xdotool wants global ones. A 200 by 100 widget
    // placed at (300, 400) has its centre at (99, 49), which gives (399, 449).
    QPoint centreOf(const QWidget& widget) const { return widget.mapToGlobal(widget.rect().center()); }

    // Keys from xdotool go to the window that has the focus, so the window must be active, not
    // merely visible, before a test types.
    void showMainWindow()
    {
        m_windows->showMain();
        QMainWindow* window = m_windows->mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, ovl::test::kWindowWait));
    }

    // Drags what the drag source is given from its window to `target` (global
    // coordinates) and lets go there; answers whether the drop was taken.
    bool dragIn(const QStringList& what, QPoint target)
    {
        QProcess& source = start(QStringLiteral(OVL_DRAG_SOURCE), what);
        QString window;
        // The source's window appears some time after its process starts, so the search is
        // repeated until it prints an id.
        const bool shown = QTest::qWaitFor(
            [&] {
                QProcess search;
                search.start(QStringLiteral("xdotool"),
                             {"search", "--onlyvisible", "--name", "^ovl-drag-source$"});
                // Blocking is harmless here: the button is not pressed yet, so no drag is waiting
                // for this program's answers.
                search.waitForFinished();
                // xdotool prints one id per line and the first is taken. No match leaves an empty
                // string, which makes the wait try again.
                window = QString::fromUtf8(search.readAllStandardOutput()).split('\n').value(0).trimmed();
                return !window.isEmpty();
            },
            kTimeout);
        if (!shown)
            return false;
        // The pointer moves in a few steps, as a hand would, so that both ends hear of it.
        const QStringList moves{"mousemove",
                                "--window",
                                window,
                                "80",
                                "50",
                                "mousedown",
                                "1",
                                "sleep",
                                "0.3",
                                "mousemove",
                                at(target.x() - 40),
                                at(target.y() - 30),
                                "sleep",
                                "0.2",
                                "mousemove",
                                at(target.x() - 5),
                                at(target.y() - 5),
                                "sleep",
                                "0.2",
                                "mousemove",
                                at(target.x()),
                                at(target.y()),
                                "sleep",
                                "0.3",
                                "mouseup",
                                "1"};
        // The first position is relative to the source window, the later ones are global. For a
        // target of (500, 400) the pointer passes (460, 370) and (495, 395) before it lets go at
        // (500, 400).
        if (!xdotool(moves))
            return false;
        // The source's verdict is read only after it has ended, when its output is complete.
        if (!QTest::qWaitFor([&] { return source.state() == QProcess::NotRunning; }, kTimeout))
            return false;
        return source.readAllStandardOutput().trimmed() == "accepted";
    }

    // Presses on one widget and lets go over another, in this program.
    bool dragWithin(const QWidget& from, const QWidget& to)
    {
        // Both points are taken before the press, so rows that shift during the drag do not change
        // where the pointer goes.
        const QPoint start = centreOf(from);
        const QPoint end = centreOf(to);
        // The first step moves 12 pixels down with the button held, beyond Qt's default drag
        // distance of 10, so the press becomes a drag and not a click. The last 4 pixels are a
        // move of their own over the target.
        return xdotool({"mousemove",
                        at(start.x()),
                        at(start.y()),
                        "mousedown",
                        "1",
                        "sleep",
                        "0.2",
                        "mousemove",
                        at(start.x()),
                        at(start.y() + 12),
                        "sleep",
                        "0.2",
                        "mousemove",
                        at(end.x()),
                        at(end.y() - 4),
                        "sleep",
                        "0.2",
                        "mousemove",
                        at(end.x()),
                        at(end.y()),
                        "sleep",
                        "0.3",
                        "mouseup",
                        "1"});
    }

    // The three Set rows are shown, one under the other.
    bool setRowsLaidOut() const
    {
        const auto rows = sidebar().rows(QStringLiteral("Sets"));
        return rows.size() == 3 &&
               std::all_of(rows.begin(), rows.end(),
                           [](const SidebarRow* shown) { return shown->isVisible(); }) &&
               rows[0]->y() < rows[1]->y() && rows[1]->y() < rows[2]->y();
    }

    // A message box is a top-level window of its own, so it is not looked for under the main view.
    // A hidden box counts as gone even if its object still exists.
    QMessageBox* shownQuestion() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

protected:
    void setUpCase() override
    {
        OVL_QREQUIRE_DISPLAY();
        m_windows = std::make_unique<WindowManager>(*m_state);
    }
    // A drag that failed or timed out can leave its process running, perhaps with the pointer
    // still engaged. Such a process is killed and waited for, since a QProcess should not be
    // destroyed while its program runs.
    void tearDownCase() override
    {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        m_processes.clear();
        m_windows.reset();
    }

private slots:
    void typingASearchAndReturnOpensTheBestMatchAndTheArrowsMove()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Notion", 1);
        m_state->setSpaces({work, home});
        showMainWindow();

        const QPoint field = centreOf(*sidebar().searchField());
        QVERIFY(xdotool({"mousemove", at(field.x()), at(field.y()), "click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(sidebar().isSearchFocused(), kTimeout);
        QVERIFY(xdotool({"type", "--delay", "40", "home"}));
        // Return must not be sent until the whole word has arrived, or it would act on a partial
        // search such as "hom".
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->ui().search(), std::string("home"), kTimeout);
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->ui().selection() == std::set<Uuid>{home.id}, kTimeout);
        QVERIFY(m_windows->ui().sidebar() == SidebarItem::all());
        // The focus has to remain in the field, because the ctrl+a and BackSpace that follow are
        // meant for its text.
        QVERIFY(sidebar().isSearchFocused());

        // Emptied, then the arrows: down leaves the field for the list and steps on.
        QVERIFY(xdotool({"key", "ctrl+a", "BackSpace"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->ui().search(), std::string(), kTimeout);
        QVERIFY(xdotool({"key", "Down"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->ui().sidebar() == SidebarItem::running(), kTimeout);
        QVERIFY(sidebar().isListFocused());
        // The list runs from running to Slack to Notion, so two steps down reach Home's app and
        // the one step up below comes back to Work's.
        QVERIFY(xdotool({"key", "Down", "Down"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->ui().sidebar() == SidebarItem::app(home.source.bundleID),
                                 kTimeout);
        QVERIFY(xdotool({"key", "Up"}));
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->ui().sidebar() == SidebarItem::app(work.source.bundleID),
                                 kTimeout);
        QCOMPARE(view().shownTitle(), QStringLiteral("Slack"));
    }

    void anAppDroppedOnTheWindowOpensTheNewSpaceSheetWithIt()
    {
        test::FixtureBundle chat;
        chat.bundleName = "Chat";
        const auto app = chat.write(m_env->makeFolder("Apps"));
        showMainWindow();

        QVERIFY(dragIn({"--file", QString::fromStdString(app.string())}, centreOf(view())));
        // The request and its app are checked separately, as the first may exist without the
        // second. The next line dereferences both.
        QTRY_VERIFY_WITH_TIMEOUT(m_windows->ui().newSpace() && m_windows->ui().newSpace()->app, kTimeout);
        QCOMPARE(m_windows->ui().newSpace()->app->name, std::string("Chat"));
        QTRY_VERIFY_WITH_TIMEOUT(
            view().newSpaceSheets().sheet() && view().newSpaceSheets().sheet()->isVisible(), kTimeout);
        QVERIFY(!m_windows->ui().isDropTargeted());
        // Nothing is made until the user goes on in the sheet.
        QVERIFY(m_state->spaces().empty());
        view().newSpaceSheets().sheet()->reject();
        QTRY_VERIFY(!m_windows->ui().newSpace());
    }

    void aBackupDroppedOnTheWindowAsksBeforeRestoring()
    {
        // The content is deliberately no backup: the question has to come up from the dropped file
        // alone, before any restoring is tried.
        const auto backup = m_env->writeFile("Downloads/Work.ombrix", "not really a backup");
        showMainWindow();

        QVERIFY(dragIn({"--file", QString::fromStdString(backup.string())}, centreOf(view())));
        QTRY_VERIFY_WITH_TIMEOUT(shownQuestion(), kTimeout);
        QCOMPARE(shownQuestion()->text(), QStringLiteral("Restore \u201CWork.ombrix\u201D as a new Space?"));
        shownQuestion()->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!shownQuestion());
        QVERIFY(m_state->spaces().empty());
        // An attempt to restore this content could not have succeeded, so the absence of both a
        // Space and an alert shows that Cancel stopped it beforehand.
        QVERIFY(!m_state->alert());
    }

    void setRowsReorderByDrag()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        std::vector<SpaceSet> sets;
        for (int i = 0; i < 3; ++i)
            sets.push_back(test::sampleSet("Set " + std::to_string(i + 1), i));
        m_state->setSpaces({work});
        m_state->setSets(sets);
        showMainWindow();
        const auto row = [this](const SpaceSet& set) { return sidebar().rowFor(SidebarItem::set(set.id)); };
        // Read from the state through sortSets, not from the widgets, so the test sees the stored
        // order and not just where the rows are drawn.
        const auto order = [this] {
            QStringList names;
            for (const SpaceSet& set : sortSets(m_state->sets()))
                names << QString::fromStdString(set.name);
            return names;
        };

        // Dropping the third row on the first moves it to the front and shifts the others down: 1,
        // 2, 3 becomes 3, 1, 2. Swapping the two would give 3, 2, 1 and fail.
        QVERIFY(dragWithin(*row(sets[2]), *row(sets[0])));
        QTRY_COMPARE_WITH_TIMEOUT(order(), (QStringList{"Set 3", "Set 1", "Set 2"}), kTimeout);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(MainWindowDisplayTest)
#include "MainWindowDisplayTest.moc"
