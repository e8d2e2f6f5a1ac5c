/*
 * Runs real programs through Shell and checks the status, the two output streams and the failure
 * text that come back, including for tools that can't start, hang or leave helpers behind. The
 * later tests go through SystemTools, which maps a tool to a built-in function or a program and
 * returns the same kind of result, so that Shell::Failure can word errors from both alike. Several
 * tests depend on elapsed time and use generous limits, so that a slow machine doesn't fail them.
 */
#include "GTestSupport.h"

#include "builder/Shell.h"
#include "builder/SystemTools.h"
#include "platform/ExtendedAttributes.h"

#include <csignal>
#include <fstream>
#include <sys/xattr.h>

namespace fs = std::filesystem;
using namespace ovl;
using namespace std::chrono_literals;

namespace {

// Runs a script through /bin/sh with the inherited environment, which is what passing no
// environment means.
Shell::Result sh(const std::string& script, std::chrono::milliseconds timeout = Shell::kDefaultTimeout)
{
    return Shell::runSynchronously("/bin/sh", {"-c", script}, std::nullopt, timeout);
}

TEST(ShellTest, ReportsStatusAndBothStreamsApart)
{
    const auto result = sh("printf 'to out'; printf 'to err' >&2; exit 3");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, "to out");
    EXPECT_EQ(result.error, "to err");
    EXPECT_EQ(result.combinedOutput(), "to out\nto err");

    // $$ is the shell's own process ID, so it ends by signal. The status is then the bare signal
    // number, 15, the same value an ordinary exit with code 15 would have.
    const auto killed = sh("kill -TERM $$");
    EXPECT_EQ(killed.status, SIGTERM);
}

TEST(ShellTest, PassesArgumentsAsTheyAreWithoutAShell)
{
    // printf repeats its format for each remaining argument, so the six after "%s|" give six
    // fields. The empty last one shows as the second bar at the end, proving that it wasn't
    // dropped.
    const std::vector<std::string> arguments = {"%s|",  "two words", "it's \"quoted\"", "$HOME", "`id`",
                                                "a\nb", ""};
    const auto result = Shell::runSynchronously("/usr/bin/printf", arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "two words|it's \"quoted\"|$HOME|`id`|a\nb||");
}

TEST(ShellTest, AGivenEnvironmentIsTheWholeEnvironmentOtherwiseItIsInherited)
{
    // The exact match also shows that nothing from the test's own environment, such as PATH, is
    // added.
    const auto given =
        Shell::runSynchronously("/usr/bin/env", {}, Shell::Environment{{"A", "1"}, {"B", "two words"}});
    EXPECT_EQ(given.output, "A=1\nB=two words\n");

    test::TestEnvironment env;
    env.setVariable("OVL_SHELL_PROBE", "inherited");
    const auto inherited = sh("printf '%s' \"$OVL_SHELL_PROBE\"");
    EXPECT_EQ(inherited.output, "inherited");
}

TEST(ShellTest, AToolThatCannotStartGivesStatusMinusOneAndTheReason)
{
    test::TestEnvironment env;
    const fs::path notAProgram = env.writeFile("data.txt", "not a program");
    // Two ways to fail at the start: a path that doesn't exist and a file that exists but can't be
    // executed.
    for (const std::string& tool : {std::string("/nonexistent/tool"), notAProgram.string()}) {
        const auto result = Shell::runSynchronously(tool, {"--version"});
        EXPECT_EQ(result.status, -1) << tool;
        EXPECT_EQ(result.output, "");
        EXPECT_NE(result.error.find(tool), std::string::npos) << result.error;
        // With no output, the combined text is the error alone, without a leading newline.
        EXPECT_EQ(result.combinedOutput(), result.error);
        EXPECT_EQ(Shell::Failure("tool", result).errorDescription(), "tool failed: " + result.error);
    }
    EXPECT_NE(Shell::runSynchronously("/nonexistent/tool", {}).error.find("No such file or directory"),
              std::string::npos);
}

TEST(ShellTest, InvalidUtf8ComesBackWithReplacementCharacters)
{
    // A stray byte, a cut-short sequence, an encoded surrogate, then valid text.
    const auto result = sh(R"(printf 'A\377\342\202A\355\240\200\360\237\230\200' >&2; printf '\303')");
    EXPECT_EQ(result.status, 0);
    // \377 gives one replacement and the cut-short \342\202 gives one for both bytes, with the A
    // after it kept. The surrogate's three bytes give one each, and the final four bytes are a
    // valid emoji.
    EXPECT_EQ(result.error, "A\uFFFD\uFFFDA\uFFFD\uFFFD\uFFFD\U0001F600");
    // A lead byte at the very end of the stream, with nothing after it, must still be turned into
    // a replacement and not be lost.
    EXPECT_EQ(result.output, "\uFFFD");
}

