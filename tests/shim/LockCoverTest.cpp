#include "GTestSupport.h"
#include "LockMessages.h"
#include "SpaceCopy.h"
#include "XDisplayTools.h"

#include "model/lock/SpaceLock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;
using namespace ovl::test;

namespace {

// The first part of an id in lower case, as the copy names its defaults file.
std::string lowerPrefix(const std::string& id)
{
    std::string prefix = id.substr(0, 8);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return prefix;
}

// Lock signals go out on the session bus every test program shares; a Space of this
// process's own keeps another test's "lock now" from wiping a secret half typed here.
std::string spaceIdOfThisProcess()
{
    char id[40];
    std::snprintf(id, sizeof id, "%08X-4F89-11D3-9A0C-0305E82C3301", static_cast<unsigned>(::getpid()));
    return id;
}

const std::string kSpaceID = spaceIdOfThisProcess();

std::string lockFile(SpaceLock::Method method, const std::string& secret, const std::string& extra = "")
{
    SpaceLock lock;
    lock.enabled = true;
    lock.method = method;
    if (method != SpaceLock::Method::System)
        lock.setSecret(secret, method,
                       method == SpaceLock::Method::Question ? std::optional<std::string>("First pet?")
                                                             : std::nullopt);
    auto json = nlohmann::json::parse(SpaceLock::lockFileData(lock));
    if (!extra.empty())
        json.update(nlohmann::json::parse(extra));
    return json.dump();
}

// Every connection on the session bus by its unique name.
std::vector<std::string> sessionBusConnections()
{
    const CommandResult listed =
        runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"});
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = listed.output.find("string \":", at)) != std::string::npos;) {
        at += 8;
        names.push_back(listed.output.substr(at, listed.output.find('"', at) - at));
    }
    return names;
}

class LockCoverTest : public IsolatedTest {
protected:
    static void SetUpTestSuite()
    {
        if (getenv("DISPLAY"))
            waitForWindowManager(OVL_XCB_PROBE);
    }

    void SetUp() override
    {
        OVL_REQUIRE_DISPLAY();
        copy = std::make_unique<SpaceCopy>(kSpaceID);
    }

    // Starts the probe with one window (600 × 500 unless told) and makes that window the focus.
    void open(const std::string& kind = "normal", const std::string& size = "600x500")
    {
        probe = copy->start(OVL_XCB_PROBE, {kind + ":" + size + ":Notes"});
        ASSERT_TRUE(eventually([&] {
            unsigned id = 0;
            const std::string line = "window " + kind + " 0x";
            const auto at = probe->output().find(line);
            if (at == std::string::npos ||
                std::sscanf(probe->output().c_str() + at + line.size(), "%x", &id) != 1)
                return false;
            window = id;
            return true;
        })) << probe->output();
        xdotool({"windowactivate", "--sync", std::to_string(window)});
    }

    std::optional<WindowBox> box() const { return windowBox(window); }

    // The window the library put inside the app's window: the cover (as tall as the
    // window) or the strip (a few pixels tall).
    std::optional<std::uint32_t> libraryChild(bool cover) const
    {
        const auto where = box();
        for (const ChildWindow& child : childWindows(window))
            if (where && (child.box.height == where->height) == cover)
                return child.id;
        return std::nullopt;
    }

    // The window shows the cover: nothing of the app's white, the Space colour in the badge.
    bool covered() const
    {
        const auto where = box();
        Screenshot shot;
        return where && shot.shareOf(*where, kWhite) < 0.02 && shot.shareOf(*where, kSpaceColor) > 0.005;
    }
    bool uncovered() const
    {
        const auto where = box();
        return where && Screenshot().shareOf(*where, kWhite) > 0.98;
    }

    void type(const std::string& text) { ASSERT_EQ(xdotool({"type", "--delay", "30", text}), 0); }
    void key(const std::string& name) { ASSERT_EQ(xdotool({"key", name}), 0); }

    bool probeGotKeys() const { return probe->output().find("key ") != std::string::npos; }

