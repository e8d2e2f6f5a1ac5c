#include "services/HotKeyCenter.h"
#include "ui/switcher/SpaceSwitcherController.h"
#include "ui/switcher/SpaceSwitcherPanel.h"

#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SwitcherSurroundings.h"

#include <QApplication>

using namespace ovl;
using ovl::test::runCommand;

namespace {

void xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    auto result = runCommand(arguments);
    QVERIFY2(result.status == 0, result.output.c_str());
}

} // namespace

class SpaceSwitcherEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OVL_QREQUIRE_DISPLAY(); }
    // A failed step must not leave keys held for the next test.
    void cleanup() { runCommand({"xdotool", "keyup", "ctrl+alt"}); }

    // The switcher's hot key held down: the panel opens on the Space after the copy in
    // front, further presses and Tab step, and letting go of the modifiers opens the
    // selected Space.
    void holdingTheHotKeyStepsAndLettingGoOpens()
    {
        ovl::test::SwitcherSurroundings world;
        world.setSpaces(ovl::test::spacesNamed({"A", "B", "C", "D"}));

        // A window of B's copy in front: a process carrying B's id that owns it.
        ovl::test::ChildProcess copy({"xmessage", "-name", "ovl-copy-window", "B"},
                                     ovl::test::copyVariables(world.spaces()[1]));
        auto found = runCommand({"xdotool", "search", "--sync", "--classname", "ovl-copy-window"});
        QVERIFY2(found.status == 0, found.output.c_str());
        const std::string window = found.output.substr(0, found.output.find('\n'));
        auto declared = runCommand({"xprop", "-id", window, "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
                                    std::to_string(copy.pid())});
        QVERIFY2(declared.status == 0, declared.output.c_str());
        xdotool({"windowactivate", "--sync", window});
        QTRY_COMPARE(SpaceSwitcherController::frontmostCopyBundleID(),
                     std::optional<std::string>(world.spaces()[1].copyBundleID()));

        SpaceSwitcherController controller(world.list, world.services());
        HotKeyCenter hotKeys;
        hotKeys.registerHotKeys(
            {{"switcher", Preferences::defaultSwitcherShortcut(), [&] { controller.toggle(); }, {}}});
        QVERIFY(hotKeys.failures().empty());

        xdotool({"keydown", "ctrl+alt"});
        xdotool({"key", "0"});
        QTRY_VERIFY(controller.panel() && controller.panel()->isVisible());
        QCOMPARE(controller.model().selected(), 2);
        QTRY_VERIFY(controller.panel()->isActiveWindow());

        xdotool({"key", "0"});
        QTRY_COMPARE(controller.model().selected(), 3);
        // Alt let go first: Control alone still holds the panel, and Tab steps (the
        // window manager keeps Control-Alt-Tab for itself).
        xdotool({"keyup", "alt"});
        xdotool({"key", "Tab"});
        QTRY_COMPARE(controller.model().selected(), 0);
        QTest::qWait(200);
        QVERIFY(controller.panel()->isVisible());
        QVERIFY(world.opened.empty());

        xdotool({"keyup", "ctrl"});
        QTRY_COMPARE(world.opened, std::vector<Uuid>{world.spaces()[0].id});
        QTRY_VERIFY(!controller.panel()->isVisible());
    }

    // Let go without a second press: the panel stays for the keyboard and the mouse.
    void lettingGoWithoutSteppingKeepsThePanel()
    {
        ovl::test::SwitcherSurroundings world;
        world.setSpaces(ovl::test::spacesNamed({"A", "B"}));
        world.frontmost = std::optional<std::string>();
        SpaceSwitcherController controller(world.list, world.services());
        HotKeyCenter hotKeys;
        hotKeys.registerHotKeys(
            {{"switcher", Preferences::defaultSwitcherShortcut(), [&] { controller.toggle(); }, {}}});

        xdotool({"key", "ctrl+alt+0"});
        QTRY_VERIFY(controller.panel() && controller.panel()->isActiveWindow());
        QTest::qWait(300);
        QVERIFY(controller.panel()->isVisible());
        QVERIFY(!controller.isHiding());

        xdotool({"key", "Right"});
        QTRY_COMPARE(controller.model().selected(), 1);
        xdotool({"key", "alt+Return"});
        QTRY_VERIFY(!controller.panel()->isVisible());
        QVERIFY(world.quit.empty()); // B does not run
        QVERIFY(world.opened.empty());
    }
};

QTEST_MAIN(SpaceSwitcherEndToEndTest)
#include "SpaceSwitcherEndToEndTest.moc"
