// A Space of the system's own chromium, made and opened as a user would: from its
// desktop entry, in a session with a keyring, under an X server.

#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "SecretServiceDaemon.h"

#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "model/Folders.h"
#include "model/lock/SpaceLock.h"
#include "platform/ProcessTable.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"

#include <QCoro/QCoroTask>

#include <unistd.h>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

const fs::path kWrapper = "/usr/bin/chromium";

std::optional<DesktopApps::DesktopApp> installedChromium()
{
    for (auto& app : DesktopApps::findInstalled())
        if (app.id == "chromium" && app.program == kWrapper)
            return app;
    return std::nullopt;
}

// The items of the session keyring's default collection: their object paths.
std::vector<std::string> keyringItems()
{
    const std::string reply =
        test::runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                          "/org/freedesktop/secrets/aliases/default", "org.freedesktop.DBus.Properties.Get",
                          "string:org.freedesktop.Secret.Collection", "string:Items"})
            .output;
    std::vector<std::string> items;
    const std::string mark = "object path \"";
    for (auto at = reply.find(mark); at != std::string::npos; at = reply.find(mark, at + 1)) {
        const auto start = at + mark.size();
        items.push_back(reply.substr(start, reply.find('"', start) - start));
    }
    return items;
}

bool hasWindowNamed(const std::string& name)
{
    return test::runCommand({"xdotool", "search", "--name", "^" + name + "$"}).status == 0;
}

std::string commandLineOf(pid_t pid)
{
    std::string words = test::readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(words.begin(), words.end(), '\0', ' ');
    return words;
}

} // namespace

class ChromiumSpaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<test::SecretServiceDaemon> m_keyring;
    std::optional<AppInfo> m_chromium;

    Space chromiumSpace(const std::string& name)
    {
        Space space = test::sampleSpace(name, m_chromium->name);
        space.source = {m_chromium->bundleID, m_chromium->name, m_chromium->url.string(),
                        m_chromium->version};
        space.engine = m_chromium->engine;
        space.folderName = "Chromium-" + name;
        return space;
    }

    static bool waitUntil(const std::function<bool()>& condition, int milliseconds = 30000)
    {
        return QTest::qWaitFor(condition, milliseconds);
    }

private slots:
    void initTestCase()
    {
        std::string reason;
        if (test::checkDisplay(reason) == test::DisplayCheck::Skip)
            QSKIP(reason.c_str());
        QVERIFY2(test::checkDisplay(reason) == test::DisplayCheck::Available, reason.c_str());
        if (!fs::exists(kWrapper))
            QSKIP("Debian's chromium is not installed");
        m_env = std::make_unique<test::TestEnvironment>();
        m_keyring = std::make_unique<test::SecretServiceDaemon>(m_env->root() / "keyring");
        // The machine's own apps are out of a test's sight; this one is let in by name.
        std::error_code ignored;
        fs::create_symlink("/usr/share/applications/chromium.desktop",
                           m_env->systemDataFolder() / "applications/chromium.desktop", ignored);
        const auto app = installedChromium();
        QVERIFY2(app, "chromium's desktop entry starts /usr/bin/chromium");
        DesktopApps::syncSourceBundles({*app}, DesktopApps::sourcesFolder());
        m_chromium = AppInspector::inspect(DesktopApps::sourcesFolder() / (app->name + ".app"));
        QCOMPARE(m_chromium->engine, AppEngine::Chromium);
    }

    void cleanupTestCase()
    {
        m_keyring.reset();
        m_env.reset();
    }

    // Run as root, chromium refuses to start without giving up its sandbox.
    void aCopyThatFailsAtOnceRaisesTheAlertWithItsError()
    {
        if (::geteuid() != 0)
            QSKIP("chromium fails at once only when run as root");
        AppState state;
        const Space space = chromiumSpace("Refused");
        state.setSpaces({space});
        QCoro::waitFor(state.openSpace(space.id));
        QVERIFY(waitUntil([&] { return state.alert().has_value(); }));
        QCOMPARE(state.alert()->title, "Couldn\u2019t open " + space.displayName());
        QVERIFY2(state.alert()->message.find("Running as root without --no-sandbox is not supported") !=
                     std::string::npos,
                 state.alert()->message.c_str());
        QVERIFY(state.alert()->details && state.alert()->details->find("--no-sandbox") != std::string::npos);
        QVERIFY(!state.running().isRunning(space.id));
    }

    void aCopyStartsThroughTheWrapperKeepsOutOfTheKeyringAndShowsItsNameWhenLocked()
    {
        AppState state;
        Space space = chromiumSpace("Work");
        if (::geteuid() == 0)
            space.options.extraArguments = {"--no-sandbox"};
        // Locked from the start: every window of the copy opens under its cover.
        SpaceLock lock;
        lock.enabled = true;
        lock.method = SpaceLock::Method::Pin;
        lock.setSecret("1234", SpaceLock::Method::Pin, std::nullopt);
        space.lock = lock;
        state.setSpaces({space});
        const auto before = keyringItems();

        QCoro::waitFor(state.openSpace(space.id));
        QVERIFY2(waitUntil([&] { return state.running().isRunning(space.id); }),
                 state.alert() ? state.alert()->message.c_str() : "not seen running");
        const pid_t pid = state.running().runningApps(space.id).front().identity.pid;

        // Started the way its desktop entry starts it: through Debian's wrapper, which
        // adds the flags of /etc/chromium.d and then becomes the real program, where the
        // library acts.
        // The executable link changes before the new program's environment is laid out,
        // so a reader can catch an exec half done: wait for both.
        QVERIFY(waitUntil([&] {
            return platform::processExecutable(pid) ==
                       std::optional<fs::path>("/usr/lib/chromium/chromium") &&
                   platform::processEnvironmentValue(pid, "CHROME_WRAPPER") ==
                       std::optional<std::string>(kWrapper);
        }));
        const std::string words = commandLineOf(pid);
        QVERIFY2(words.find(" --password-store=basic") != std::string::npos, words.c_str());
        QVERIFY2(words.find(" --disable-pings") != std::string::npos, words.c_str());

        // Its window, covered, names the app as its Info.plist does.
        QVERIFY(waitUntil([] { return hasWindowNamed("Chromium Web Browser is locked"); }));

        // Once its profile is written, the keyring still holds nothing of it: no
        // secret shared with the original, and no keyring asked for.
        QVERIFY(waitUntil([&] { return fs::exists(spaceFolderURL(space) / "Data/Default/Cookies"); }));
        QCOMPARE(keyringItems(), before);

        QCoro::waitFor(state.quitSpace(space.id, AppState::kQuitTimeout));
        QVERIFY(!state.running().isRunning(space.id));
        QVERIFY(!state.alert());
    }
};

QTEST_MAIN(ChromiumSpaceTest)
#include "ChromiumSpaceTest.moc"
