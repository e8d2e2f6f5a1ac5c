// A new user's road through the New Space sheet, driven as a user would: Ombrivel
// started as a program under X, the keyboard pressed through xdotool, the outcome
// read from the registry, the copy's process and the clipboard.

#include "ChildProcess.h"
#include "GTestSupport.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramFiles.h"
#include "platform/SpaceProcesses.h"
#include "state/Registry.h"

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace ovl;
using namespace std::chrono_literals;

namespace {

// Polls `condition` until it holds or `timeout` passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void key(const std::vector<std::string>& keys)
{
    std::vector<std::string> command{"xdotool", "key", "--delay", "60"};
    command.insert(command.end(), keys.begin(), keys.end());
    test::runCommand(command);
}

void pressTimes(const std::string& name, int times)
{
    key(std::vector<std::string>(static_cast<std::size_t>(times), name));
}

void type(const std::string& text)
{
    test::runCommand({"xdotool", "type", "--delay", "40", text});
}

// Whether a visible window with exactly this title shows up within `timeout`.
bool windowShows(const std::string& title, std::chrono::milliseconds timeout = 20s)
{
    return waitUntil(
        [&] {
            return test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
                       .status == 0;
        },
        timeout);
}

bool windowGone(const std::string& title, std::chrono::milliseconds timeout = 20s)
{
    return waitUntil(
        [&] {
            return test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
                       .status != 0;
        },
        timeout);
}

std::string commandLine(pid_t pid)
{
    std::string line = slurp("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line;
}

std::vector<platform::SpaceProcess> processesOf(const Uuid& id)
{
    std::vector<platform::SpaceProcess> found;
    for (auto& process : platform::scanSpaceProcesses())
        if (process.spaceId == id.toString())
            found.push_back(process);
    return found;
}

class NewSpaceJourneyTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        const fs::path root = m_env.root();
        // Laid out as Debian's chromium package: a wrapper in bin that execs the
        // browser in its library folder, which holds its resource packs. The
        // browser stands in as a script that stays up and keeps its arguments.
        program("sys/usr/lib/chromium/chromium", "#!/bin/sh\nsleep 600\n");
        m_env.writeFile("sys/usr/lib/chromium/chrome_100_percent.pak", "pak");
        m_env.writeFile("sys/usr/lib/chromium/resources.pak", "pak");
        program(
            "sys/usr/bin/chromium",
            "#!/bin/sh\n# Chromium launcher\nAPPNAME=chromium\nLIBDIR=" + (root / "sys/usr/lib").string() +
                "/$APPNAME\nCHROMIUM_FLAGS=\"\"\nexport CHROME_WRAPPER=\"/usr/bin/$APPNAME\"\n"
                "exec $LIBDIR/$APPNAME $CHROMIUM_FLAGS \"$@\"\n");
        m_env.writeFile("sys/share/applications/chromium.desktop",
                        "[Desktop Entry]\nVersion=1.0\nName=Chromium Web Browser\nGenericName=Web Browser\n"
                        "Exec=" +
                            (root / "sys/usr/bin/chromium").string() +
                            " %U\nTerminal=false\nType=Application\nIcon=chromium\n"
                            "Categories=Network;WebBrowser;\n"
                            "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"
                            "StartupWMClass=chromium\n");
        m_env.setVariable("XDG_DATA_DIRS", (root / "sys/share").string());
        m_env.setVariable("PATH", (root / "sys/usr/bin").string() + ":/usr/bin:/bin");
    }

    void TearDown() override
    {
        // No copy outlives the test.
        for (auto& process : platform::scanSpaceProcesses())
            for (const Space& space : spaces())
                if (process.spaceId == space.id.toString())
                    ::kill(process.identity.pid, SIGKILL);
    }

    void program(const std::string& relative, const std::string& text)
    {
        ::chmod(m_env.writeFile(relative, text).c_str(), 0755);
    }

    std::unique_ptr<test::ChildProcess> startOmbrivel()
    {
        const fs::path program = platform::programFolder() / "Ombrivel";
        auto app = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{program.string()},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"}});
        EXPECT_TRUE(windowShows("All Spaces \u2013 Ombrivel")) << app->output();
        // A first start with no Spaces greets the user; the journey looks around first.
        EXPECT_TRUE(windowShows("Welcome to Ombrivel")) << app->output();
        key({"Escape"});
        EXPECT_TRUE(windowGone("Welcome to Ombrivel"));
        // The scan that makes the installed apps into bundles runs as the window shows.
        EXPECT_TRUE(
            waitUntil([] { return fs::exists(supportRootURL() / "Sources/Chromium Web Browser.app"); }, 20s));
        return app;
    }

    // From the main window: File › New Space…, then the app picked by searching for it.
    void pickChromiumFromTheMenu()
    {
        // The catalogue may still be publishing its first scan: a try that finds no
        // tile leaves the sheet on its first page, and the next sheet starts afresh.
        for (int attempt = 0; attempt < 3; ++attempt) {
            key({"alt", "Down", "Return"});
            ASSERT_TRUE(windowShows("New Space"));
            type("chrom");
            key({"Tab", "space"});
            if (windowShows("Make it yours", 5s))
                return;
            key({"Escape"});
            ASSERT_TRUE(windowGone("Choose an App to Clone"));
            key({"Escape"});
            ASSERT_TRUE(windowGone("New Space"));
        }
        FAIL() << "the picker never offered Chromium";
    }

    std::vector<Space> spaces() const
    {
        if (!fs::exists(registryFile()))
            return {};
        return decodeRegistry(slurp(registryFile())).spaces;
    }
};

