#include "QtTestSupport.h"

#include "platform/EventLoopWatchdog.h"

#include <QCoreApplication>
#include <QTimer>

#include <thread>

using namespace ovl;

namespace {

// Holds the event loop the way blocking work on the interface's thread would.
void holdTheLoopFor(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

} // namespace

class EventLoopWatchdogTest : public QObject {
    Q_OBJECT

private slots:
    void aHeldLoopIsReportedWithWhereAndAnIdleOneIsNot()
    {
        test::TestEnvironment env;
        const auto report = env.root() / "stalls.txt";
        platform::EventLoopWatchdog watchdog(report, 100);
        // A loop that turns, idle or busy in short pieces, is never held.
        QTest::qWait(300);
        for (int i = 0; i < 10; ++i) {
            QTimer::singleShot(0, [] { holdTheLoopFor(std::chrono::milliseconds(30)); });
            QTest::qWait(40);
        }
        QVERIFY(!std::filesystem::exists(report));

        QTimer::singleShot(0, [] { holdTheLoopFor(std::chrono::milliseconds(400)); });
        QTRY_VERIFY(std::filesystem::exists(report));
        const std::string text = test::readFile(report);
        QVERIFY2(text.rfind("stall ", 0) == 0, text.c_str());
        const int held = std::stoi(text.substr(6));
        QVERIFY2(held >= 250 && held < 2000, text.c_str());
        // The frames name the program they were taken in.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        QVERIFY2(text.find("\n  " + program + "+0x") != std::string::npos, text.c_str());
    }
};

QTEST_GUILESS_MAIN(EventLoopWatchdogTest)
#include "EventLoopWatchdogTest.moc"