    nlohmann::json copyDefaults() const
    {
        std::ifstream in(copy->spaceFolder() / "Home/Library/Preferences" /
                         ("com.quillfen.Ombrivel.space." + lowerPrefix(kSpaceID) + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        auto values = nlohmann::json::parse(text.str(), nullptr, false);
        return values.is_object() ? values : nlohmann::json::object();
    }

    std::unique_ptr<SpaceCopy> copy;
    std::unique_ptr<ChildProcess> probe;
    std::uint32_t window = 0;
};

TEST_F(LockCoverTest, PinCoverKeepsKeysFromTheAppUntilTheRightPin)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    const auto where = box();
    Screenshot shot;
    for (auto [x, y] : {std::pair{0, 0},
                        {where->width - 1, 0},
                        {0, where->height - 1},
                        {where->width - 1, where->height - 1}})
        EXPECT_NE(shot.at(where->x + x, where->y + y), kWhite) << "the cover reaches every corner";

    type("abc");
    ASSERT_EQ(
        xdotool({"mousemove", std::to_string(where->x + 20), std::to_string(where->y + 20), "click", "1"}),
        0);
    type("1234");
    key("Return");
    ASSERT_TRUE(eventually([this] { return uncovered(); })) << "the right PIN opens the copy";
    EXPECT_FALSE(probeGotKeys()) << probe->output();
    EXPECT_EQ(probe->output().find("button"), std::string::npos) << "clicks on the cover never reach the app";

    type("x");
    EXPECT_TRUE(eventually([this] { return probeGotKeys(); })) << "keys reach the app once open";
}

// The cover names the app as the copy's Info.plist does (the launcher hands the name
// on), not by its program file; the cover window carries the title as its name.
TEST_F(LockCoverTest, CoverTitleNamesTheAppAsItsInfoPlistDoes)
{
    copy->extraEnvironment["OVL_APP_NAME"] = "Notes Pro";
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    const auto named = runCommand({"xdotool", "search", "--name", "^Notes Pro is locked$"});
    EXPECT_EQ(named.status, 0) << named.output;
}

// Taskbars and window switchers show a locked copy's titles: they name the app and the
// Space only, whatever the app calls its windows meanwhile, and the app's own titles
// come back when it is unlocked.
TEST_F(LockCoverTest, LockedWindowsAreTitledWithTheAppAndSpaceOnly)
{
    copy->extraEnvironment["OVL_APP_NAME"] = "Notes Pro";
    copy->space.options.showInTitleBar = true;
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    const std::string locked = "Notes Pro \u00b7 Work";
    auto titled = [&](const std::string& name, const std::string& icon) {
        return windowText(window, "_NET_WM_NAME") == name && windowText(window, "WM_NAME") == name &&
               (icon.empty() || (windowText(window, "_NET_WM_ICON_NAME") == icon &&
                                 windowText(window, "WM_ICON_NAME") == icon));
    };
    EXPECT_TRUE(eventually([&] { return titled(locked, ""); }))
        << windowText(window, "_NET_WM_NAME").value_or("");

    ASSERT_EQ(xdotool({"set_window", "--name", "Secret plans.txt", "--icon-name", "Secret plans.txt",
                       std::to_string(window)}),
              0);
    EXPECT_TRUE(eventually([&] { return titled(locked, locked); }))
        << "a title the app sets while locked is hidden too: "
        << windowText(window, "_NET_WM_NAME").value_or("");

    type("1234");
    key("Return");
    ASSERT_TRUE(eventually([&] { return uncovered(); }));
    EXPECT_TRUE(eventually([&] { return titled("Secret plans.txt \u00b7 Work", "Secret plans.txt"); }))
        << "its latest own titles come back, tagged as before: "
        << windowText(window, "_NET_WM_NAME").value_or("");
}

TEST_F(LockCoverTest, PinOfItsFullLengthSubmitsByItself)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "246810", R"({"pinLength":6})"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    type("246810");
    EXPECT_TRUE(eventually([this] { return uncovered(); }));
}

TEST_F(LockCoverTest, FifthWrongPinMakesItWaitAcrossARestart)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        type("0000");
        key("Return");
        ASSERT_TRUE(eventually([&] { return copyDefaults().value("OVLLockFailures", 0) == attempt; }))
            << "attempt " << attempt << ": " << copyDefaults().dump();
    }
    const double retryAt = copyDefaults().value("OVLLockRetryAt", 0.0);
    const double now = double(std::time(nullptr));
    EXPECT_NEAR(retryAt - now, 30, 3) << "the fifth wrong PIN waits 30 seconds";

    type("1234");
    key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(covered()) << "no secret is checked while waiting";
    EXPECT_EQ(copyDefaults().value("OVLLockFailures", 0), 5) << "and the try is not counted";

    probe.reset();
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    type("1234");
    key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(covered()) << "a restarted copy still waits";
    EXPECT_FALSE(probeGotKeys());
}

