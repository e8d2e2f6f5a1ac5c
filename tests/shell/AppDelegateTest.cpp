/*
 * Checks the order in which AppDelegate takes its start-up, preference, reopen and quitting steps.
 * A test builds a recorder, passes it to a delegate, calls the delegate's entry points by hand and
 * compares the strings gathered in m_calls with an exact list, so an extra, lost or moved step
 * fails it. Preference changes travel further: they are queued, and the test has to run the event
 * loop before they show up in the list. Two tests at the end need no delegate: one tables the rule
 * for login launches, the other reads the built program's dynamic section.
 */
#include "ChildProcess.h"
#include "GTestSupport.h"

#include "model/preferences/Preferences.h"
#include "platform/DefaultsStore.h"
#include "platform/ProgramFiles.h"
#include "shell/AppDelegate.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <string>
#include <vector>

using namespace ovl;

namespace {

// Records every step start-up and quitting take, in order.
class RecordingSteps final : public AppDelegate::Steps {
public:
    // A read of the preferences is recorded too, so the "state" entries in the expected lists pin
    // how often and where the delegate asks for them. One more call to prefs() in AppDelegate
    // breaks those lists.
    Preferences& prefs() override
    {
        m_calls.push_back("state");
        return m_prefs;
    }
    void applyAppearance(AppearanceMode mode) override
    {
        m_calls.push_back("appearance " + std::string(rawValue(mode)));
    }
    void installMainMenu() override { m_calls.push_back("main menu"); }
    void registerBusObjects() override { m_calls.push_back("bus objects"); }
    void followDoNotDisturb() override { m_calls.push_back("do not disturb"); }
    void createStatusItem() override { m_calls.push_back("status item"); }
    void refreshStatusItem() override { m_calls.push_back("refresh status item"); }
    void registerHotKeys() override { m_calls.push_back("hot keys"); }
    void syncLoginItem() override { m_calls.push_back("login item"); }
    void startMaintenance() override { m_calls.push_back("maintenance"); }
    void completeDesktopIntegration() override { m_calls.push_back("desktop"); }
    void checkForUpdatesIfDue(bool enabled) override
    {
        m_calls.push_back(enabled ? "updates if due" : "updates off");
    }
    void openLoginSpaces() override { m_calls.push_back("login spaces"); }
    void updateActivationPolicy(bool force) override
    {
        m_calls.push_back(force ? "policy forced" : "policy");
    }
    void showMain() override { m_calls.push_back("main window"); }
    // Runs the work at once, inside the call, so the deferred steps land right after "first frame"
    // without a window or an event loop.
    void afterFirstFrame(std::function<void()> work) override
    {
        m_calls.push_back("first frame");
        work();
    }
    // This query and hasVisibleWindow() leave no entry, so the delegate may ask them any number of
    // times without upsetting an expected list.
    bool hasSpaces() override { return m_hasSpaces; }
    void showWelcome() override { m_calls.push_back("welcome"); }
    bool hasVisibleWindow() override { return m_visibleWindow; }
    void refreshSources() override { m_calls.push_back("sources"); }
    void setTerminating() override { m_calls.push_back("terminating"); }
    void unregisterHotKeys() override { m_calls.push_back("unregister hot keys"); }
    void flushSaves() override { m_calls.push_back("flush saves"); }
    void openURLs(const QStringList& urls) override
    {
        m_calls.push_back("open " + urls.join(' ').toStdString());
    }
    void cloneFromFileManager(const QStringList& uris) override
    {
        m_calls.push_back("clone " + uris.join(' ').toStdString());
    }

