#include "GTestSupport.h"
#include "SpaceCopy.h"

#include <unistd.h>

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr const char* kProbe = OVL_SINGLE_INSTANCE_PROBE;

// Each kind of single-instance rule, run as the original beside two Spaces' copies:
// every copy becomes its own instance, and the second start of each side hands its
// file to its own running instance alone.
TEST(SingleInstanceNamesTest, EveryCopyIsItsOwnInstanceAndSecondStartsReachTheirOwn)
{
    TestEnvironment env;
    const std::string unique = std::to_string(getpid());
    struct Kind {
        const char* what;
        std::string command;
        std::string name;
        std::string ready; // what the running instance prints once it serves
    };
    const std::vector<Kind> kinds{
        {"a fixed bus name claimed through Qt's D-Bus module", "bus", "org.example.Fixed" + unique,
         "claimed "},
        {"instances found by the start of their bus names", "prefix", "org.example.Prefix" + unique,
         "claimed "},
        {"a fixed local socket", "socket", "single-instance-" + unique, "listening "},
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

        std::vector<std::string> originalStart{kProbe};
        const auto first = args("original-first");
        originalStart.insert(originalStart.end(), first.begin(), first.end());
        ChildProcess original(originalStart);
        ASSERT_TRUE(serves(original)) << original.output();
        auto workCopy = work.start(kProbe, args("work-first"));
        ASSERT_TRUE(serves(*workCopy)) << "the Work copy runs its own instance: " << workCopy->output();
        auto homeCopy = home.start(kProbe, args("home-first"));
        ASSERT_TRUE(serves(*homeCopy)) << "the Home copy runs its own instance: " << homeCopy->output();

        std::vector<std::string> originalAgain{kProbe};
        const auto again = args("from-original");
        originalAgain.insert(originalAgain.end(), again.begin(), again.end());
        EXPECT_EQ(runCommand(originalAgain).output, "handed from-original\n");
        EXPECT_EQ(work.run(kProbe, args("from-work")).output, "handed from-work\n");
        EXPECT_EQ(home.run(kProbe, args("from-home")).output, "handed from-home\n");

        const std::vector<std::pair<ChildProcess*, std::string>> instances{
            {&original, "from-original"}, {workCopy.get(), "from-work"}, {homeCopy.get(), "from-home"}};
        for (const auto& [process, file] : instances)
            EXPECT_TRUE(eventually([&] {
                return process->output().find("opened " + file) != std::string::npos;
            })) << "each file reaches the instance of its own side: "
                << process->output();
        for (const auto& [process, file] : instances) {
            EXPECT_TRUE(process->running());
            for (const auto& [other, otherFile] : instances)
                if (other != process)
                    EXPECT_EQ(process->output().find(otherFile), std::string::npos) << process->output();
        }
    }
}

} // namespace
