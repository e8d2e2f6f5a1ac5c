#include "GTestSupport.h"
#include "SpaceCopy.h"

#include "builder/SpaceBuilder.h"
#include "platform/Environment.h"

#include <fstream>
#include <set>
#include <sstream>

using namespace ovl;
using namespace ovl::test;

namespace fs = std::filesystem;

namespace {

constexpr const char* kProbe = OVL_GLIB_PROBE;

// The library's activation shows in the single-instance identity of a native copy.
std::string registeredID(const SpaceCopy& copy)
{
    auto result = copy.run(kProbe, {"app", "com.example.Probe", "0"});
    EXPECT_EQ(result.status, 0) << result.output;
    const auto start = result.output.find("registered ");
    if (start == std::string::npos)
        return result.output;
    return result.output.substr(start + 11, result.output.find(' ', start + 11) - start - 11);
}

class LibraryStartTest : public IsolatedTest {};

// What a running program holds that the library may have added: threads, sockets (to
// the X server and the buses) and a mapping of libxcb.
struct Footprint {
    std::size_t threads = 0;
    std::size_t sockets = 0;
    bool mapsXcb = false;
    bool mapsBody = false; // the library's body, beyond the part every program preloads
};

Footprint footprintOf(pid_t pid)
{
    Footprint footprint;
    const fs::path process = "/proc/" + std::to_string(pid);
    for ([[maybe_unused]] const auto& task : fs::directory_iterator(process / "task"))
        ++footprint.threads;
    for (const auto& fd : fs::directory_iterator(process / "fd")) {
        std::error_code error;
        if (fs::read_symlink(fd.path(), error).string().starts_with("socket:"))
            ++footprint.sockets;
    }
    std::ifstream maps(process / "maps");
    for (std::string line; std::getline(maps, line);) {
        footprint.mapsXcb = footprint.mapsXcb || line.find("/libxcb") != std::string::npos;
        footprint.mapsBody = footprint.mapsBody || line.find("/libOVLShimBody") != std::string::npos;
    }
    return footprint;
}

std::map<std::string, std::string> environmentPrinted(const std::string& output)
{
    std::map<std::string, std::string> env;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            env[line.substr(0, equals)] = line.substr(equals + 1);
    return env;
}

// The probes' environment must be the one the copy's own launcher script makes, so
// that a change to the launcher reaches these tests.
TEST_F(LibraryStartTest, ProbesStartWithTheEnvironmentOfTheCopysLauncher)
{
    m_env.setVariable("LD_LIBRARY_PATH", "/opt/earlier/lib");
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    copy.space.options.showInTitleBar = true;
    const auto program = m_env.writeFile("printenv.sh", "#!/bin/sh\nexec /usr/bin/env\n");
    fs::copy_file(program, copy.launcherFolder() / "Probe");
    const auto launcher = copy.launcherFolder() / "OVLLauncher";
    std::ofstream(launcher) << SpaceBuilder::launcherScript(copy.space, {"Probe"});
    for (const auto& file : {launcher, copy.launcherFolder() / "Probe"})
        fs::permissions(file, fs::perms::owner_all);

    const auto launched = runCommand({launcher.string()});
    ASSERT_EQ(launched.status, 0) << launched.output;
    const auto fromLauncher = environmentPrinted(launched.output);
    const auto fromCopy = copy.environment(copy.launcherFolder() / "Probe");
    for (const auto& [variable, value] : fromCopy) {
        const auto it = fromLauncher.find(variable);
        EXPECT_TRUE(it != fromLauncher.end() && it->second == value) << variable << "=" << value;
    }
    for (const auto& [variable, value] : fromLauncher) {
        if (variable == SpaceBuilder::kLauncherPidVariable)
            continue; // the launcher's own process id, which SpaceCopy's shell exports alike
        const bool changed = platform::environmentValue(variable.c_str()) != value;
        EXPECT_TRUE(!changed || fromCopy.contains(variable))
            << "the launcher sets " << variable << "=" << value;
    }
    // The kept library by its path: the library path stays as it was.
    EXPECT_EQ(fromCopy.count("LD_LIBRARY_PATH"), 0u);
    EXPECT_EQ(fromLauncher.at("LD_LIBRARY_PATH"), "/opt/earlier/lib");
    EXPECT_EQ(fromCopy.at("LD_PRELOAD"), (SpaceCopy::libraryFolder() / "libOVLShim.so").string());
}

TEST_F(LibraryStartTest, TheSpaceIDDecidesWhetherTheLibraryActs)
{
    struct Case {
        const char* spaceID;
        const char* applicationID;
    } cases[] = {
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "com.example.Probe.ovl-3f2504e0"},
        {"abcdefgh", "com.example.Probe.ovl-abcdefgh"},
        {"1234567", "com.example.Probe"},
        {"1234-567-", "com.example.Probe"},
        {"", "com.example.Probe"},
    };
    for (const auto& c : cases) {
        SpaceCopy copy(c.spaceID);
        EXPECT_EQ(registeredID(copy), c.applicationID) << "OVL_SPACE_ID " << c.spaceID;
    }
}

