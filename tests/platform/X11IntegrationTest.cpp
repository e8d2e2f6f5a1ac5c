/*
 * Tests global hot keys, the check for translucent windows and the activation of another process's
 * window against a real X server. Key presses are sent to the server, and a second xcb connection
 * plays the other client that holds a key or acts as compositing manager. Effects arrive through
 * the server at a later time, so most expectations are retried until they hold. Where nothing
 * should happen, the test waits for a fixed time and checks that the count stayed the same.
 */
#include "ChildProcess.h"
#include "KeyPresses.h"
#include "platform/GlobalHotKeys.h"
#include "platform/ProcessWorkspace.h"
#include "platform/WindowSystem.h"
#include "QtTestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace ovl::platform;
using ovl::test::ChildProcess;
using ovl::test::runCommand;
using Status = GlobalHotKeys::Result::Status;

namespace {

// Letters, not function keys: the X server keeps Control+Alt+F<n> for itself.
constexpr std::uint32_t keysymJ = 'j';
constexpr std::uint32_t keysymK = 'k';
// Mod1 is the modifier that Alt usually sets, so this matches the ctrl+alt sent by press.
constexpr std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// An empty text means that the keys were sent. QVERIFY2 returns from this helper only: the test is
// marked as failed but runs on.
void press(const char* keys)
{
    auto failure = ovl::test::pressKeys(keys);
    QVERIFY2(failure.empty(), failure.c_str());
}

// The window id as xdotool prints it, line break included. The ids it is compared with come from
// xdotool untrimmed too.
std::string activeWindow()
{
    return runCommand({"xdotool", "getactivewindow"}).output;
}

} // namespace

