/*
 * Starts a small windowed app from a bundle and waits until BuildCommands names it as the app in
 * front, then activates a window of the test's own and waits until no app is offered.
 */
#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "QtTestSupport.h"

#include "builder/AppInfo.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"

#include <QWidget>

using namespace ovl;
namespace fs = std::filesystem;

// The app in front, as the menu-bar panel offers it for a new Space: an app bundle
// the user works in, never Ombrivel itself.
class FrontmostAppTest : public QObject {
    Q_OBJECT

private slots:
    void theAppInFrontIsOfferedAndOmbrivelIsNot()
    {
        OVL_QREQUIRE_DISPLAY();
        test::TestEnvironment env;
        AppState state;

        test::FixtureBundle fixture;
        fixture.bundleName = "Front";
        fixture.bundleID = "com.example.front";
        fixture.programFile = OVL_WINDOW_FIXTURE;
        const fs::path bundle = fixture.write(env.makeFolder("home/Applications"));
        test::ChildProcess app({(bundle / "Contents/MacOS/sample").string(), "Front"});
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Asked again on each turn of the wait, since the window needs time to appear and
                // take the focus; an empty answer means not yet.
                const auto info = state.buildCommands().findFrontmostApp().result();
                return info && info->bundleID == "com.example.front";
            },
            10000));

        QWidget own;
        own.setWindowTitle("Ombrivel");
        own.resize(200, 100);
        own.show();
        own.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&own, 10000));
        // The test process itself plays Ombrivel here, so its own active window must clear the
        // offer.
        QTRY_VERIFY_WITH_TIMEOUT(!state.buildCommands().frontmostAppInfo(), 5000);
    }
};

QTEST_MAIN(FrontmostAppTest)
#include "FrontmostAppTest.moc"
