#include "GTestSupport.h"
#include "SpaceCopy.h"

#include <unistd.h>

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr const char* kQtProbe = OVL_SINGLE_INSTANCE_PROBE;
constexpr const char* kGlibProbe = OVL_GLIB_PROBE;

// Each kind of single-instance rule, run as the original beside two Spaces' copies:
// every copy becomes its own instance, and the second start of each side hands its
// file to its own running instance alone. The kinds run as whole desktop apps (with
// windows, secrets and notifications) are in SeparateAppsTest; these are the rules
// and ways of handing over that it leaves out: links sent straight to a fixed name,
// programs the app starts, GLib's name listing and abstract socket addresses.
TEST(SingleInstanceNamesTest, EveryCopyIsItsOwnInstanceAndSecondStartsReachTheirOwn)
{
    TestEnvironment env;
    const std::string unique = std::to_string(getpid());
    struct Kind {
        const char* what;
        const char* program;
        std::string command;
        std::string name;
        std::string ready; // what the running instance prints once it serves
    };
    const std::vector<Kind> kinds{
        {"a fixed bus name claimed through Qt's D-Bus module", kQtProbe, "bus", "org.example.Fixed" + unique,
         "claimed "},
        {"a fixed bus name owned through GLib's D-Bus", kGlibProbe, "bus", "org.example.Owned" + unique,
         "claimed "},
        {"instances found by the start of their bus names, through GLib's D-Bus", kGlibProbe, "prefix",
         "org.example.Listed" + unique, "claimed "},
        {"a fixed local socket", kQtProbe, "socket", "single-instance-" + unique, "listening "},
        {"an abstract socket address padded with zeros to its full size", kQtProbe, "abstract",
         "single-instance-abstract-" + unique, "listening "},
    };
    SpaceCopy work("3F2504E0-4F89-11D3-9A0C-0305E82C3301", "Work");
    SpaceCopy home("0A1B2C3D-0000-0000-0000-000000000000", "Home");

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const auto args = [&](const std::string& file) {
            return std::vector<std::string>{kind.command, kind.name, file};
        };
        const auto serves = [&](ChildProcess& process) {
            return eventually([&] {
                       const std::string output = process.output();
                       return output.starts_with(kind.ready) || !process.running();
                   }) &&
                   process.output().starts_with(kind.ready);
        };

        std::vector<std::string> originalStart{kind.program};
        const auto first = args("original-first");
        originalStart.insert(originalStart.end(), first.begin(), first.end());
        ChildProcess original(originalStart);
        ASSERT_TRUE(serves(original)) << original.output();
        auto workCopy = work.start(kind.program, args("work-first"));
        ASSERT_TRUE(serves(*workCopy)) << "the Work copy runs its own instance: " << workCopy->output();
        auto homeCopy = home.start(kind.program, args("home-first"));
        ASSERT_TRUE(serves(*homeCopy)) << "the Home copy runs its own instance: " << homeCopy->output();

        std::vector<std::string> originalAgain{kind.program};
        const auto again = args("from-original");
        originalAgain.insert(originalAgain.end(), again.begin(), again.end());
        EXPECT_EQ(runCommand(originalAgain).output, "handed from-original\n");
        EXPECT_EQ(work.run(kind.program, args("from-work")).output, "handed from-work\n");
        EXPECT_EQ(home.run(kind.program, args("from-home")).output, "handed from-home\n");

        if (kind.command == "bus" || kind.command == "socket") {
            // The app reaches a name or server that a program it started serves, even when
            // that program is the app's own: only the original is kept out.
            EXPECT_EQ(
                work.run(kind.program, {"to-child", kind.command, kind.name + "-helper", "to-own-helper"})
                    .output,
                "child opened to-own-helper\n");
        }

        if (kind.command == "bus") {
            // A link handed straight to the fixed name, with no claim first, reaches the
            // instance of its own side; a Space with none running finds none.
            std::vector<std::string> handing{kind.program, "hand", kind.name, "link-from-original"};
            EXPECT_EQ(runCommand(handing).output, "handed link-from-original\n");
            EXPECT_EQ(work.run(kind.program, {"hand", kind.name, "link-from-work"}).output,
                      "handed link-from-work\n");
            SpaceCopy empty("5E5E5E5E-0000-0000-0000-000000000000", "Empty");
            EXPECT_TRUE(
                empty.run(kind.program, {"hand", kind.name, "link-from-empty"}).output.starts_with("failed"));
            EXPECT_TRUE(eventually(
                [&] { return original.output().find("opened link-from-original") != std::string::npos; }));
            EXPECT_TRUE(eventually(
                [&] { return workCopy->output().find("opened link-from-work") != std::string::npos; }));
        }

        if (kind.command == "socket") {
            // A program the copy's app starts (not the app itself) reaches the app's socket.
            EXPECT_EQ(work.run(kind.program, {"child", kind.command, kind.name, "from-helper"}).output,
                      "handed from-helper\n");
            EXPECT_TRUE(eventually([&] {
                return workCopy->output().find("opened from-helper") != std::string::npos;
            })) << workCopy->output();
        }

        const std::vector<std::pair<ChildProcess*, std::string>> instances{
            {&original, "from-original"}, {workCopy.get(), "from-work"}, {homeCopy.get(), "from-home"}};
        for (const auto& [process, file] : instances)
            EXPECT_TRUE(eventually([&] {
                return process->output().find("opened " + file) != std::string::npos;
            })) << "each file reaches the instance of its own side: "
                << process->output();
        for (const auto& [process, file] : instances) {
            EXPECT_TRUE(process->running());
            for (const auto& [other, otherFile] : instances) {
                if (other != process) {
                    EXPECT_EQ(process->output().find(otherFile), std::string::npos) << process->output();
                }
            }
        }
    }
}

} // namespace
