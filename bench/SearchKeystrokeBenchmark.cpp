// One keystroke in the main window's search field with 1,000 Spaces, as a user types
// it: the key goes to the real window through the window system's path, the field,
// the sidebar and the Space list take it, and the time runs until the window's
// repaint has reached the X server. The anchor, measured in the same rounds in turns
// with it, is the same keystroke in a bare field of a window of its own.
// The aim: one frame, 16 ms. Needs a display (bench/run.sh brings Xvfb).
// Usage: bench_search_keystroke; OVL_BENCH_RUNS sets the rounds (default 5).

#include "BenchSpaces.h"
#include "Figures.h"

#include "shell/WindowManager.h"
#include "state/AppState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

using namespace ovl;
using bench::median;
using bench::millisecondsSince;
using Clock = bench::BenchClock;

namespace {

// Counts the paints of every widget, to know when a window is done repainting.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Waits until the X server has handled everything sent to it so far.
void syncWithServer()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Handles what the key set off, to the end of the repaint it asked for: until a turn
// of the event loop paints nothing more, then until the server drew it.
void finishRepaint(PaintCounter& counter)
{
    for (int idle = 0; idle < 2;) {
        const int before = counter.paints;
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
        idle = counter.paints == before ? idle + 1 : 0;
    }
    syncWithServer();
}

double keystroke(QWidget& field, char key, PaintCounter& counter)
{
    const auto start = Clock::now();
    QWindow* window = field.window()->windowHandle();
    if (key == '\b')
        QTest::keyClick(window, Qt::Key_Backspace);
    else
        QTest::keyClick(window, key);
    finishRepaint(counter);
    return millisecondsSince(start);
}

void settle(PaintCounter& counter)
{
    for (int i = 0; i < 5; ++i) {
        finishRepaint(counter);
        QTest::qWait(20);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_search_keystroke: skipped, needs a display (bench/run.sh brings one)\n");
        return 0;
    }
    QTemporaryDir root;
    qputenv("OVL_ROOT", root.path().toUtf8());
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    PaintCounter counter;
    app.installEventFilter(&counter);

    constexpr int kCount = 1000;
    AppState state;
    state.setSpaces(bench::makeSpaces(kCount));
    WindowManager windows(state);
    windows.showMain();
    QWidget* main = windows.mainWindow();
    if (!main || !QTest::qWaitForWindowExposed(main, 20000)) {
        std::fprintf(stderr, "bench_search_keystroke: the main window did not show\n");
        return 1;
    }
    auto* field = main->findChild<QLineEdit*>(QStringLiteral("sidebarSearch"));
    if (!field) {
        std::fprintf(stderr, "bench_search_keystroke: no search field\n");
        return 1;
    }

    QWidget anchorWindow;
    auto* anchorField = new QLineEdit(&anchorWindow);
    (new QVBoxLayout(&anchorWindow))->addWidget(anchorField);
    anchorWindow.resize(main->size());
    anchorWindow.show();
    if (!QTest::qWaitForWindowExposed(&anchorWindow, 20000))
        return 1;

    // Typing "space 12" and taking it back, key by key: from every Space shown to one.
    const std::string typed = "space 12\b\b\b\b\b\b\b\b";
    const int rounds = bench::runCount(5);
    bench::Pairing keys;
    std::vector<double> narrowing;
    for (int round = -1; round < rounds; ++round) {
        for (char key : typed) {
            main->activateWindow();
            field->setFocus();
            settle(counter);
            const double ours = keystroke(*field, key, counter);
            anchorWindow.activateWindow();
            anchorField->setFocus();
            settle(counter);
            const double anchor = keystroke(*anchorField, key, counter);
            // The first round is not counted: it lays out what a first keystroke makes once.
            if (round >= 0) {
                keys.add(ours / 1000, anchor / 1000);
                if (key != '\b')
                    narrowing.push_back(ours);
            }
            if (key == '2' && (field->text() != "space 12" || anchorField->text() != "space 12")) {
                std::fprintf(stderr, "bench_search_keystroke: the keys did not reach the fields\n");
                return 1;
            }
        }
    }
    std::printf(
        "search keystroke, %d Spaces, key to repaint through the main window (%d rounds of %zu keys)\n",
        kCount, rounds, typed.size());
    std::printf("  keystroke:          %6.2f ms median (%.2f to %.2f; keys that narrow the list %.2f; aim <= "
                "16 ms)\n",
                median(keys.ours) * 1000, *std::min_element(keys.ours.begin(), keys.ours.end()) * 1000,
                *std::max_element(keys.ours.begin(), keys.ours.end()) * 1000, median(narrowing));
    std::printf("  bare field anchor:  %6.2f ms median (ratio %.1f, %.1f to %.1f)\n",
                keys.anchorMedian() * 1000, keys.ratio(), keys.ratioLow(), keys.ratioHigh());
    return 0;
}
