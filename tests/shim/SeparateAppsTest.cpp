// Each kind of desktop app made into two Spaces by the real builder and run beside its
// original, as a user runs them under a desktop: the copies start from their own
// launchers and desktop entries, with the runtime library loaded as the launcher loads
// it, under an X server, a private session bus, a keyring and a notification server.
// Every kind keeps to one instance in its own way; each is checked for all that makes a
// Space a separate app.

#include "GTestSupport.h"
#include "LockMessages.h"
#include "ProbeWindows.h"
#include "SampleSpaces.h"
#include "SecretServiceDaemon.h"
#include "XDisplayTools.h"

#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/lock/SpaceLock.h"
#include "platform/AppRegistration.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntry.h"
#include "platform/ProgramFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace ovl;
using namespace ovl::test;

namespace {

// One kind of app: how its desktop entry starts it and what the entry declares.
struct AppKind {
    const char* name; // the test's name
    const char* appName;
    enum class Program { glib, qt, wrappedGlib, browser } program;
    // The words of the entry's Exec line after the program, before the file code.
    std::string arguments;
    const char* mimeTypes;
};

std::string unique()
{
    return std::to_string(getpid());
}

const std::array kKinds{
    AppKind{"ShellWrapperExecingAnotherProgram", "Notes", AppKind::Program::wrappedGlib,
            "--desktop-app bus org.example.Notes" + unique(),
            "text/x-probe-notes;x-scheme-handler/probe-notes;"},
    AppKind{"GApplication", "Writer", AppKind::Program::glib,
            "--desktop-app app-open org.example.Writer" + unique(), "text/x-probe-writer;"},
    AppKind{"QtDBusFixedName", "Editor", AppKind::Program::qt,
            "--desktop-app bus org.example.Editor" + unique(),
            "text/x-probe-editor;x-scheme-handler/probe-editor;"},
    AppKind{"BusNamePrefixLookup", "Chat", AppKind::Program::qt,
            "--desktop-app prefix org.example.Chat" + unique(), "x-scheme-handler/probe-chat;"},
    AppKind{"FixedLocalSocket", "Mail", AppKind::Program::qt, "--desktop-app socket probe-mail-" + unique(),
            "x-scheme-handler/mailto;"},
    AppKind{"BrowserEngine", "Browser", AppKind::Program::browser, "--desktop-app browser",
            "text/html;x-scheme-handler/http;x-scheme-handler/https;"},
};

std::string lockedWithPin()
{
    SpaceLock lock;
    lock.enabled = true;
    lock.method = SpaceLock::Method::Pin;
    lock.setSecret("1234", SpaceLock::Method::Pin, std::nullopt);
    return SpaceLock::lockFileData(lock);
}

// A side: the original or one Space's copy, with its running instance.
struct Side {
    std::string label; // the files it is handed start with it
    std::optional<Space> space;
    fs::path entry; // the desktop entry that starts it
    std::unique_ptr<ChildProcess> instance;
    std::uint32_t window = 0;
};

class SeparateAppsTest : public IsolatedTest, public ::testing::WithParamInterface<AppKind> {
protected:
    static void SetUpTestSuite()
    {
        if (getenv("DISPLAY"))
            waitForWindowManager(OVL_XCB_PROBE);
    }

    void program(const fs::path& file, const std::string& text)
    {
        m_env.writeFile(file, text);
        ::chmod(file.c_str(), 0755);
    }

    // Installs the app as a distribution does: its program (behind a wrapper script, or
    // laid out as a browser engine's) and its desktop entry. Returns the entry.
    fs::path installOriginal(const AppKind& kind)
    {
        const fs::path root = m_env.root();
        std::string exec;
        switch (kind.program) {
        case AppKind::Program::glib:
            exec = OVL_GLIB_PROBE;
            break;
        case AppKind::Program::qt:
            exec = OVL_SINGLE_INSTANCE_PROBE;
            break;
        case AppKind::Program::wrappedGlib:
            exec = (root / "bin/probe-notes").string();
            program(exec,
                    std::string("#!/bin/sh\nexport PROBE_WRAPPED=1\nexec ") + OVL_GLIB_PROBE + " \"$@\"\n");
            break;
        case AppKind::Program::browser:
            exec = (root / "opt/probe-browser/probe-browser").string();
            fs::create_directories(root / "opt/probe-browser");
            fs::copy_file(OVL_SINGLE_INSTANCE_PROBE, exec);
            m_env.writeFile(root / "opt/probe-browser/chrome_100_percent.pak", "pak");
            break;
        }
        const fs::path entry = m_env.systemDataFolder() / "applications" /
                               ("org.example." + std::string(kind.appName) + ".desktop");
        m_env.writeFile(entry, "[Desktop Entry]\nType=Application\nName=" + std::string(kind.appName) +
                                   "\nExec=" + exec + " " + kind.arguments +
                                   (kind.program == AppKind::Program::browser ? " %U" : " %F") +
                                   "\nMimeType=" + kind.mimeTypes + "\n");
        EXPECT_EQ(runCommand({"update-desktop-database", entry.parent_path().string()}).status, 0);
        m_originalCommand = {exec};
        std::istringstream words(kind.arguments);
        for (std::string word; words >> word;)
            m_originalCommand.push_back(word);
        return entry;
    }