// A program that never talks to X (a command-line tool, an app still starting up)
// pays for no X connection, bus connection or thread of the library's, nor for its
// body: an open copy is watched from its first X event on. A locked copy is watched from its start, as
// it must end there when it cannot be covered.
TEST_F(LibraryStartTest, OnlyALockedCopyIsWatchedBeforeItTalksToX)
{
    OVL_REQUIRE_DISPLAY();
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
        copy.space.options.showInTitleBar = true;
        copy.setLock(locked ? R"({"enabled":true})" : R"({"enabled":false})");
        const auto probe = copy.start(kProbe, {"idle", "30"});
        // The library starts before the program's own code prints.
        ASSERT_TRUE(eventually([&] { return probe->output().find("idle") != std::string::npos; }))
            << probe->output();
        const Footprint footprint = footprintOf(probe->pid());
        EXPECT_EQ(footprint.threads, locked ? 2u : 1u);
        EXPECT_EQ(footprint.mapsXcb, locked);
        EXPECT_EQ(footprint.mapsBody, locked);
        if (locked)
            EXPECT_GE(footprint.sockets, 1u) << "its own X connection";
        else
            EXPECT_EQ(footprint.sockets, 0u);
        EXPECT_TRUE(probe->running());
    }
}

// Every program of a copy loads the library, so its start must cost a program as little
// as it can: it binds no function of libc as it starts (each would be a symbol lookup
// and pages of libc touched); what it reads of libc is bound when it is loaded.
TEST_F(LibraryStartTest, AProgramsStartBindsNothingOfLibcForTheLibrary)
{
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    copy.setLock(R"({"enabled":false})");
    copy.extraEnvironment["LD_DEBUG"] = "bindings";
    const fs::path trueProgram = fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true";
    for (const char* appPid : {"", "1"}) {
        SCOPED_TRACE(*appPid ? "a program the app started" : "the app");
        copy.extraEnvironment["OVL_APP_PID"] = appPid;
        const auto result = copy.run(trueProgram, {});
        ASSERT_EQ(result.status, 0) << result.output;
        std::set<std::string> bound;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            // "binding file <path> [0] to <path> [0]: normal symbol `<name>' [<version>]"
            const auto from = line.find("binding file "), to = line.find(" [0] to "),
                       symbol = line.find("symbol `");
            if (from == std::string::npos || to == std::string::npos || symbol == std::string::npos ||
                !line.substr(0, to).ends_with("/libOVLShim.so"))
                continue;
            bound.insert(line.substr(symbol + 8, line.find('\'', symbol + 8) - symbol - 8));
        }
        EXPECT_EQ(bound, (std::set<std::string>{"__cxa_finalize", "environ", "getauxval"})) << result.output;
    }
}