TEST(ShellTest, StandardInputIsAtItsEndAtOnce)
{
    // If input were left open, read would wait; the 10-second limit then ends the test instead of
    // letting it hang.
    const auto result = sh("if read line; then echo 'read something'; else echo 'end of input'; fi", 10s);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "end of input\n");
}

TEST(ShellTest, AChildFillingOnePipeWhileTheOtherStaysOpenDoesNotStall)
{
    // Each amount is larger than a Linux pipe's usual 64 KiB buffer. Reading standard output to
    // its end before standard error would block the child on its first write, so both pipes have
    // to be drained together.
    const auto result =
        sh("head -c 300000 /dev/zero | tr '\\000' e >&2; head -c 200000 /dev/zero | tr '\\000' o; "
           "printf end >&2",
           30s);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error.size(), 300003u);
    // The last filler e followed by "end", which was written after the other stream had been
    // filled.
    EXPECT_TRUE(result.error.ends_with("eend"));
    EXPECT_EQ(result.output, std::string(200000, 'o'));
}

TEST(ShellTest, AHungToolIsStoppedAtItsTimeOutWithEverythingItStarted)
{
    const auto started = std::chrono::steady_clock::now();
    const auto hung = sh("echo 'working on it' >&2; sleep 30", 500ms);
    // Well below the 30 seconds of sleep, so passing means that the run was really cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(hung.status, SIGKILL);
    // The notice goes on a line of its own after what the tool wrote, and 500 ms is given as 1
    // second. Being the last line, it is also what Failure quotes.
    EXPECT_EQ(hung.error, "working on it\ndidn\u2019t finish within 1 second and was stopped");
    EXPECT_EQ(Shell::Failure("iconutil", hung).errorDescription(),
              "iconutil failed: didn\u2019t finish within 1 second and was stopped");

    // The tool itself ends at once but leaves a helper holding its output open.
    const auto helper = sh("sleep 30 & echo $!; exit 0", 500ms);
    EXPECT_EQ(helper.status, SIGKILL) << "a run cut short must not pass for a success";
    // stoi stops at the newline that echo adds.
    const pid_t helperPid = std::stoi(helper.output);
    bool gone = false;
    // Allows up to 100 pauses of 20 ms, about 2 seconds, for the helper to go away.
    for (int i = 0; i < 100 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(helperPid) + "/stat");
        std::string pid, name, state;
        // The third field of the stat file is the process state. A missing file means that the
        // process is gone, and Z means that it has ended but hasn't been collected by its parent
        // yet.
        gone = !(stat >> pid >> name >> state) || state == "Z";
        if (!gone)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone) << "the helper outlived the time-out";
}

TEST(ShellTest, AsynchronousRunsDoNotWaitForOneAnother)
{
    const auto started = std::chrono::steady_clock::now();
    std::vector<QFuture<Shell::Result>> runs;
    // All runs are started before any result is awaited. One after another they would take at
    // least 12 seconds, so the 6-second limit fails unless they overlap.
    for (int i = 0; i < 12; ++i)
        runs.push_back(Shell::run("/bin/sh", {"-c", "sleep 1; echo " + std::to_string(i)}));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(runs[i].result().status, 0);
        EXPECT_EQ(runs[i].result().output, std::to_string(i) + "\n");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
}

TEST(ShellTest, FailureMessagesUseTheLastLineOfStandardErrorOnly)
{
    struct Case {
        Shell::Result result;
        std::string message;
    };
    // The last line that isn't blank is used, with surrounding spaces trimmed. Without one the
    // exit code stands in, and standard output is ignored even when it has text. The third row
    // shows that the wording doesn't depend on a failing status.
    const std::vector<Case> cases = {
        {{1, "", ""}, "codesign failed: exit code 1"},
        {{1, "plenty on standard output", ""}, "codesign failed: exit code 1"},
        {{0, "", "warning: a\nerror: b\n\n"}, "codesign failed: error: b"},
        {{2, "", "  \n \t\n"}, "codesign failed: exit code 2"},
        {{-1, "", ""}, "codesign failed: exit code -1"},
        {{1, "", "  only line  \n"}, "codesign failed: only line"},
    };
    for (const auto& c : cases) {
        const Shell::Failure failure("codesign", c.result);
        EXPECT_EQ(failure.errorDescription(), c.message);
        EXPECT_STREQ(failure.what(), c.message.c_str());
    }

    // The separating newline appears only when both streams have text.
    EXPECT_EQ((Shell::Result{0, "a", "b"}.combinedOutput()), "a\nb");
    EXPECT_EQ((Shell::Result{0, "", "b"}.combinedOutput()), "b");
    EXPECT_EQ((Shell::Result{0, "a", ""}.combinedOutput()), "a");
    EXPECT_EQ((Shell::Result{0, "", ""}.combinedOutput()), "");
}