TEST_F(NewSpaceJourneyTest, AUserMakesAWorkSpaceOfChromiumFromTheMenuAndOpensIt)
{
    OVL_REQUIRE_DISPLAY();
    auto app = startOmbrivel();
    ASSERT_NO_FATAL_FAILURE(pickChromiumFromTheMenu());

    // The name field has the focus: "Work"; Tab past the six name chips to the
    // first colour (Blue) and take it; on past the other nine colours, the badge
    // and five switches to "Open it when it’s ready", switched off; Return creates.
    key({"ctrl+a"});
    type("Work");
    pressTimes("Tab", 7);
    key({"space"});
    pressTimes("Tab", 16);
    key({"space", "Return"});
    ASSERT_TRUE(windowShows("Ready", 60s)) << app->output();
    // The registry is written in the background: the page may show a moment before.
    ASSERT_TRUE(waitUntil([&] { return spaces().size() == 1 && spaces().front().build; }, 10s));
    const Space made = spaces().front();
    EXPECT_EQ(made.name, "Work");
    EXPECT_EQ(made.colorHex, "3B8FD9");
    EXPECT_EQ(made.badge, SpaceBadge::letter());
    EXPECT_TRUE(made.showsRing);
    EXPECT_EQ(made.source.bundleID, "chromium");
    EXPECT_EQ(made.source.name, "Chromium Web Browser");
    EXPECT_EQ(made.engine, AppEngine::Chromium);
    EXPECT_EQ(made.options, IsolationOptions{});
    EXPECT_FALSE(made.launchAtLogin);
    ASSERT_TRUE(made.hotKey);
    EXPECT_EQ(made.hotKey->keyLabel, "1");
    EXPECT_EQ(made.hotKey->carbonModifiers, KeyCombo::kOptionKey | KeyCombo::kCmdKey);
    EXPECT_EQ(made.sortIndex, 0);
    EXPECT_EQ(made.folderName, "Chromium-Web-Browser-Work");
    EXPECT_EQ(made.cliSlug, "work");
    ASSERT_TRUE(made.build);
    EXPECT_TRUE(fs::exists(fs::path(made.build->bundlePath) / "Contents/Info.plist"));
    EXPECT_FALSE(made.needsRebuild);
    EXPECT_FALSE(made.lock);
    EXPECT_FALSE(made.lastOpenedAt);
    // "Open it when it’s ready" was off: nothing runs until Open.
    EXPECT_TRUE(processesOf(made.id).empty());

    // Return is "Open Chromium Web Browser · Work": the copy starts as this Space,
    // with a profile of its own, and the sheet closes.
    key({"Return"});
    ASSERT_TRUE(windowGone("Ready"));
    ASSERT_TRUE(waitUntil([&] { return !processesOf(made.id).empty(); }, 20s)) << app->output();
    const std::string arguments = commandLine(processesOf(made.id).front().identity.pid);
    const fs::path profile = supportRootURL() / "Spaces" / made.folderName / "Data";
    EXPECT_NE(arguments.find("--user-data-dir=" + profile.string()), std::string::npos) << arguments;
    EXPECT_TRUE(waitUntil([&] { return spaces().front().lastOpenedAt.has_value(); }, 10s));

    // A link fills the sheet in: straight to "Make it yours" with the name and colour.
    const fs::path program = platform::programFolder() / "Ombrivel";
    const auto forwarded =
        test::runCommand({program.string(), "ombrivel://new?app=chromium&name=Client&color=2FA37A"});
    EXPECT_EQ(forwarded.status, 0) << forwarded.output;
    ASSERT_TRUE(windowShows("Make it yours"));
    key({"Return"});
    ASSERT_TRUE(windowShows("Ready", 60s)) << app->output();
    ASSERT_TRUE(waitUntil([&] { return spaces().size() == 2; }, 10s));
    EXPECT_EQ(spaces()[1].name, "Client");
    EXPECT_EQ(spaces()[1].colorHex, "2FA37A");
    EXPECT_EQ(spaces()[1].sortIndex, 1);
}

TEST_F(NewSpaceJourneyTest, ABuildWhoseCopyCannotBeWrittenEndsOnTheFailurePageWithItsLog)
{
    OVL_REQUIRE_DISPLAY();
    // Where the copy goes stands a file: the copy cannot be put in place.
    m_env.writeFile("ovl/Applications", "not a folder");
    auto app = startOmbrivel();
    ASSERT_NO_FATAL_FAILURE(pickChromiumFromTheMenu());
    key({"Return"});
    ASSERT_TRUE(windowShows("The copy couldn\u2019t be made", 60s)) << app->output();
    ASSERT_TRUE(waitUntil([&] { return spaces().size() == 1; }, 10s));
    const Space made = spaces().front();
    EXPECT_FALSE(made.build);

    // The failure page focuses "Try Again"; back past "Close" and "Delete This
    // Space" is "Copy Details for Support", which copies the log.
    test::runCommand({"xclip", "-selection", "clipboard", "-i", "/dev/null"});
    test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "^The copy couldn\u2019t be made$",
                      "windowactivate", "--sync"});
    key({"shift+Tab", "shift+Tab", "shift+Tab", "space"});
    ASSERT_TRUE(waitUntil(
        [] {
            const auto copied = test::runCommand({"xclip", "-selection", "clipboard", "-o"});
            return copied.status == 0 && copied.output.find("Failed: ") != std::string::npos;
        },
        10s));
    const auto copied = test::runCommand({"xclip", "-selection", "clipboard", "-o"});
    const std::string log = slurp(SpaceBuilder::logFile(made.id));
    EXPECT_EQ(copied.output.substr(0, copied.output.find_last_not_of('\n') + 1),
              log.substr(0, log.find_last_not_of('\n') + 1));
    EXPECT_TRUE(windowShows("The copy couldn\u2019t be made", 1s));
    EXPECT_TRUE(processesOf(made.id).empty());
}

} // namespace