// The copy's app does not run without the library's body, nor with a body of another
// version (a rebuild can put one in place while the copy runs, and the body is loaded
// late): its keyring, its single-instance names and its lock would be the original's.
// A program the app starts goes on without it, as it would without the library.
TEST_F(LibraryStartTest, TheAppDoesNotRunWithoutABodyThatMatches)
{
    const struct {
        const char* what;
        std::optional<fs::path> body;
    } cases[] = {{"no body", std::nullopt}, {"a body of an earlier version", fs::path(OVL_EARLIER_BODY)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
        copy.setLock(R"({"enabled":false})");
        const fs::path body = SpaceBuilder::keptRuntimeBody();
        fs::remove(body);
        if (c.body)
            fs::copy_file(*c.body, body);
        const auto app = copy.run(kProbe, {"app", "com.example.Probe", "0"});
        EXPECT_NE(app.status, 0) << app.output;
        EXPECT_NE(app.output.find("this copy's runtime library is incomplete"), std::string::npos)
            << app.output;
        EXPECT_EQ(app.output.find("registered"), std::string::npos) << app.output;

        copy.extraEnvironment["OVL_APP_PID"] = "1"; // started by an app that is not this program
        const auto helper = copy.run(kProbe, {"app", "com.example.Probe", "0"});
        EXPECT_EQ(helper.status, 0) << helper.output;
        EXPECT_NE(helper.output.find("registered com.example.Probe "), std::string::npos) << helper.output;
        for (const auto& output : {app.output, helper.output})
            EXPECT_EQ(output.find("the earlier body"), std::string::npos) << output;
    }
}

// A program of a copy may fork while another of its threads loads the body: the child
// loads the body itself rather than wait for a thread it does not have.
TEST_F(LibraryStartTest, AChildForkedWhileTheBodyLoadsGetsThrough)
{
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    copy.setLock(R"({"enabled":false})");
    fs::copy_file(OVL_WAITING_BODY, SpaceBuilder::keptRuntimeBody(), fs::copy_options::overwrite_existing);
    const fs::path gate = m_env.root() / "gate";
    copy.extraEnvironment["OVL_TEST_BODY_GATE"] = gate.string();
    const auto result = copy.run(kProbe, {"fork-while-loading"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(fs::exists(gate.string() + ".loading")) << "the body was loading when the probe forked";
    EXPECT_NE(result.output.find("child through"), std::string::npos) << result.output;
}

// Another library's constructor may run before the library's own and reach one of its
// entry points: the library starts there, so that the call (here the app binding its
// socket) is already the copy's.
TEST_F(LibraryStartTest, AnEntryPointReachedBeforeTheLibrarysStartStartsIt)
{
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    copy.setLock(R"({"enabled":false})");
    const fs::path socket = m_env.root() / "early.sock";
    // Preloaded after the library, so that its constructor runs first.
    copy.extraEnvironment["LD_PRELOAD"] =
        (SpaceCopy::libraryFolder() / "libOVLShim.so").string() + " " + OVL_EARLY_BIND;
    copy.extraEnvironment["OVL_TEST_EARLY_SOCKET"] = socket.string();
    copy.extraEnvironment["OVL_TEST_EARLY_PROGRAM"] = fs::path(kProbe).filename().string();
    copy.extraEnvironment["OVL_GROUPS"] = "1";
    const auto result = copy.run(kProbe, {"idle", "0"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(fs::exists(socket.string() + ".ovl-3f2504e0")) << "bound in the Space";
    EXPECT_FALSE(fs::exists(socket)) << "not at the original's address";
}

// What the app starts keeps the library, so that its notifications are muted with the
// copy; there it is a helper and leaves everything else alone (see the notification
// tests for what it does there).
TEST_F(LibraryStartTest, ProgramsTheAppStartsKeepTheLibraryAsHelpers)
{
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    const std::string preload = (SpaceCopy::libraryFolder() / "libOVLShim.so").string() + " libc.so.6";
    copy.extraEnvironment["LD_PRELOAD"] = preload;
    auto result = copy.run(kProbe, {"children"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("shell preload=" + preload + " maps="), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("maps=0"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("env preload=set"), std::string::npos) << result.output;
    // The probe started again by itself is no second app: it claims the plain id.
    EXPECT_NE(result.output.find("child registered com.example.Probe "), std::string::npos) << result.output;
}

// Copies are often started through a wrapper script that execs the real program under
// another name, directly, through env or through a chain of wrappers: the library
// passes through the wrappers untouched and comes alive in the program they lead to,
// whatever the launcher names.
TEST_F(LibraryStartTest, TheAppIsTheProgramTheWrappersLeadTo)
{
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    auto script = [&](const std::string& name, const std::string& body) {
        const auto file = m_env.writeFile(name, body);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    };
    const std::string probe = kProbe;
    const auto direct = script("direct", "#!/bin/sh\nexec " + probe + " \"$@\"\n");
    const auto throughEnv =
        script("through-env", "#!/bin/bash\nexec env PROBE_FLAG=1 " + probe + " \"$@\"\n");
    // Works out where the program is at run time, as many distribution wrappers do.
    const auto computed =
        script("computed", "#!/bin/sh\nHERE=$(dirname \"" + probe + "\")\nexec \"$HERE/" +
                               std::filesystem::path(probe).filename().string() + "\" \"$@\"\n");
    const auto chain = script("chain", "#!/bin/sh\nexec " + throughEnv.string() + " \"$@\"\n");
    for (const auto& wrapper : {direct, throughEnv, computed, chain}) {
        copy.executableNamed = wrapper.string();
        auto wrapped = copy.run(wrapper, {"app", "com.example.Probe", "0"});
        EXPECT_NE(wrapped.output.find("registered com.example.Probe.ovl-3f2504e0 "), std::string::npos)
            << wrapper.filename() << ": " << wrapped.output;
    }

    // A script the launcher names and execs by that very name runs in its interpreter,
    // which is no app (with an option on its first line too): it marks nothing for the
    // programs it starts.
    for (const std::string interpreter : {"/bin/sh", "/bin/sh -e"}) {
        const auto named = script("named" + std::to_string(interpreter.size()),
                                  "#!" + interpreter + "\necho \"app: ${OVL_APP_PID:-none}\"\n");
        copy.executableNamed = named.string();
        const auto result = copy.run(named, {});
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("app: none"), std::string::npos) << interpreter << ": " << result.output;
    }

    copy.executableNamed = "/usr/bin/some-other-program";
    EXPECT_EQ(registeredID(copy), "com.example.Probe.ovl-3f2504e0")
        << "the launcher's own process is the app whatever the launcher names";
    copy.executableNamed = std::filesystem::path(kProbe).filename().string();
    EXPECT_EQ(registeredID(copy), "com.example.Probe.ovl-3f2504e0") << "a bare name";
}

} // namespace