class X11IntegrationTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function, so the need for a display holds for all of
    // them.
    void init() { OVL_QREQUIRE_DISPLAY(); }

    void aHotKeyFiresWhenPressedAlsoWithNumLockOn()
    {
        GlobalHotKeys keys;
        QVERIFY(keys.isAvailable());
        QSignalSpy activated(&keys, &GlobalHotKeys::activated);
        QCOMPARE(keys.registerHotKey(7, keysymJ, controlAlt), (GlobalHotKeys::Result{Status::Registered, 0}));

        press("ctrl+alt+j");
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<std::uint32_t>(), 7u);

        press("j");
        press("ctrl+j");
        QTest::qWait(300);
        QCOMPARE(activated.count(), 1); // other modifiers are other combinations

        // X counts Num Lock as a modifier, and a grab matches only its exact set of modifiers, so
        // one for Control+Alt alone would miss this press. The second Num_Lock press switches the
        // lock off again for the tests that follow.
        press("Num_Lock");
        press("ctrl+alt+j");
        press("Num_Lock");
        QTRY_COMPARE(activated.count(), 2);

        keys.unregisterHotKey(7);
        press("ctrl+alt+j");
        QTest::qWait(300);
        QCOMPARE(activated.count(), 2);
    }

    void aCombinationAnotherClientHoldsIsInUse()
    {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        // The checked request is waited for below, so the other client surely holds the key before
        // the first registration is tried. A null answer means no error.
        auto cookie = xcb_grab_key_checked(other, 1, root, controlAlt,
                                           static_cast<xcb_keycode_t>(ovl::test::keycodeOf("k")),
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        QVERIFY(xcb_request_check(other, cookie) == nullptr);

        GlobalHotKeys keys;
        QSignalSpy activated(&keys, &GlobalHotKeys::activated);
        // XCB_ACCESS is the server's error for a grab that another client already has.
        QCOMPARE(keys.registerHotKey(1, keysymK, controlAlt),
                 (GlobalHotKeys::Result{Status::InUse, XCB_ACCESS}));
        QCOMPARE(keys.registerHotKey(2, keysymJ, controlAlt).status, Status::Registered);
        // A combination held by the same object is refused as well, and id 2 keeps it.
        QCOMPARE(keys.registerHotKey(4, keysymJ, controlAlt).status, Status::InUse);
        // A failure other than a key in use: the code is -1, which no X error can have.
        QCOMPARE(keys.registerHotKey(3, 0x10fffff, controlAlt), (GlobalHotKeys::Result{Status::Failed, -1}));

        // The refused combination left nothing behind: once the other client lets
        // go, it can be had.
        xcb_disconnect(other);
        // The server drops the grab some time after the disconnect, hence the retries.
        // QTRY_COMPARE evaluates the call more than once, so registering id 1 again with the
        // combination it holds must answer Registered too.
        QTRY_COMPARE(keys.registerHotKey(1, keysymK, controlAlt).status, Status::Registered);
        press("ctrl+alt+k");
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<std::uint32_t>(), 1u);
        press("ctrl+alt+j"); // still with the id that had it first
        QTRY_COMPARE(activated.count(), 2);
        QCOMPARE(activated.at(1).at(0).value<std::uint32_t>(), 2u);
    }

    // Translucency shows while a compositing manager owns its selection on the screen.
    void aCompositingManagerLetsTranslucentWindowsShow()
    {
        QVERIFY(!translucentWindowsShow()); // the test session runs none
        xcb_connection_t* compositor = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(compositor));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(compositor)).data;
        const xcb_window_t owner = xcb_generate_id(compositor);
        xcb_create_window(compositor, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The number at the end is that of the screen, here 0, the first one, which is also the
        // screen taken above. The length passed below leaves out the closing NUL.
        const char name[] = "_NET_WM_CM_S0";
        // xcb hands out replies allocated with malloc, and the caller frees them.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(compositor, xcb_intern_atom(compositor, 0, sizeof name - 1, name), nullptr),
            &std::free);
        QVERIFY(atom);
        xcb_set_selection_owner(compositor, owner, atom->atom, XCB_CURRENT_TIME);
        // A round trip: the server has taken the request before anyone asks.
        std::free(xcb_get_input_focus_reply(compositor, xcb_get_input_focus(compositor), nullptr));
        QTRY_VERIFY(translucentWindowsShow());
        // Closing the connection destroys the window, and with it the ownership of the selection.
        xcb_disconnect(compositor);
        QTRY_VERIFY(!translucentWindowsShow());
    }

    // The second space's id is the first's with a "0" added, so a comparison by prefix would take
    // one copy for the other. Both copies are brought forward in turn, so the window that happened
    // to be in front at the start cannot pass for a success.
    void activatingACopyBringsItsWindowForward()
    {
        const std::string first = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
        ChildProcess a({OVL_WINDOW_FIXTURE, "Space A"},
                       {{"OVL_SPACE_ID", first}, {"QT_QPA_PLATFORM", "xcb"}});
        ChildProcess b({OVL_WINDOW_FIXTURE, "Space B"},
                       {{"OVL_SPACE_ID", first + "0"}, {"QT_QPA_PLATFORM", "xcb"}});
        // With --sync xdotool waits until the process has a visible window; the time limit ends a
        // wait for one that never comes. The whole output is used as the id, so the fixture must
        // show just one window.
        auto windowOf = [](pid_t pid) {
            return runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)},
                              std::chrono::seconds(20))
                .output;
        };
        const std::string windowA = windowOf(a.pid());
        const std::string windowB = windowOf(b.pid());
        QVERIFY(!windowA.empty() && !windowB.empty());

        // If the scan does not list the process, the answer is a default SpaceProcess that names
        // neither copy.
        auto copyOf = [](pid_t pid) {
            for (const auto& app : scanSpaceProcesses())
                if (app.identity.pid == pid)
                    return app;
            return SpaceProcess{};
        };
        QVERIFY(ProcessWorkspace::activate(copyOf(a.pid())));
        QTRY_COMPARE(activeWindow(), windowA);
        QVERIFY(ProcessWorkspace::activate(copyOf(b.pid())));
        QTRY_COMPARE(activeWindow(), windowB);

        // A living process without a window: activate has to report failure even though the space
        // id is a valid one.
        ChildProcess windowless({"sleep", "60"});
        QVERIFY(!ProcessWorkspace::activate(SpaceProcess{*processIdentity(windowless.pid()), first, {}, {}}));
    }
};

QTEST_MAIN(X11IntegrationTest)
#include "X11IntegrationTest.moc"
