#include "GTestSupport.h"
#include "SecretServiceDaemon.h"
#include "SpaceCopy.h"

#include <ctime>
#include <sstream>
#include <thread>

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr const char* kProbe = OVL_GLIB_PROBE;
constexpr const char* kQtProbe = OVL_QT_PROBE;

struct Post {
    const char* program;
    const char* command;
    const char* reply; // what the app hears back, dropped or not
};

// Every way a copy's app can post, with the answer it prints on success.
const Post kPosts[] = {
    {OVL_GLIB_PROBE, "notify", "notified\n"},
    {OVL_GLIB_PROBE, "notify-proxy", "notified id="},
    {OVL_GLIB_PROBE, "notify-proxy-async", "notified id="},
    {OVL_GLIB_PROBE, "notify-call-async", "notified id="},
    {OVL_GLIB_PROBE, "notify-gnotification", "notified\n"},
    {OVL_QT_PROBE, "notify", "notified id="},
    {OVL_QT_PROBE, "notify-async", "notified id="},
};

std::string unixTimeFromNow(int seconds)
{
    return std::to_string(static_cast<long long>(std::time(nullptr)) + seconds);
}

class NotificationMutingTest : public IsolatedTest {
protected:
    NotificationMutingTest()
        : m_server({OVL_FAKE_NOTIFICATION_SERVER}), m_copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301")
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_server.output().find("ready") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // A notification as the server received it.
    struct Received {
        std::string appName;
        std::string summary;
        std::string desktopEntry;
        bool operator==(const Received&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Received& r)
        {
            return out << r.appName << "|" << r.summary << "|" << r.desktopEntry;
        }
    };

    // The notifications the server received since the last call, in order, once
    // everything sent has arrived: a notification from the original app closes each list.
    std::vector<Received> receivedNotifications()
    {
        ++m_lists;
        auto marker = runCommand({kProbe, "notify-proxy", "end"});
        EXPECT_EQ(marker.status, 0) << marker.output;
        std::vector<Received> found;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            found.clear();
            int closed = 0;
            std::istringstream lines(m_server.output());
            for (std::string line; std::getline(lines, line) && closed < m_lists;) {
                if (line.rfind("notify ", 0) != 0)
                    continue;
                std::istringstream fields(line.substr(7));
                Received one;
                std::getline(fields, one.appName, '|');
                std::getline(fields, one.summary, '|');
                std::getline(fields, one.desktopEntry);
                if (one.summary == "end")
                    ++closed;
                else if (closed == m_lists - 1)
                    found.push_back(one);
            }
            if (closed == m_lists)
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the server never received the closing notification: " << m_server.output();
        return found;
    }

    // The summaries of receivedNotifications().
    std::vector<std::string> received()
    {
        std::vector<std::string> summaries;
        for (const auto& one : receivedNotifications())
            summaries.push_back(one.summary);
        return summaries;
    }

    // Posts once through every client library; each post reports success to the app.
    std::vector<std::string> postThroughEveryLibrary()
    {
        std::vector<std::string> sent;
        for (const auto& post : kPosts) {
            const std::string summary =
                std::string(post.program == kQtProbe ? "qt " : "glib ") + post.command;
            auto result = m_copy.run(post.program, {post.command, summary});
            EXPECT_EQ(result.status, 0) << summary << ": " << result.output;
            EXPECT_EQ(result.output.rfind(post.reply, 0), 0u) << summary << ": " << result.output;
            sent.push_back(summary);
        }
        return sent;
    }

    ChildProcess m_server;
    SpaceCopy m_copy;
    int m_lists = 0;
};

TEST_F(NotificationMutingTest, UnmutedNotificationsReachTheServer)
{
    for (const std::string& muteFile : std::vector<std::string>{"", "0", unixTimeFromNow(-60)}) {
        m_copy.setMutedUntil(muteFile);
        EXPECT_EQ(received().size(), 0u);
        const auto sent = postThroughEveryLibrary();
        EXPECT_EQ(received(), sent) << "muted-until: " << muteFile;
    }
}

TEST_F(NotificationMutingTest, MutedNotificationsLookDeliveredButNeverArrive)
{
    for (const std::string& muteFile : std::vector<std::string>{unixTimeFromNow(60), "64092211200\n"}) {
        m_copy.setMutedUntil(muteFile);
        postThroughEveryLibrary();
        EXPECT_EQ(received(), std::vector<std::string>()) << "muted-until: " << muteFile;
    }
    // A muted reply carries no notification id of another app.
    EXPECT_EQ(m_copy.run(kProbe, {"notify-proxy", "x"}).output, "notified id=0\n");
    EXPECT_EQ(m_copy.run(kQtProbe, {"notify", "x"}).output, "notified id=0\n");
    m_copy.space.engine = AppEngine::Electron; // every Space is muted, Electron and Chromium ones too
    EXPECT_EQ(m_copy.run(kProbe, {"notify-proxy", "x"}).output, "notified id=0\n");
    EXPECT_EQ(received(), std::vector<std::string>());
}

