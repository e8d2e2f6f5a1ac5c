/*
 * Pins down when afterFirstFrame() runs the work given to it: after the first paint of a shown
 * window, on a later turn of the event loop when no window is shown, and still when the window has
 * been deleted. Each test notes the run in a local that the lambda captures, and lets QTRY_ macros
 * turn the event loop until it happens.
 */
#include "shell/FirstFrame.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

using namespace ovl;

namespace {

// Counts its paints, so that what runs after the first frame can see it was painted.
class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class FirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void theWorkWaitsForTheShownWindowsFirstPaintAndRunsOnce()
    {
        PaintCounter window;
        window.resize(400, 300);
        window.show();
        int runs = 0;
        // Starts at -1, so work that runs before the first paint (0) fails the check below as
        // surely as work that never runs.
        int paintsWhenRun = -1;
        afterFirstFrame(&window, [&] {
            ++runs;
            paintsWhenRun = window.paints;
        });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintsWhenRun >= 1);
        // Later exposures run nothing again.
        window.hide();
        window.show();
        QTRY_VERIFY(window.windowHandle()->isExposed());
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void withNoWindowShownTheWorkRunsOnTheNextTurnOfTheEventLoop()
    {
        QWidget hidden;
        int runs = 0;
        afterFirstFrame(&hidden, [&] { ++runs; });
        afterFirstFrame(nullptr, [&] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 2);
    }

    void aWindowThatGoesBeforeItsFirstFrameStillLetsTheWorkRun()
    {
        auto* window = new QWidget;
        window->show();
        bool ran = false;
        afterFirstFrame(window, [&] { ran = true; });
        delete window;
        QTRY_VERIFY(ran);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