    // Builds the Space's copy of the app as Ombrivel does; the copy's desktop entry.
    fs::path buildCopy(Space& space, const std::string& appName)
    {
        const fs::path source = DesktopApps::sourcesFolder() / (appName + ".app");
        BuildPlan plan;
        plan.source = AppInspector::inspect(source);
        space.engine = plan.source.engine;
        space.source = {plan.source.bundleID, appName, source.string(), "1.0"};
        plan.space = space;
        plan.shim = platform::runtimeLibraryFile();
        space.build = SpaceBuilder::build(plan, {});
        return platform::desktopEntryFileFor(space.copyBundleID());
    }

    static bool covered(std::uint32_t window)
    {
        const auto where = windowBox(window);
        Screenshot shot;
        // The cover's own field and texts take a tenth of so small a window.
        return where && shot.shareOf(*where, kWhite) < 0.3 && shot.shareOf(*where, kSpaceColor) > 0.005;
    }
    // The app's own white shows, under the copy's strip if it has one.
    static bool uncovered(std::uint32_t window)
    {
        const auto where = windowBox(window);
        return where && Screenshot().shareOf(*where, kWhite) > 0.9;
    }

    std::vector<std::string> m_originalCommand;
};

// Where each side's window is, for a failure's message.
std::string placement(const std::vector<Side>& sides)
{
    std::ostringstream text;
    for (const Side& side : sides)
        if (const auto box = windowBox(side.window))
            text << side.label << " " << box->x << "," << box->y << " " << box->width << "x" << box->height
                 << " white " << Screenshot().shareOf(*box, kWhite) << "; ";
    return text.str();
}

std::string classOf(const std::string& wmClass)
{
    return wmClass + "\", \"" + wmClass;
}

// The first line of the output that starts with `start`.
std::string firstLine(const std::string& output, const std::string& start)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start))
            return line;
    return "(no line " + start + "…)";
}

// The notifications the server received, as "app name|summary" lines.
bool notified(const ChildProcess& server, const std::string& appName, const std::string& summary)
{
    return server.output().find("notify " + appName + "|" + summary + "|") != std::string::npos;
}