class SystemToolsTest : public test::IsolatedTest {};

TEST_F(SystemToolsTest, TheBuiltInXattrClearsUserAttributesOfAWholeTree)
{
    const fs::path bundle = m_env.makeFolder("Copy.app");
    const fs::path file = m_env.writeFile("Copy.app/Contents/MacOS/app", "x");
    // Marks both the folder and a file deep inside it, so that clearing only the top item would be
    // noticed. The "user." prefix is the namespace Linux requires for ordinary attributes.
    for (const auto& item : {bundle, file})
        ASSERT_EQ(::setxattr(item.c_str(), "user.com.apple.quarantine", "q", 1, 0), 0);

    const auto tools = SystemTools::standard();
    ASSERT_TRUE(tools.isAvailable(SystemTool::xattr));
    const auto result = tools.runSynchronously(SystemTool::xattr, {"-cr", bundle.string()});
    EXPECT_EQ(result, (Shell::Result{0, "", ""}));
    EXPECT_TRUE(platform::extendedAttributeNames(bundle).empty());
    EXPECT_TRUE(platform::extendedAttributeNames(file).empty());

    // Goes through the asynchronous call, so both ways of running reach the built-in version.
    const auto missing = tools.run(SystemTool::xattr, {"-cr", (m_env.root() / "gone").string()}).result();
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(Shell::Failure("xattr", missing).errorDescription(), "xattr failed: Couldn\u2019t read \u201c" +
                                                                       (m_env.root() / "gone").string() +
                                                                       "\u201d: No such file or directory");

    // No path, another option and no option at all: the built-in version takes only the "-cr" form
    // and answers anything else with status 2, apart from the 1 used for a missing path.
    for (const auto& unsupported :
         std::vector<std::vector<std::string>>{{"-cr"}, {"-d", "x", bundle}, {bundle}})
        EXPECT_EQ(tools.runSynchronously(SystemTool::xattr, unsupported).status, 2);
}

TEST_F(SystemToolsTest, AnAbsentToolFailsToStartAndAProgramEntryRunsThroughTheShell)
{
    auto tools = SystemTools::standard();
    // The standard set has no iconutil here, and running it anyway gives the same -1 as a program
    // that can't start.
    EXPECT_FALSE(tools.isAvailable(SystemTool::iconutil));
    const auto absent = tools.runSynchronously(SystemTool::iconutil, {"-c", "icns"});
    EXPECT_EQ(absent.status, -1);
    EXPECT_EQ(Shell::Failure(SystemTools::name(SystemTool::iconutil), absent).errorDescription(),
              "iconutil failed: Couldn\u2019t start \u201ciconutil\u201d: No such file or directory");

    const fs::path fake = m_env.writeFile(
        "bin/codesign", "#!/bin/sh\necho \"signing $*\"\necho 'bundle format unrecognized' >&2\nexit 1\n");
    // Without the execute permission the script couldn't be started, and the status would be -1
    // instead of 1.
    fs::permissions(fake, fs::perms::owner_all);
    tools.useProgram(SystemTool::codesign, fake);
    const auto signedResult = tools.run(SystemTool::codesign, {"--sign", "-", "X.app"}).result();
    EXPECT_EQ(signedResult, (Shell::Result{1, "signing --sign - X.app\n", "bundle format unrecognized\n"}));
    EXPECT_EQ(Shell::Failure("codesign", signedResult).errorDescription(),
              "codesign failed: bundle format unrecognized");

    // Replaces the program set above. Answering with the argument count shows that the function
    // ran and received the list.
    tools.useBuiltIn(SystemTool::codesign, [](const std::vector<std::string>& arguments) {
        return Shell::Result{0, "", std::to_string(arguments.size()) + " arguments"};
    });
    EXPECT_EQ(tools.runSynchronously(SystemTool::codesign, {"a", "b"}).error, "2 arguments");
    // Removing the entry makes the tool absent again; it doesn't fall back to the program
    // registered earlier.
    tools.remove(SystemTool::codesign);
    EXPECT_EQ(tools.runSynchronously(SystemTool::codesign, {}).status, -1);
}

} // namespace
