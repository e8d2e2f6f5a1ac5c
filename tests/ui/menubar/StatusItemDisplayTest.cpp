#include "ChildProcess.h"
#include "QtTestSupport.h"

#include "platform/TrayBackend.h"
#include "state/AppState.h"
#include "ui/menubar/MenuBarPanel.h"
#include "ui/menubar/PanelPopover.h"
#include "ui/menubar/StatusItemController.h"
#include "ui/models/SpaceListModel.h"

#include <QApplication>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace ovl;
using test::runCommand;

namespace {

void xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    const auto result = runCommand(arguments);
    QVERIFY2(result.status == 0, result.output.c_str());
}

// Where the tray has put the icon: in the top right corner, not at the origin any more,
// and in the same place for a moment, since the tray may still move it while it lays
// itself out and a click aimed at where it was would miss. None if it never settles.
std::optional<QRect> settledIcon(StatusItemController& controller)
{
    QRect icon = controller.item()->geometry();
    const bool settled = QTest::qWaitFor(
        [&] {
            QTest::qWait(300);
            const QRect now = controller.item()->geometry();
            return now.left() > 640 && std::exchange(icon, now) == now;
        },
        20000);
    return settled ? std::optional(icon) : std::nullopt;
}

void clickAt(const QPoint& point, int button = 1)
{
    // No --sync: it waits for the pointer to move, which it does not when already there.
    xdotool(
        {"mousemove", std::to_string(point.x()), std::to_string(point.y()), "click", std::to_string(button)});
}

// The share of the pixels inside `area` of a shot of the whole screen for which
// `counts` holds.
double shareOf(const QRect& area, const std::function<bool(QRgb)>& counts)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    const auto shot = runCommand({"/usr/bin/import", "-window", "root", file.toStdString()});
    if (shot.status != 0)
        qWarning("import failed: %s", shot.output.c_str());
    const QImage screen(file);
    if (screen.isNull())
        return -1;
    const QRect inside = area.intersected(screen.rect());
    int counted = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            counted += counts(screen.pixel(x, y));
    return inside.isEmpty() ? 0 : static_cast<double>(counted) / (inside.width() * inside.height());
}

// Not the bare root window's black.
double drawnShare(const QRect& area)
{
    return shareOf(area, [](QRgb pixel) { return (pixel & 0xffffff) != 0; });
}

double redShare(const QRect& area)
{
    return shareOf(area, [](QRgb pixel) { return (pixel & 0xffffff) == 0xff0000; });
}

} // namespace

// The real item in a real tray: trayer on the test's own X server.
class StatusItemDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OVL_QREQUIRE_DISPLAY(); }

    void clickingTheTrayIconOpensThePanelAndClickingOutsideClosesIt()
    {
        test::TestEnvironment env;
        test::ChildProcess tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                 "--height", "24", "--SetDockType", "true", "--transparent", "false",
                                 "--tint", "0x808080"});
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

        AppState state;
        SpaceListModel list(state);
        StatusItemController controller(list, MenuBarPanel::Actions{}, platform::TrayBackend::system());
        QVERIFY(controller.hasItem());
        // Embedded in the tray, in the top right corner, not at the origin any more.
        const auto settled = settledIcon(controller);
        QVERIFY(settled);
        const QRect icon = *settled;
        // Where the panel will hang: below the icon, nothing drawn there yet.
        const QRect below(icon.center().x() - 100, icon.bottom() + 40, 200, 200);
        QVERIFY(drawnShare(below) < 0.05);

        clickAt(icon.center());
        QTRY_VERIFY_WITH_TIMEOUT(controller.popover().isShown(), ovl::test::kWindowWait);
        QVERIFY(StatusItemController::isPanelOpen());
        QCOMPARE(controller.panel().shownSubtitle(), QStringLiteral("No Spaces yet"));
        const QRect panel = controller.popover().frameGeometry();
        QVERIFY2(panel.top() >= icon.bottom(), "the panel hangs below the icon");
        QVERIFY(QApplication::primaryScreen()->geometry().contains(panel));
        QTRY_VERIFY(drawnShare(panel.adjusted(4, 4, -4, -4)) > 0.95);

        // A click anywhere outside closes it, like a transient popover.
        clickAt(QPoint(40, 700));
        QTRY_VERIFY(!controller.popover().isShown());
        QVERIFY(!StatusItemController::isPanelOpen());
        QTRY_VERIFY(drawnShare(panel.adjusted(4, 4, -4, -4)) < 0.05);

        // A right click opens it too; a click on the icon while it is open closes it
        // and it stays closed.
        clickAt(icon.center(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(controller.popover().isShown(), ovl::test::kWindowWait);
        clickAt(icon.center());
        QTRY_VERIFY(!controller.popover().isShown());
        QTest::qWait(500);
        QVERIFY(!controller.popover().isShown());
    }

    // Windows over the tray's corner do not hide the panel: it opens on top of them
    // and takes the keyboard, as a pop-up does.
    void thePanelOpensAboveWindowsThatCoverTheTrayAndTakesTheFocus()
    {
        test::TestEnvironment env;
        // A tray that other windows may cover, as a panel of the desktop may be.
        test::ChildProcess tray({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                 "--height", "24", "--SetDockType", "false", "--transparent", "false",
                                 "--tint", "0x808080"});
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        AppState state;
        SpaceListModel list(state);
        StatusItemController controller(list, MenuBarPanel::Actions{}, platform::TrayBackend::system());
        QVERIFY(settledIcon(controller));

        // Opened and closed once: the panel's window exists from then on.
        controller.toggle();
        QTRY_VERIFY(controller.popover().isShown());
        const QRect panel = controller.popover().frameGeometry();
        controller.toggle();
        QTRY_VERIFY(!controller.popover().isShown());

        // A window of another program in front, over the corner where the panel hangs.
        const QRect corner = panel.adjusted(-20, -panel.top(), 20, 20);
        test::ChildProcess cover({"xmessage", "-name", "ovl-cover", "-bg", "red", "-geometry",
                                  std::to_string(corner.width()) + "x" + std::to_string(corner.height()) +
                                      "+" + std::to_string(corner.left()) + "+" +
                                      std::to_string(corner.top()),
                                  "cover"});
        const auto found =
            runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--classname", "ovl-cover"});
        QVERIFY2(found.status == 0, found.output.c_str());
        const std::string coverWindow = found.output.substr(0, found.output.find('\n'));
        xdotool({"windowactivate", "--sync", coverWindow});
        QTRY_VERIFY(redShare(panel.adjusted(4, 4, -4, -4)) > 0.5);

        controller.toggle();
        QTRY_VERIFY(controller.popover().isShown());
        QTRY_VERIFY2(redShare(panel.adjusted(4, 4, -4, -4)) < 0.02, "the panel is on top");
        QTRY_VERIFY(controller.popover().isActiveWindow());
        QTRY_COMPARE(std::stoul(runCommand({"xdotool", "getwindowfocus"}).output),
                     static_cast<unsigned long>(controller.popover().winId()));
        // Keys reach it: Escape closes it, as it closes a pop-up.
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!controller.popover().isShown());
        // Closed, it hands the keyboard back to the window it came over.
        QTRY_COMPARE(runCommand({"xdotool", "getwindowfocus"}).output, coverWindow + "\n");
    }
};

QTEST_MAIN(StatusItemDisplayTest)
#include "StatusItemDisplayTest.moc"
