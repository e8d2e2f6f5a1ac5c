// The X-only jobs when Qt draws on another window system (as it does natively on a
// Wayland desktop): they reach the X server through a connection of their own.
// Qt runs offscreen here while DISPLAY names the test's X server.
#include "ChildProcess.h"
#include "KeyPresses.h"
#include "platform/FrontmostProcess.h"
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

namespace {

std::string windowOf(pid_t pid)
{
    return runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)},
                      std::chrono::seconds(20))
        .output;
}

SpaceProcess copyOf(pid_t pid)
{
    for (const auto& app : scanSpaceProcesses())
        if (app.identity.pid == pid)
            return app;
    return SpaceProcess{};
}

// What a window manager hears of requests to activate a window: client messages
// sent to the root window.
class RootListener {
public:
    RootListener() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
        const char name[] = "_NET_ACTIVE_WINDOW";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name),
                                  nullptr),
            &std::free);
        m_activeWindow = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    ~RootListener() { xcb_disconnect(m_connection); }

    // The time stamp of the next request to activate a window; nothing within 10 s.
    std::optional<std::uint32_t> nextActivationTime()
    {
        for (int tries = 0; tries < 1000; ++tries) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
                std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
                if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                    continue;
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
                if (message->type == m_activeWindow)
                    return message->data.data32[1];
            }
            QTest::qWait(10);
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
};

} // namespace

class X11OwnConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OVL_QREQUIRE_DISPLAY(); }

    void qtIsNotOnX11Here() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen")); }

    void hotKeysAreGrabbedAndHeardOnTheirOwnConnection()
    {
        GlobalHotKeys keys;
        QVERIFY(keys.isAvailable());
        QSignalSpy activated(&keys, &GlobalHotKeys::activated);
        QCOMPARE(keys.registerHotKey(3, 'j', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1).status,
                 GlobalHotKeys::Result::Status::Registered);
        QVERIFY(ovl::test::pressKeys("ctrl+alt+j").empty());
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<std::uint32_t>(), 3u);
        // The key's name comes from the same server's keyboard mapping.
        QCOMPARE(baseKeysym(static_cast<std::uint32_t>(ovl::test::keycodeOf("j"))),
                 std::optional<std::uint32_t>('j'));
    }

    void aCopyIsBroughtForwardWithTheServersTimeAndSeenInFront()
    {
        const std::string id = "2C5E39CB-3FB2-12E3-994F-1127E4DDB538";
        ChildProcess copy({OVL_WINDOW_FIXTURE, "Copy"}, {{"OVL_SPACE_ID", id}, {"QT_QPA_PLATFORM", "xcb"}});
        ChildProcess other({OVL_WINDOW_FIXTURE, "Other"}, {{"QT_QPA_PLATFORM", "xcb"}});
        const std::string copyWindow = windowOf(copy.pid());
        const std::string otherWindow = windowOf(other.pid());
        QVERIFY(!copyWindow.empty() && !otherWindow.empty());
        runCommand({"xdotool", "windowactivate", "--sync", otherWindow});
        QTRY_COMPARE(frontmostProcess(), std::optional<pid_t>(other.pid()));

        RootListener windowManagerView;
        QVERIFY(ProcessWorkspace::activate(copyOf(copy.pid())));
        // CurrentTime (0) would let a window manager that guards the focus only mark
        // the window as wanting attention.
        const auto time = windowManagerView.nextActivationTime();
        QVERIFY(time.has_value());
        QVERIFY(*time != 0);
        QTRY_COMPARE(frontmostProcess(), std::optional<pid_t>(copy.pid()));
    }

    void theWindowSystemIsChosenOnPurpose_data()
    {
        QTest::addColumn<QByteArray>("qtPlatform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");
        // With an X server (Xwayland on a Wayland desktop) Ombrivel draws through it
        // whether or not Qt's Wayland plugin is installed; Wayland is the fallback.
        QTest::newRow("X server") << QByteArray() << QByteArray(":0") << QByteArray("xcb;wayland");
        QTest::newRow("no X server") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("the user's choice") << QByteArray("wayland") << QByteArray(":0") << QByteArray();
    }

    void theWindowSystemIsChosenOnPurpose()
    {
        QFETCH(QByteArray, qtPlatform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QCOMPARE(chosenQtPlatform(qtPlatform, display), chosen);
    }
};

int main(int argc, char** argv)
{
    // Qt on a window system other than X11, as natively on Wayland.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    X11OwnConnectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "X11OwnConnectionTest.moc"