TEST_P(SeparateAppsTest, TwoSpacesRunBesideTheOriginalAsAppsOfTheirOwn)
{
    OVL_REQUIRE_DISPLAY();
    const AppKind& kind = GetParam();
    SecretServiceDaemon keyring(m_env.root() / "keyring");
    ChildProcess notifications({OVL_FAKE_NOTIFICATION_SERVER});
    ASSERT_TRUE(eventually([&] { return notifications.output().find("ready") != std::string::npos; }));
    const LockStateReports reports;

    // The app as installed, and two Spaces' copies of it built from its entry.
    std::vector<Side> sides(3);
    sides[0].label = "original";
    sides[0].entry = installOriginal(kind);
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), DesktopApps::sourcesFolder());
    for (auto [side, name] : {std::pair{1, "Work"}, {2, "Home"}}) {
        Space space = sampleSpace(name, kind.appName);
        sides[side].label = name == std::string("Work") ? "work" : "home";
        sides[side].entry = buildCopy(space, kind.appName);
        sides[side].space = space;
    }

    // The copies' entries: valid, naming a window class of their own, and handling
    // nothing of the original's, which stays the default for every type it declares.
    const std::string originalID = sides[0].entry.stem().string() + ".desktop";
    std::vector<std::string> copyClasses;
    for (const Side& side : sides) {
        if (!side.space)
            continue;
        SCOPED_TRACE(side.entry);
        const auto validation = runCommand({"desktop-file-validate", side.entry.string()});
        EXPECT_EQ(validation.status, 0) << validation.output;
        const auto entry = platform::DesktopEntry::load(side.entry);
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->value("Desktop Entry", "MimeType")) << *entry->value("Desktop Entry", "MimeType");
        copyClasses.push_back(entry->value("Desktop Entry", "StartupWMClass").value_or(""));
        EXPECT_EQ(copyClasses.back(), side.space->copyBundleID());
    }
    std::istringstream types(kind.mimeTypes);
    for (std::string type; std::getline(types, type, ';');)
        EXPECT_EQ(runCommand({"xdg-mime", "query", "default", type}).output, originalID + "\n") << type;

    // Each side starts its own instance with a window: the original from its program,
    // each copy from its launcher. None finds another side's secret at its start.
    sides[0].instance = std::make_unique<ChildProcess>([&] {
        auto command = m_originalCommand;
        command.push_back("original-first");
        return command;
    }());
    for (Side& side : sides) {
        if (side.space) {
            const fs::path launcher = fs::path(side.space->build->bundlePath) / "Contents/MacOS/OVLLauncher";
            side.instance = std::make_unique<ChildProcess>(
                std::vector<std::string>{launcher.string(), side.label + "-first"});
        }
        const auto windows = windowsOf(*side.instance, 1);
        ASSERT_EQ(windows.size(), 1u) << side.label << ": " << side.instance->output();
        side.window = windows[0];
        EXPECT_EQ(firstLine(side.instance->output(), "secret "), "secret none") << side.label;
    }

    // The library acts in each copy's program, also behind a wrapper: it reports to
    // Ombrivel, labels the copy's windows with the class its entry names, and the
    // copy's notification names its Space.
    for (std::size_t i = 1; i < sides.size(); ++i) {
        const Side& side = sides[i];
        SCOPED_TRACE(side.label);
        const std::string spaceID = side.space->id.toString();
        EXPECT_TRUE(eventually([&] {
            const auto found = reports();
            return std::find(found.begin(), found.end(), spaceID + "|unlocked") != found.end();
        })) << reports.output();
        EXPECT_TRUE(eventually([&] {
            return windowText(side.window, "WM_CLASS") == classOf(copyClasses[i - 1]);
        })) << windowText(side.window, "WM_CLASS").value_or("(none)");
        EXPECT_TRUE(eventually([&] {
            return notified(notifications, "probe \u00b7 " + side.space->name, side.label + "-first");
        })) << notifications.output();
    }
    const auto originalClass = windowText(sides[0].window, "WM_CLASS");
    EXPECT_TRUE(originalClass && *originalClass != classOf(copyClasses[0]) &&
                *originalClass != classOf(copyClasses[1]))
        << originalClass.value_or("(none)");
    EXPECT_TRUE(eventually([&] { return notified(notifications, "probe", "original-first"); }))
        << notifications.output();

    // A second start of each side, from its desktop entry, reaches its own instance and
    // finds its own secret.
    std::vector<std::unique_ptr<ChildProcess>> secondStarts;
    for (const Side& side : sides)
        secondStarts.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{"gio", "launch", side.entry.string(), "from-" + side.label}));
    for (std::size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(sides[i].label);
        EXPECT_TRUE(eventually([&] {
            return secondStarts[i]->output().find("secret " + sides[i].label + "-first\n") !=
                       std::string::npos &&
                   secondStarts[i]->output().find("handed ") != std::string::npos;
        })) << secondStarts[i]->output();
        EXPECT_TRUE(eventually([&] {
            return sides[i].instance->output().find("from-" + sides[i].label) != std::string::npos;
        })) << sides[i].instance->output();
    }
    for (const Side& side : sides) {
        EXPECT_TRUE(side.instance->running()) << side.label;
        for (const Side& other : sides) {
            if (&other != &side) {
                EXPECT_EQ(side.instance->output().find("from-" + other.label), std::string::npos)
                    << side.label << " got " << other.label << "'s file: " << side.instance->output();
            }
        }
    }

    // Lock Now covers each copy's window, and only that copy's.
    for (std::size_t i = 1; i < sides.size(); ++i) {
        const Side& side = sides[i];
        SCOPED_TRACE(side.label);
        platform::writeFileAtomically(spaceFolderURL(*side.space) / "lock.json", lockedWithPin());
        // The copy reads its lock file again within a second; until it has, Lock Now finds it open.
        EXPECT_TRUE(eventually([&] {
            sendLockSignal("lockNow", side.space->id.toString());
            return covered(side.window);
        })) << placement(sides);
        EXPECT_TRUE(uncovered(sides[0].window)) << "the original stays open";
        if (i == 1) {
            EXPECT_TRUE(uncovered(sides[2].window)) << "the other Space stays open";
        }
    }
}

void PrintTo(const AppKind& kind, std::ostream* out)
{
    *out << kind.name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SeparateAppsTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<AppKind>& kind) { return kind.param.name; });

} // namespace