TEST_F(LockCoverTest, RightSecretAfterWrongOnesOpensAndForgetsThem)
{
    copy->setLock(lockFile(SpaceLock::Method::Passcode, "Tr\u00e8s s3cret"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    type("wrong");
    key("Return");
    ASSERT_TRUE(eventually([&] { return copyDefaults().value("OVLLockFailures", 0) == 1; }));
    type("Tr\u00e8s s3cret");
    key("Return");
    EXPECT_TRUE(eventually([this] { return uncovered(); }));
    EXPECT_FALSE(copyDefaults().contains("OVLLockFailures")) << copyDefaults().dump();
    EXPECT_FALSE(probeGotKeys());
}

TEST_F(LockCoverTest, QuestionIsAnsweredWithoutRegardToCaseAndSpacing)
{
    copy->setLock(lockFile(SpaceLock::Method::Question, "Mr Whiskers"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    type("  mr   WHISKERS ");
    key("Return");
    EXPECT_TRUE(eventually([this] { return uncovered(); }));
}

TEST_F(LockCoverTest, PatternDrawnThroughTheTopRowOpensIt)
{
    copy->setLock(lockFile(SpaceLock::Method::Pattern, "0-1-2"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    const auto where = box();
    // The cover's stack for a pattern: badge 64 + 18, title 24 + 12, one hint line
    // 17 + 18, the pad 216 + 12 and the status line 16, centred in the window.
    const double top = (where->height - 397.0) / 2;
    const double padX = where->x + where->width / 2.0 - 108, padY = where->y + top + 153;
    auto dot = [&](int i) {
        return std::pair{std::to_string(int(padX + (i % 3 + 0.5) * 72)),
                         std::to_string(int(padY + (i / 3 + 0.5) * 72))};
    };
    // Corner to corner of the top row: the middle dot is taken on the way.
    auto [x0, y0] = dot(0);
    auto [x2, y2] = dot(2);
    ASSERT_EQ(xdotool({"mousemove", x0, y0, "mousedown", "1"}), 0);
    ASSERT_EQ(xdotool({"mousemove", x2, y2}), 0);
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(eventually([this] { return uncovered(); }));
    EXPECT_EQ(probe->output().find("button"), std::string::npos);
}

TEST_F(LockCoverTest, ControlQStillReachesTheApp)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([this] { return covered(); }));
    key("ctrl+w");
    key("ctrl+q");
    EXPECT_TRUE(eventually([&] { return probe->output().find("state 4") != std::string::npos; }))
        << probe->output();
    EXPECT_EQ(probe->output().find("key "), probe->output().rfind("key "))
        << "only Control+Q: " << probe->output();
}

TEST_F(LockCoverTest, LockMessagesOnTheSessionBus)
{
    const LockStateReports reports;
    copy->setLock(R"({"enabled":false})");
    open();
    ASSERT_TRUE(eventually([&] { return uncovered(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Every copy says the library acts in it, once it runs and whenever asked, lock or none.
    ASSERT_TRUE(eventually([&] { return !reports().empty(); })) << reports.output();
    const std::size_t announced = reports().size();
    sendLockSignal("lockQuery", "");
    ASSERT_TRUE(eventually([&] { return reports().size() > announced; })) << reports.output();
    sendLockSignal("lockNow", kSpaceID);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(uncovered()) << "a copy whose lock is off does not lock";
    EXPECT_EQ(reports(), std::vector<std::string>(reports().size(), kSpaceID + "|unlocked"));

    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234", R"({"enabled":true})"));
    // The copy reads its lock again by itself, at most a second after it last did.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));

    sendLockSignal("lockNow", "8D3C1F2A-0000-4000-8000-000000000001");
    sendLockSignal("lockNow", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(uncovered()) << "another Space's id or none does not lock it";

    std::string lowerCase = kSpaceID;
    for (char& c : lowerCase)
        c = char(std::tolower(c));
    sendLockSignal("lockNow", lowerCase);
    EXPECT_TRUE(eventually([&] { return covered(); }));
    EXPECT_TRUE(eventually([&] { return reports().back() == kSpaceID + "|locked"; }))
        << "the id exactly as the copy was given it: " << reports.output();

    type("1234");
    key("Return");
    EXPECT_TRUE(eventually([&] { return uncovered(); }));
    EXPECT_TRUE(eventually([&] { return reports().back() == kSpaceID + "|unlocked"; })) << reports.output();

    sendLockSignal("lockNow", "all");
    EXPECT_TRUE(eventually([&] { return covered(); }));
}

TEST_F(LockCoverTest, ScreenLockLocksTheCopyUnlessOnSleepIsOff)
{
    for (const bool onSleep : {true, false}) {
        SCOPED_TRACE(onSleep ? "onSleep" : "not onSleep");
        const LockStateReports reports;
        copy->setLock(lockFile(SpaceLock::Method::Pin, "1234", onSleep ? "" : R"({"onSleep":false})"));
        open();
        ASSERT_TRUE(eventually([&] { return covered(); }));
        type("1234");
        key("Return");
        ASSERT_TRUE(eventually([&] { return uncovered(); }));
        ASSERT_TRUE(eventually([&] {
            return !reports().empty() && reports().back() == kSpaceID + "|unlocked";
        })) << reports.output();

        // Only the screen saver's own name counts; anyone else saying so is ignored,
        // also when they address the copy's connections directly.
        runCommand({"dbus-send", "--session", "--type=signal", "/org/freedesktop/ScreenSaver",
                    "org.freedesktop.ScreenSaver.ActiveChanged", "boolean:true"});
        const auto connections = sessionBusConnections();
        ASSERT_FALSE(connections.empty());
        for (const std::string& name : connections)
            runCommand({"dbus-send", "--session", "--type=signal", "--dest=" + name,
                        "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver.ActiveChanged",
                        "boolean:true"});
        // The copy hears the question after the signals and still answers unlocked.
        const std::size_t before = reports().size();
        sendLockSignal("lockQuery", "");
        ASSERT_TRUE(eventually([&] { return reports().size() > before; })) << reports.output();
        EXPECT_EQ(reports().back(), kSpaceID + "|unlocked");
        ChildProcess saver({OVL_FAKE_SCREENSAVER, "300"});
        ASSERT_TRUE(eventually([&] { return saver.output().find("locked") != std::string::npos; }))
            << saver.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(covered(), onSleep);
        saver.wait(std::chrono::seconds(5));
        probe.reset();
    }
}

TEST_F(LockCoverTest, SwitchingAwayLocksAtOnceWithAfterMinutesZero)
{
    for (const char* afterMinutes : {"0", "5"}) {
        SCOPED_TRACE(afterMinutes);
        copy->setLock(lockFile(SpaceLock::Method::Pin, "1234",
                               std::string(R"({"afterMinutes":)") + afterMinutes + "}"));
        open();
        ASSERT_TRUE(eventually([&] { return covered(); }));
        type("1234");
        key("Return");
        ASSERT_TRUE(eventually([&] { return uncovered(); }));

        // Another app's window becomes the active one.
        ChildProcess other({OVL_XCB_PROBE, "normal:200x200:Other"});
        unsigned otherWindow = 0;
        ASSERT_TRUE(eventually(
            [&] { return std::sscanf(other.output().c_str(), "window normal 0x%x", &otherWindow) == 1; }));
        xdotool({"windowactivate", "--sync", std::to_string(otherWindow)});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_EQ(covered(), std::string(afterMinutes) == "0");
        probe.reset();
    }
}

// A private bus standing in for the system bus, with a fake fingerprint reader on it.
class FingerprintReader {
public:
    // With `whenAsked`, the reader gives its result only once its SendStatus is called.
    FingerprintReader(SpaceCopy& copy, const std::string& fingers, const std::string& result,
                      bool whenAsked = false)
        : m_bus({"dbus-daemon", "--session", "--nofork", "--print-address"})
    {
        eventually([&] { return m_bus.output().find("unix:") != std::string::npos; });
        const std::string output = m_bus.output();
        address = output.substr(output.find("unix:"));
        address = address.substr(0, address.find('\n'));
        copy.extraEnvironment["DBUS_SYSTEM_BUS_ADDRESS"] = address;
        std::vector<std::string> arguments = {OVL_FAKE_FPRINTD, fingers, result};
        if (whenAsked)
            arguments.push_back("when-asked");
        m_reader = std::make_unique<ChildProcess>(
            arguments, std::map<std::string, std::string>{{"DBUS_SYSTEM_BUS_ADDRESS", address}});
        eventually([&] { return m_reader->output().find("ready") != std::string::npos; });
    }
    std::string calls() const { return m_reader->output(); }

    std::string address;

private:
    ChildProcess m_bus;
    std::unique_ptr<ChildProcess> m_reader;
};

TEST_F(LockCoverTest, FingerprintOpensItWhereTouchIDIsAllowed)
{
    for (const char* result : {"no-match", "match"}) {
        SCOPED_TRACE(result);
        FingerprintReader reader(*copy, "right-index-finger", result);
        copy->setLock(lockFile(SpaceLock::Method::TouchID, "1234"));
        open();
        // A matching finger may take the cover away before a look at the screen sees
        // it; the question to the reader shows the copy was locked.
        ASSERT_TRUE(eventually([&] { return reader.calls().find("VerifyStart") != std::string::npos; }))
            << "the active copy asks for a finger by itself: " << reader.calls();
        EXPECT_TRUE(eventually([&] { return reader.calls().find("Release") != std::string::npos; }))
            << "the reader is given back: " << reader.calls();
        if (std::string(result) == "match")
            EXPECT_TRUE(eventually([&] { return uncovered(); }));
        else
            EXPECT_TRUE(eventually([&] { return covered(); }))
                << "a finger that does not match leaves it locked";
        probe.reset();
    }
}

TEST_F(LockCoverTest, AFingerprintResultFromAnyoneButTheReaderIsIgnored)
{
    const LockStateReports reports;
    FingerprintReader reader(*copy, "right-index-finger", "no-match", true);
    copy->setLock(lockFile(SpaceLock::Method::TouchID, "1234"));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    std::string copyOnTheBus;
    ASSERT_TRUE(eventually([&] {
        const auto at = reader.calls().find("VerifyStart ");
        if (at == std::string::npos)
            return false;
        const auto end = reader.calls().find('\n', at);
        copyOnTheBus = reader.calls().substr(at + 12, end - at - 12);
        return end != std::string::npos;
    })) << reader.calls();

    // Someone else on the system bus tells the copy the finger matched, then the
    // reader says it did not; the copy sees the two in that order.
    ChildProcess forger({OVL_FAKE_FPRINTD, "forge", copyOnTheBus},
                        {{"DBUS_SYSTEM_BUS_ADDRESS", reader.address}});
    ASSERT_EQ(forger.wait(std::chrono::seconds(20)), 0) << forger.output();
    ASSERT_TRUE(eventually([&] { return reader.calls().find("Release") != std::string::npos; }))
        << "the reader's own result ends the try: " << reader.calls();

    const std::size_t before = reports().size();
    sendLockSignal("lockQuery", "");
    ASSERT_TRUE(eventually([&] { return reports().size() > before; })) << reports.output();
    for (const std::string& report : reports())
        EXPECT_EQ(report, kSpaceID + "|locked");
    EXPECT_TRUE(covered());
}

TEST_F(LockCoverTest, ChangedFingerprintsAreNotTrustedUntilANewEpoch)
{
    const std::string lock = lockFile(SpaceLock::Method::TouchID, "1234", R"({"touchIDEpoch":"one"})");
    {
        FingerprintReader reader(*copy, "right-index-finger", "match");
        copy->setLock(lock);
        open();
        EXPECT_TRUE(eventually([&] { return uncovered(); })) << "first sight of an epoch is trusted";
        EXPECT_TRUE(copyDefaults().contains("OVLLockFingers.one")) << copyDefaults().dump();
        probe.reset();
    }
    FingerprintReader reader(*copy, "right-index-finger,left-thumb", "match");
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(reader.calls().find("VerifyStart"), std::string::npos)
        << "no fingerprint prompt: " << reader.calls();
    type("1234");
    key("Return");
    EXPECT_TRUE(eventually([&] { return uncovered(); })) << "the backup PIN still opens it";
    probe.reset();

    copy->setLock(lockFile(SpaceLock::Method::TouchID, "1234", R"({"touchIDEpoch":"two"})"));
    open();
    EXPECT_TRUE(eventually([&] { return uncovered(); })) << "a new epoch trusts the fingers again";
}

TEST_F(LockCoverTest, ComingSleepLocksTheCopy)
{
    // The login manager on a private bus standing in for the system bus.
    ChildProcess systemBus({"dbus-daemon", "--session", "--nofork", "--print-address"});
    ASSERT_TRUE(eventually([&] { return systemBus.output().find("unix:") != std::string::npos; }));
    std::string address = systemBus.output().substr(systemBus.output().find("unix:"));
    address = address.substr(0, address.find('\n'));
    copy->extraEnvironment["DBUS_SYSTEM_BUS_ADDRESS"] = address;

    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    type("1234");
    key("Return");
    ASSERT_TRUE(eventually([&] { return uncovered(); }));
    ChildProcess login({OVL_FAKE_SCREENSAVER, "300", "sleep"}, {{"DBUS_SYSTEM_BUS_ADDRESS", address}});
    ASSERT_TRUE(eventually([&] { return login.output().find("locked") != std::string::npos; }))
        << login.output();
    EXPECT_TRUE(eventually([&] { return covered(); }));
}

// The PAM service the copy uses when it is installed, for the time of one test. Its
// path is one for the whole machine and CTest runs cases side by side, so a service
// waits for any other case's to be removed before it writes its own.
class PamService {
public:
    explicit PamService(const std::string& rules)
        : m_lock(::open("/tmp/ombrivel-test-pam.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (m_lock >= 0)
            flock(m_lock, LOCK_EX);
        std::ofstream(kPath) << rules;
    }
    // Any password passes, but only while this test program runs: a run that is
    // killed before it removes the file must not leave the machine's lock open.
    static std::string permitWhileThisTestRuns()
    {
        return "auth required pam_exec.so quiet /usr/bin/test -d /proc/" + std::to_string(getpid()) +
               "\naccount required pam_permit.so\n";
    }
    ~PamService()
    {
        fs::remove(kPath);
        if (m_lock >= 0)
            ::close(m_lock);
    }
    PamService(const PamService&) = delete;
    PamService& operator=(const PamService&) = delete;

private:
    static constexpr const char* kPath = "/etc/pam.d/ombrivel";
    int m_lock;
};

TEST_F(LockCoverTest, WithoutOwnSecretTheLoginPasswordOpensIt)
{
    copy->setLock(lockFile(SpaceLock::Method::System, ""));
    {
        PamService deny("auth required pam_deny.so\naccount required pam_permit.so\n");
        open();
        ASSERT_TRUE(eventually([&] { return covered(); }));
        key("Return");
        type("wrong");
        key("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        EXPECT_TRUE(covered()) << "a refused password leaves it locked";
        probe.reset();
    }
    PamService permit(PamService::permitWhileThisTestRuns());
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    key("Return");
    type("whatever");
    key("Return");
    EXPECT_TRUE(eventually([&] { return uncovered(); }));
    EXPECT_FALSE(probeGotKeys()) << probe->output();
}

TEST_F(LockCoverTest, NoPromptSwitchLeavesOnlyTheOwnSecret)
{
    PamService permit(PamService::permitWhileThisTestRuns());
    copy->extraEnvironment["OVL_LOCK_NO_PROMPT"] = "1";
    copy->setLock(lockFile(SpaceLock::Method::System, ""));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    key("Return");
    type("whatever");
    key("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(covered()) << "no system prompt is ever shown";
}

TEST_F(LockCoverTest, AnotherClientCannotTakeTheCoverAway)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    const std::string root = std::to_string(rootWindow());
    const std::vector<std::vector<std::string>> attacks = {
        {"windowunmap"},
        {"windowsize", "1", "1"},
        {"windowmove", "2000", "2000"},
        {"windowreparent", root},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.front());
        // The cover that came back may be a new window, made a moment after the old
        // one showed again.
        decltype(libraryChild(true)) cover;
        ASSERT_TRUE(eventually([&] { return (cover = libraryChild(true)).has_value(); }));
        std::vector<std::string> command = {attack.front(), std::to_string(*cover)};
        command.insert(command.end(), attack.begin() + 1, attack.end());
        ASSERT_EQ(xdotool(command), 0);
        EXPECT_TRUE(eventually([&] { return covered(); })) << "the cover is back at once";
    }
    EXPECT_FALSE(probeGotKeys());
}

// A client that takes the cover away faster than it can come back still sees nothing
// of the app: while locked, the window itself stays off the screen.
TEST_F(LockCoverTest, NoFrameShowsTheAppWhileAnotherClientFightsTheCover)
{
    copy->space.options.showInTitleBar = true;
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open("panes");
    ASSERT_TRUE(eventually([&] { return covered(); }));
    const auto fight = runCommand({OVL_COVER_FIGHT, std::to_string(window), "3"});
    ASSERT_EQ(fight.status, 0) << fight.output;
    auto count = [&](const std::string& name) {
        const auto at = fight.output.find(name + " ");
        return at == std::string::npos ? -1 : std::atoi(fight.output.c_str() + at + name.size() + 1);
    };
    for (const char* kind : {"unmap", "move", "lower", "reparent"})
        EXPECT_GE(count(std::string("attacks ") + kind), 10) << "the cover was fought over\n" << fight.output;
    EXPECT_GE(count("samples"), 100) << fight.output;
    EXPECT_EQ(count("content"), 0) << fight.output;

    EXPECT_TRUE(eventually([&] { return covered(); })) << "the cover shows once the fight ends";
    type("1234");
    key("Return");
    EXPECT_TRUE(eventually([&] { return uncovered(); })) << "and the app shows again when unlocked";
    EXPECT_FALSE(probeGotKeys());
}

TEST_F(LockCoverTest, ALockedCopyWhoseConnectionIsKilledEnds)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    const auto cover = libraryChild(true);
    ASSERT_TRUE(cover);
    // xkill ends the connection of whichever client made the window: the library's.
    ASSERT_EQ(runCommand({"xkill", "-id", std::to_string(*cover)}).status, 0);
    EXPECT_EQ(probe->wait(std::chrono::seconds(20)), 1) << "it ends rather than show the window";
}

TEST_F(LockCoverTest, AnOpenCopyWhoseConnectionIsKilledStillLocks)
{
    copy->space.options.showInTitleBar = true;
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    open();
    ASSERT_TRUE(eventually([&] { return covered(); }));
    type("1234");
    key("Return");
    ASSERT_TRUE(eventually([&] { return uncovered(); }));
    const auto strip = libraryChild(false);
    ASSERT_TRUE(strip);
    ASSERT_EQ(runCommand({"xkill", "-id", std::to_string(*strip)}).status, 0);
    ASSERT_TRUE(eventually([&] { return libraryChild(false) && libraryChild(false) != strip; }))
        << "the library connects again and labels the window anew";

    sendLockSignal("lockNow", kSpaceID);
    EXPECT_TRUE(eventually([&] { return covered(); }));
    EXPECT_TRUE(probe->running());
}

TEST_F(LockCoverTest, AnXtProgramIsCoveredThoughItsWindowsNameNoProcess)
{
    copy->space.options.showInTitleBar = true;
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    probe = copy->start("/usr/bin/xmessage", {"-title", "Xt Notes", "-geometry", "600x500+40+40", "-bg",
                                              "white", "-fg", "white", "nothing here may show while locked"});
    ASSERT_TRUE(eventually([&] {
        // Found by its class, which the library makes the copy's own: while locked its
        // title names the Space, not the app's text.
        const auto found =
            runCommand({"xdotool", "search", "--class", "^" + copy->space.copyBundleID() + "$"});
        unsigned id = 0;
        if (std::sscanf(found.output.c_str(), "%u", &id) != 1)
            return false;
        window = id;
        return true;
    }));
    auto property = [&](const char* name) {
        return runCommand({"xprop", "-id", std::to_string(window), name}).output;
    };
    ASSERT_NE(property("_NET_WM_PID").find("not found"), std::string::npos) << "the toolkit leaves it out";
    EXPECT_TRUE(eventually([&] { return covered(); }));
    EXPECT_EQ(windowText(window, "WM_NAME"), "Work") << "its title names the Space alone";
}

TEST_F(LockCoverTest, LockedCopyWithoutDisplayDoesNotRun)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1234"));
    copy->extraEnvironment["DISPLAY"] = "";
    const auto result = copy->run(OVL_XCB_PROBE, {"normal:600x500:Notes"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "") << "it ends before the app's code runs";
}

} // namespace

namespace {

// The cover's field, keypad keys, untinted buttons and pattern pad are drawn near white
// over its tinted background (which stays below 238 in every channel): each is one
// patch of light pixels. The patches at least `least` pixels wide and tall, on the
// screen; the white padlock on the badge, in the Space colour, is not one of them.
std::vector<WindowBox> lightPatches(const Screenshot& shot, const WindowBox& area, int least = 14)
{
    const auto light = [&](int x, int y) {
        const Rgb colour = shot.at(x, y);
        return colour.red >= 240 && colour.green >= 240 && colour.blue >= 240;
    };
    std::vector<char> seen(std::size_t(area.width) * std::size_t(area.height), 0);
    std::vector<WindowBox> patches;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            if (seen[std::size_t(y) * area.width + x] || !light(area.x + x, area.y + y))
                continue;
            int left = x, right = x, top = y, bottom = y;
            std::vector<std::pair<int, int>> todo = {{x, y}};
            seen[std::size_t(y) * area.width + x] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
                for (const auto& [nx, ny] :
                     {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}) {
                    if (nx < 0 || ny < 0 || nx >= area.width || ny >= area.height)
                        continue;
                    char& mark = seen[std::size_t(ny) * area.width + nx];
                    if (!mark && light(area.x + nx, area.y + ny)) {
                        mark = 1;
                        todo.push_back({nx, ny});
                    }
                }
            }
            const Rgb beside = shot.at(area.x + left - 3, area.y + (top + bottom) / 2);
            const bool onBadge = beside.blue - beside.red > 60;
            if (right - left + 1 >= least && bottom - top + 1 >= least && !onBadge)
                patches.push_back({area.x + left, area.y + top, right - left + 1, bottom - top + 1});
        }
    }
    return patches;
}

// Whether a patch lies wholly inside the window, clear of its edges: nothing of it is cut.
bool clearOfEdges(const WindowBox& patch, const WindowBox& window)
{
    return patch.x >= window.x + 4 && patch.y >= window.y + 4 &&
           patch.x + patch.width <= window.x + window.width - 4 &&
           patch.y + patch.height <= window.y + window.height - 4;
}

std::string describe(const std::vector<WindowBox>& patches)
{
    std::string text;
    for (const auto& patch : patches)
        text += std::to_string(patch.x) + "," + std::to_string(patch.y) + " " + std::to_string(patch.width) +
                "x" + std::to_string(patch.height) + "; ";
    return text;
}

// The keypad's keys, row by row from the top and left to right: the most light patches
// of one size.
std::vector<WindowBox> keypadKeys(const std::vector<WindowBox>& patches)
{
    const auto alike = [](const WindowBox& a, const WindowBox& b) {
        return std::abs(a.width - b.width) <= 2 && std::abs(a.height - b.height) <= 2;
    };
    std::vector<WindowBox> keys;
    for (const auto& patch : patches) {
        std::vector<WindowBox> group;
        std::copy_if(patches.begin(), patches.end(), std::back_inserter(group),
                     [&](const WindowBox& other) { return alike(patch, other); });
        if (group.size() > keys.size())
            keys = group;
    }
    std::sort(keys.begin(), keys.end(), [](const WindowBox& a, const WindowBox& b) {
        return std::abs(a.y - b.y) > 4 ? a.y < b.y : a.x < b.x;
    });
    return keys;
}

void click(const WindowBox& patch)
{
    ASSERT_EQ(xdotool({"mousemove", std::to_string(patch.x + patch.width / 2),
                       std::to_string(patch.y + patch.height / 2), "click", "1"}),
              0);
}

} // namespace

// In a small window the cover lays itself out for the room it has: the field and all
// eleven keys, the 0 and the delete key too, inside the window and working.
TEST_F(LockCoverTest, SmallWindowShowsTheWholeKeypadAndItsKeysWork)
{
    copy->setLock(lockFile(SpaceLock::Method::Pin, "1230", R"({"pinLength":4})"));
    open("normal", "480x320");
    ASSERT_TRUE(eventually([this] { return covered(); }));
    const auto where = box();
    ASSERT_TRUE(where);
    ASSERT_EQ(where->width, 480);
    std::vector<WindowBox> patches;
    EXPECT_TRUE(eventually([&] {
        patches = lightPatches(Screenshot(), *where);
        return patches.size() == 12;
    })) << "the field and eleven keys: "
        << describe(patches);
    for (const auto& patch : patches)
        EXPECT_TRUE(clearOfEdges(patch, *where)) << describe({patch});
    const auto keys = keypadKeys(patches);
    ASSERT_EQ(keys.size(), 11u) << describe(patches);
    // 1 2 3 / 4 5 6 / 7 8 9 / 0 delete.
    click(keys[8]);
    click(keys[10]);
    for (int digit : {0, 1, 2, 9})
        click(keys[std::size_t(digit)]);
    EXPECT_TRUE(eventually([this] { return uncovered(); })) << "9, delete, 1 2 3 0 gave the PIN";
}

TEST_F(LockCoverTest, SmallWindowShowsTheWholePatternPad)
{
    copy->setLock(lockFile(SpaceLock::Method::Pattern, "0-1-2"));
    open("normal", "480x320");
    ASSERT_TRUE(eventually([this] { return covered(); }));
    const auto where = box();
    ASSERT_TRUE(where);
    std::vector<WindowBox> patches;
    EXPECT_TRUE(eventually([&] {
        patches = lightPatches(Screenshot(), *where, 80);
        return patches.size() == 1;
    })) << describe(patches);
    ASSERT_EQ(patches.size(), 1u);
    const WindowBox pad = patches.front();
    EXPECT_TRUE(clearOfEdges(pad, *where)) << describe(patches);
    EXPECT_LE(std::abs(pad.width - pad.height), 2) << "the square pad is not cut: " << describe(patches);
    auto dot = [&](int i) {
        return std::pair{std::to_string(pad.x + (i % 3 * 2 + 1) * pad.width / 6),
                         std::to_string(pad.y + (i / 3 * 2 + 1) * pad.height / 6)};
    };
    auto [x0, y0] = dot(0);
    auto [x2, y2] = dot(2);
    ASSERT_EQ(xdotool({"mousemove", x0, y0, "mousedown", "1"}), 0);
    ASSERT_EQ(xdotool({"mousemove", x2, y2}), 0);
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(eventually([this] { return uncovered(); }));
}

// Tab reaches the cover's buttons. A finger that did not match leaves a fingerprint lock
// with its backup PIN's field and keypad, Unlock and Use Fingerprint, all inside the
// small window; Tab twice and Enter choose Use Fingerprint (Enter alone would submit
// the field), which asks the reader again.
TEST_F(LockCoverTest, TabReachesTheButtonsOfTheCover)
{
    FingerprintReader reader(*copy, "right-index-finger", "no-match");
    copy->setLock(lockFile(SpaceLock::Method::TouchID, "1234"));
    open("normal", "480x320");
    const auto questions = [&] {
        std::size_t count = 0;
        for (auto at = reader.calls().find("VerifyStart"); at != std::string::npos;
             at = reader.calls().find("VerifyStart", at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(eventually([&] { return reader.calls().find("Release") != std::string::npos; }))
        << reader.calls();
    const auto where = box();
    ASSERT_TRUE(where);
    std::vector<WindowBox> patches;
    EXPECT_TRUE(eventually([&] {
        patches = lightPatches(Screenshot(), *where);
        return patches.size() == 13;
    })) << "the field, the keypad and Use Fingerprint: "
        << describe(patches);
    for (const auto& patch : patches)
        EXPECT_TRUE(clearOfEdges(patch, *where)) << describe({patch});
    EXPECT_EQ(keypadKeys(patches).size(), 11u) << describe(patches);
    ASSERT_EQ(questions(), 1u) << reader.calls();

    key("Tab");
    key("Tab");
    key("Return");
    EXPECT_TRUE(eventually([&] { return questions() == 2; })) << reader.calls();
    ASSERT_TRUE(eventually([&] {
        return reader.calls().rfind("Release") > reader.calls().rfind("VerifyStart");
    })) << "the second finger is answered: "
        << reader.calls();

    type("1234");
    key("Return");
    EXPECT_TRUE(eventually([this] { return uncovered(); }));
}
