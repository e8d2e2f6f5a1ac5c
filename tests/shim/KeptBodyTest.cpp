#include "GTestSupport.h"
#include "SpaceCopy.h"

#include "builder/SpaceBuilder.h"
#include "platform/FileContents.h"
#include "platform/ProgramFiles.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ovl;
using namespace ovl::test;

namespace fs = std::filesystem;

namespace {

constexpr const char* kProbe = OVL_GLIB_PROBE;
constexpr const char* kSpaceID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

std::string readFile(const fs::path& file)
{
    return platform::readFileContents(file).value_or("");
}

// This build's library as another build would make it: the same, but naming the body of
// `build` (sixteen hexadecimal digits) as the one it loads.
std::string libraryOfBuild(const std::string& build)
{
    std::string library = readFile(platform::runtimeLibraryFile());
    const std::string named = "libOVLShimBody-";
    const auto at = library.find(named);
    EXPECT_NE(at, std::string::npos) << "the library names its body";
    if (at != std::string::npos)
        library.replace(at + named.size(), build.size(), build);
    return library;
}

// What an installation of `build` holds: its library, and `body` beside it.
fs::path installationOf(const TestEnvironment& env, const std::string& build, const fs::path& body)
{
    env.writeFile("installations/" + build + "/libOVLShimBody.so", readFile(body));
    return env.writeFile("installations/" + build + "/libOVLShim.so", libraryOfBuild(build));
}

fs::path thisBuildsBody()
{
    return platform::runtimeLibraryFile().parent_path() / "libOVLShimBody.so";
}

std::string mapsOf(pid_t pid)
{
    return readFile("/proc/" + std::to_string(pid) + "/maps");
}

bool saidSoFar(ChildProcess& child, const std::string& word)
{
    return eventually([&] { return child.output().find(word) != std::string::npos || !child.running(); }) &&
           child.output().find(word) != std::string::npos;
}

// Lets a probe waiting in "after FIFO …" go on.
bool sayTheWord(const fs::path& fifo)
{
    int fd = -1;
    if (!eventually([&] { return (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
        return false;
    const bool said = ::write(fd, "1", 1) == 1;
    ::close(fd);
    return said;
}

class KeptBodyTest : public IsolatedTest {};

// A copy loads the library's body late, at its first window, keyring or notification
// call, maybe hours after it started. An update of Ombrivel meanwhile keeps the library
// of another build, whose body speaks to its library in another way: the running copy
// still finds the body it was started with, and its app goes on.
TEST_F(KeptBodyTest, ACopyStartedBeforeAnUpdateLoadsItsOwnBodyLate)
{
    SpaceCopy copy(kSpaceID);
    copy.setLock(R"({"enabled":false})");
    const fs::path word = m_env.root() / "word";
    ASSERT_EQ(::mkfifo(word.c_str(), 0600), 0);
    auto app = copy.start(kProbe, {"after", word.string(), "app", "com.example.Probe", "0"});
    ASSERT_TRUE(saidSoFar(*app, "waiting")) << app->output();
    const std::string maps = mapsOf(app->pid());
    ASSERT_NE(maps.find("/libOVLShim"), std::string::npos) << "the app runs with the library";
    ASSERT_EQ(maps.find("/libOVLShimBody"), std::string::npos) << "and has not loaded its body yet";

    SpaceBuilder::keepRuntimeLibrary(installationOf(m_env, "0123456789abcdef", OVL_EARLIER_BODY));
    const auto startedNow = copy.run(kProbe, {"app", "com.example.Probe", "0"});
    EXPECT_NE(startedNow.output.find("this copy's runtime library is incomplete"), std::string::npos)
        << "an app started now meets the other build's body: " << startedNow.output;

    ASSERT_TRUE(sayTheWord(word));
    EXPECT_EQ(app->wait(std::chrono::seconds(30)), 0) << app->output();
    EXPECT_NE(app->output().find("registered com.example.Probe.ovl-3f2504e0 "), std::string::npos)
        << app->output();
}

// Ombrivel keeps every build's library and body while a running copy may still load
// that body: one that has loaded it, one that has started and may load it late, and one
// started before builds were kept under names of their own. A build no running copy may
// load goes at a keeping after the link has moved on from it.
TEST_F(KeptBodyTest, AKeptBuildStaysWhileARunningCopyMayStillLoadItsBody)
{
    SpaceCopy copy(kSpaceID);
    copy.setLock(R"({"enabled":false})");
    const fs::path runtime = SpaceBuilder::runtimeFolder();
    const std::string loaded = "aaaaaaaaaaaaaaaa", started = "bbbbbbbbbbbbbbbb", unused = "cccccccccccccccc",
                      previous = "dddddddddddddddd", current = "eeeeeeeeeeeeeeee";
    auto keep = [&](const std::string& build) {
        SpaceBuilder::keepRuntimeLibrary(installationOf(m_env, build, thisBuildsBody()));
    };

    // As an earlier Ombrivel kept the library: both files under the plain names.
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    fs::copy_file(platform::runtimeLibraryFile(), runtime / "libOVLShim.so");
    fs::copy_file(thisBuildsBody(), runtime / "libOVLShimBody.so");
    auto startedUnnamed = copy.start(kProbe, {"idle", "60"});
    ASSERT_TRUE(saidSoFar(*startedUnnamed, "idle")) << startedUnnamed->output();

    keep(loaded);
    auto loadedBody = copy.start(kProbe, {"app", "com.example.Probe", "60"});
    ASSERT_TRUE(saidSoFar(*loadedBody, "registered com.example.Probe.ovl-3f2504e0 ")) << loadedBody->output();
    keep(started);
    auto startedOnly = copy.start(kProbe, {"idle", "60"});
    ASSERT_TRUE(saidSoFar(*startedOnly, "idle")) << startedOnly->output();
    const std::string maps = mapsOf(startedOnly->pid());
    ASSERT_NE(maps.find("/libOVLShim-" + started + ".so"), std::string::npos) << maps;
    ASSERT_EQ(maps.find("/libOVLShimBody"), std::string::npos) << "its body is not loaded yet";
    keep(unused);
    keep(previous);
    keep(current);

    const struct {
        std::string build;
        const char* what;
        bool kept;
    } cases[] = {
        {"", "the files kept before builds had names, while a copy started then runs", true},
        {loaded, "a running copy has loaded this body", true},
        {started, "a running copy has started with this library", true},
        {unused, "no running copy may load this body", false},
        {previous, "the link named this build until the last keeping", true},
        {current, "the link names this build", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string suffix = c.build.empty() ? ".so" : "-" + c.build + ".so";
        EXPECT_EQ(fs::exists(runtime / ("libOVLShimBody" + suffix)), c.kept);
        if (!c.build.empty()) {
            EXPECT_EQ(fs::exists(runtime / ("libOVLShim" + suffix)), c.kept);
        }
    }
    EXPECT_EQ(fs::read_symlink(runtime / "libOVLShim.so"), "libOVLShim-" + current + ".so");
    EXPECT_EQ(SpaceBuilder::keptRuntimeBody(), runtime / ("libOVLShimBody-" + current + ".so"));

    for (ChildProcess* probe : {startedUnnamed.get(), loadedBody.get(), startedOnly.get()})
        probe->terminate();
    keep(current);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(runtime))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"libOVLShim-" + current + ".so", "libOVLShim.so",
                                              "libOVLShimBody-" + current + ".so"}));
}

} // namespace