    // Tests change preferences through this member and not through prefs(), which would add a
    // "state" entry of their own making.
    Preferences m_prefs{platform::DefaultsStore("com.quillfen.Ombrivel")};
    std::vector<std::string> m_calls;
    bool m_hasSpaces = false;
    bool m_visibleWindow = false;
};

using Calls = std::vector<std::string>;

// What the window's first frame does not need waits for it, whatever the launch showed.
const Calls kCommonStart{"state", "appearance system", "main menu", "state"};
// "updates if due" stands here because these tests leave the update preference untouched and
// expect the delegate to pass true for it.
const Calls kAfterFirstFrame{"first frame", "do not disturb", "status item",   "hot keys",
                             "maintenance", "desktop",        "updates if due"};

// Puts what the launch showed between the two fixed parts: startedWith({"main window"}) has 4 + 1
// + 7 = 12 entries, with the window as the fifth.
Calls startedWith(const Calls& shown)
{
    Calls calls = kCommonStart;
    calls.insert(calls.end(), shown.begin(), shown.end());
    calls.insert(calls.end(), kAfterFirstFrame.begin(), kAfterFirstFrame.end());
    return calls;
}

// The delegate's queued re-apply needs an event loop to post to.
void ensureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so all of
    // these are static. The application is built on the first call, and later calls from SetUp()
    // find it there.
    static int argc = 1;
    static char name[] = "test_shell_startup";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

class AppDelegateTest : public test::IsolatedTest {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(AppDelegateTest, StartUpRunsItsStepsInOrderAndPicksWhatTheUserSeesByTheKindOfLaunch)
{
    // The ending is what comes between the common start and the first frame. A login launch takes
    // the login ending even when it also opened a URL, and a launch by URL alone shows neither the
    // window nor the welcome.
    const struct {
        const char* what;
        bool atLogin;
        bool opened;
        bool hasSpaces;
        bool seenWelcome;
        Calls ending;
    } rows[] = {
        {"first plain launch", false, false, false, false, {"main window", "welcome"}},
        {"plain launch with a Space", false, false, true, false, {"main window"}},
        {"plain launch, welcome seen", false, false, false, true, {"main window"}},
        {"login launch on the first run", true, false, false, false, {"login spaces", "policy"}},
        {"login launch that also opened a URL", true, true, false, false, {"login spaces", "policy"}},
        {"launch by opening a URL", false, true, false, false, {}},
    };
    for (const auto& row : rows) {
        RecordingSteps steps;
        steps.m_hasSpaces = row.hasSpaces;
        // Set in each row, true or false, so that no row depends on what an earlier one left in
        // the preferences.
        steps.m_prefs.setHasSeenWelcome(row.seenWelcome);
        AppDelegate delegate(steps);
        delegate.willFinishLaunching(row.atLogin);
        // Comes between the two launch calls, so the delegate knows of the opened files by the
        // time didFinishLaunching() runs.
        if (row.opened)
            delegate.noteOpenedFiles();
        delegate.didFinishLaunching();
        EXPECT_EQ(steps.m_calls, startedWith(row.ending)) << row.what;
    }
}

TEST_F(AppDelegateTest, UnderATestHarnessNothingIsCreated)
{
    // Set before the delegate exists. All three entry points are then called, and not even a read
    // of the state may be recorded.
    m_env.setVariable("XCTestConfigurationFilePath", "");
    RecordingSteps steps;
    AppDelegate delegate(steps);
    delegate.registerBusObjects();
    delegate.willFinishLaunching(false);
    delegate.didFinishLaunching();
    EXPECT_TRUE(steps.m_calls.empty());
}

TEST_F(AppDelegateTest, TheBusObjectsComeBeforeTheStateAndStartUpDoesNotRepeatThem)
{
    RecordingSteps steps;
    AppDelegate delegate(steps);
    delegate.registerBusObjects();
    EXPECT_EQ(steps.m_calls, Calls{"bus objects"}) << "nothing else, the state least of all";
    // With the first entry cleared, a second registration during start-up would stand out as an
    // extra "bus objects" in the comparison below.
    steps.m_calls.clear();
    delegate.willFinishLaunching(false);
    delegate.didFinishLaunching();
    EXPECT_EQ(steps.m_calls, startedWith({"main window", "welcome"}));
}

TEST_F(AppDelegateTest, TrackedPreferencesAreAppliedTogetherOnceAndOthersAreIgnored)
{
    RecordingSteps steps;
    AppDelegate delegate(steps);
    delegate.didFinishLaunching();
    QSignalSpy applied(&delegate, &AppDelegate::preferencesApplied);

    steps.m_calls.clear();
    // Flipping the current value makes a real change whatever the default is, so the silence
    // checked below cannot come from setting the same value again.
    steps.m_prefs.setConfirmBeforeDeleting(!steps.m_prefs.confirmBeforeDeleting());
    steps.m_prefs.setCheckForUpdates(!steps.m_prefs.checkForUpdates());
    // Gives a wrongly queued re-apply its chance to run; without this the zero count would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(steps.m_calls.empty());

    // Two changes before the task runs: applied by one task, after the setters.
    steps.m_prefs.setAppearanceMode(AppearanceMode::Dark);
    steps.m_prefs.setShowInDock(!steps.m_prefs.showInDock());
    // The setters have returned, yet nothing is applied: the work waits for the event loop.
    EXPECT_TRUE(steps.m_calls.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(applied.count(), 1);
    // One pass covers both changes. It also goes through steps neither change concerns, such as
    // the hot keys and the login item, and reads the state at its start and end.
    EXPECT_EQ(steps.m_calls, (Calls{"state", "appearance dark", "policy", "refresh status item", "hot keys",
                                    "login item", "state"}));

    // Tracking starts again, for each of the five.
    steps.m_prefs.setSpaceShortcutsEnabled(!steps.m_prefs.spaceShortcutsEnabled());
    // Running events after each change keeps the changes in separate passes; without it they would
    // be merged into one and the final count would be lower.
    QCoreApplication::processEvents();
    steps.m_prefs.setShowInMenuBar(!steps.m_prefs.showInMenuBar());
    QCoreApplication::processEvents();
    // Whatever shortcut was stored, at least one of these two calls changes it. Both come before
    // the events run, so they add one pass: 1 from above, then 1 each for the Space shortcuts, the
    // menu bar and this pair make 4.
    steps.m_prefs.setSwitcherShortcut(std::nullopt);
    steps.m_prefs.setSwitcherShortcut(KeyCombo{});
    QCoreApplication::processEvents();
    EXPECT_EQ(applied.count(), 4);
}

TEST_F(AppDelegateTest, ReopenShowsTheMainWindowOnlyWhenNoneIsVisibleAndQuittingUnregistersAndFlushesSaves)
{
    RecordingSteps steps;
    AppDelegate delegate(steps);
    delegate.shouldHandleReopen();
    steps.m_visibleWindow = true;
    delegate.shouldHandleReopen();
    delegate.didBecomeActive();
    delegate.shouldTerminate();
    delegate.willTerminate();
    // The second reopen adds no entry because a window was visible by then. The last three entries
    // fix the order of quitting, but not which of the two terminate calls takes which step.
    EXPECT_EQ(steps.m_calls,
              (Calls{"main window", "sources", "terminating", "unregister hot keys", "flush saves"}));
}

// The login argument decides by itself, even with the item off. Without it the item must be on and
// the uptime known and short: 30 s counts, 150 s no longer does.
TEST(LaunchedAsLoginItemTest, TheArgumentOrTheUptimeRule)
{
    const QStringList login{QStringLiteral("--login-item")};
    const struct {
        const char* what;
        QStringList arguments;
        bool enabled;
        std::optional<double> uptime;
        bool expected;
    } rows[] = {
        {"user start 30 s after boot, item on", {}, true, 30.0, true},
        {"login argument at 200 s", login, true, 200.0, true},
        {"login argument, item off", login, false, 200.0, true},
        {"user start at 200 s", {}, true, 200.0, false},
        {"exactly 150 s is not enough", {}, true, 150.0, false},
        {"item not on: no uptime rule", {}, false, 30.0, false},
        {"uptime unknown", {}, true, std::nullopt, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(launchedAsLoginItem(row.arguments, row.enabled, row.uptime), row.expected) << row.what;
}

// The libraries Ombrivel opens the first time a feature needs them are none of the
// program's own dependencies: a link that brings one back makes every start load it.
TEST(ProgramDependenciesTest, LibrariesOpenedWhenFirstNeededAreNotLinked)
{
    // Lists the entries of the program file itself, not those of the libraries it links, so a
    // library reached only through another one is not noticed here.
    const auto dynamic =
        test::runCommand({"readelf", "-d", (platform::programFolder() / "Ombrivel").string()});
    ASSERT_EQ(dynamic.status, 0) << dynamic.output;
    // Makes sure the output really lists dependencies; otherwise the searches below would find
    // nothing and pass for the wrong reason.
    ASSERT_NE(dynamic.output.find("(NEEDED)"), std::string::npos) << dynamic.output;
    // Names without a version suffix, so that a match does not depend on the library's version.
    for (const char* opened : {"libplist", "libarchive", "libcrypto", "libpam", "libgio", "libgobject",
                               "libQt6Network", "libQCoro6Network"})
        EXPECT_EQ(dynamic.output.find(opened), std::string::npos) << opened << "\n" << dynamic.output;
}

} // namespace