TEST_F(NotificationMutingTest, ALockedSpaceHidesAlertsUnlessItsLockSaysOtherwise)
{
    m_copy.setLock(R"({"enabled":true})");
    EXPECT_EQ(m_copy.run(kProbe, {"notify-proxy", "locked"}).output, "notified id=0\n");
    m_copy.setLock(R"({"enabled":true,"hideAlerts":"yes"})");
    EXPECT_EQ(m_copy.run(kProbe, {"notify-proxy", "locked, hidden"}).output, "notified id=0\n");
    m_copy.setLock(R"({"enabled":true,"hideAlerts":false})");
    m_copy.run(kProbe, {"notify-proxy", "locked, shown"});
    m_copy.setLock(R"({"enabled":false})");
    m_copy.run(kProbe, {"notify-proxy", "unlocked"});
    m_copy.setLock(R"({"enabled":true})");
    m_copy.extraEnvironment["OVL_SPACE_ROOT"] = ""; // no lock file: never locked
    m_copy.run(kProbe, {"notify-proxy", "no lock file"});
    m_copy.extraEnvironment.clear();
    m_copy.setLock(R"({"enabled":true,"hideAlerts":false})");
    m_copy.setMutedUntil(unixTimeFromNow(60));
    m_copy.run(kProbe, {"notify-proxy", "locked, muted"});
    EXPECT_EQ(received(), (std::vector<std::string>{"locked, shown", "unlocked", "no lock file"}));
}

TEST_F(NotificationMutingTest, OtherAppsAndOtherCallsAreNeverDropped)
{
    m_copy.setMutedUntil(unixTimeFromNow(60));
    EXPECT_EQ(runCommand({kProbe, "notify-proxy", "original"}).status, 0);
    SpaceCopy inactive("1234567");
    inactive.setMutedUntil(unixTimeFromNow(60));
    EXPECT_EQ(inactive.run(kProbe, {"notify-proxy", "no usable Space id"}).status, 0);
    EXPECT_EQ(received(), (std::vector<std::string>{"original", "no usable Space id"}));
}

// A copy's notification names its Space and, from the app itself, the copy's desktop
// entry, whichever library posts it; the app's other hints reach the server unchanged.
// What the copy starts is muted with it and names the Space too, but keeps its own entry.
TEST_F(NotificationMutingTest, NotificationsNameTheirSpace)
{
    const std::string entry = m_copy.space.copyBundleID();
    // GLib's GNotification names no app of its own: the copy's app name stands in.
    m_copy.extraEnvironment["OVL_APP_NAME"] = "Probe Notifier";
    for (const auto& post : kPosts) {
        const std::string summary = std::string(post.program == kQtProbe ? "qt " : "glib ") + post.command;
        EXPECT_EQ(m_copy.run(post.program, {post.command, summary}).status, 0) << summary;
    }
    m_copy.run(kProbe, {"spawn", "notify-proxy", "started by the copy"});
    m_copy.setMutedUntil(unixTimeFromNow(60));
    EXPECT_EQ(m_copy.run(kProbe, {"spawn", "notify-proxy", "started while muted"}).output, "notified id=0\n");
    using R = Received;
    EXPECT_EQ(receivedNotifications(),
              (std::vector<Received>{
                  R{"probe \u00b7 Work", "glib notify", entry},
                  R{"probe \u00b7 Work", "glib notify-proxy", entry},
                  R{"probe \u00b7 Work", "glib notify-proxy-async", entry},
                  R{"probe \u00b7 Work", "glib notify-call-async", entry},
                  R{"Probe Notifier \u00b7 Work", "glib notify-gnotification", entry},
                  R{"qtprobe \u00b7 Work", "qt notify", entry},
                  R{"qtprobe \u00b7 Work", "qt notify-async", entry},
                  R{"probe \u00b7 Work", "started by the copy", ""},
              }));
}

// The mute file is read at most every two seconds by a running copy.
TEST_F(NotificationMutingTest, ARunningCopyFollowsTheMuteFileWithinTwoSeconds)
{
    m_copy.setMutedUntil(unixTimeFromNow(600));
    auto poster = m_copy.start(kProbe, {"notify-repeat", "n", "12", "400"});
    // The first post has read the file and keeps its answer for two seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (poster->output().find("notified") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_copy.setMutedUntil("");
    ASSERT_EQ(poster->wait(std::chrono::seconds(20)), 0) << poster->output();
    const auto summaries = received();
    ASSERT_FALSE(summaries.empty()) << "the unmute reached the running copy";
    EXPECT_EQ(summaries.back(), "n11");
    EXPECT_LE(summaries.size(), 10u) << "posts made while muted were dropped";
    for (const auto& summary : {"n0", "n1", "n2"})
        EXPECT_EQ(std::count(summaries.begin(), summaries.end(), summary), 0) << summary;
}

} // namespace
