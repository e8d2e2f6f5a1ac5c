#include "ChildProcess.h"
#include "DataFixtures.h"
#include "GTestSupport.h"

#include "builder/SpaceBuilder.h"
#include "data/CommandLineTool.h"
#include "platform/Environment.h"

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// What shellcheck says of a script; empty when it finds nothing.
std::string shellcheck(const fs::path& script, const std::string& shell = {}, bool written = false)
{
    std::vector<std::string> command{"shellcheck", "--norc", "--format=gcc"};
    // A written script puts every value in single quotes so that nothing in it is
    // expanded: a Space named "$(id)" is a name. The note that asks whether a "$" in
    // single quotes meant to expand is for scripts people write.
    if (written)
        command.push_back("--exclude=SC2016");
    if (!shell.empty())
        command.insert(command.end(), {"--shell", shell});
    command.push_back(script.string());
    const test::CommandResult result = test::runCommand(command);
    if (result.status == 0)
        return {};
    return result.output.empty() ? "shellcheck ended with " + std::to_string(result.status) : result.output;
}

class ShellScriptsTest : public test::IsolatedTest {};

// Every shell script Ombrivel writes, runs or installs, as shellcheck reads it: the
// ombrix command and its bash completion, the start-up file of a Space's bash, a
// copy's launcher and the project's own scripts.
TEST_F(ShellScriptsTest, ShellcheckFindsNothingInAnyScript)
{
    struct Script {
        fs::path file;
        std::string shell = {};
        bool written = false;
    };
    std::vector<Script> scripts{
        {m_env.writeFile("ombrix", CommandLineTool::scriptText())},
        {m_env.writeFile("bashrc", CommandLineTool::bashFile()), "bash"},
    };

    // Launchers of Spaces whose names, apps and arguments need quoting, with the
    // command-line tools shared and separate, started directly and through a wrapper.
    Space quoted = test::makeSpace("Jo's \"App\"", "Bob's $(id) `x` \\ Lab");
    quoted.options.separateCommandLineTools = true;
    Space plain = test::makeSpace("Notes", "Work", "org.example.Notes", AppEngine::Native);
    plain.options.separateCommandLineTools = false;
    const SpaceBuilder::CopyProgram programs[] = {
        {.executableName = "app"},
        {.executableName = "it's app",
         .arguments = {"--flag=$HOME", "two words"},
         .startProgram = fs::path("/opt/app/run it.sh"),
         .appName = "Jo's \"App\""},
    };
    int index = 0;
    for (const Space& space : {quoted, plain})
        for (const SpaceBuilder::CopyProgram& program : programs)
            scripts.push_back({m_env.writeFile("launcher-" + std::to_string(index++),
                                               SpaceBuilder::launcherScript(space, program)),
                               "", true});
    scripts.push_back(
        {m_env.writeFile("Terminal.command", CommandLineTool::terminalCommandText(quoted, {"a'b"})), "",
         true});

    const fs::path project = platform::environmentValue("OVL_SOURCE_DIR").value_or("");
    ASSERT_FALSE(project.empty()) << "OVL_SOURCE_DIR names the source tree";
    std::size_t projectScripts = 0;
    for (const auto& entry : fs::directory_iterator(project / "scripts"))
        if (entry.path().extension() == ".sh") {
            scripts.push_back({entry.path()});
            ++projectScripts;
        }
    EXPECT_GE(projectScripts, 5u) << "the project's scripts are found";
    scripts.push_back({project / ".ci/run"});
    scripts.push_back({project / "desktop/ombrix.bash-completion", "bash"});

    for (const Script& script : scripts)
        EXPECT_EQ(shellcheck(script.file, script.shell, script.written), "") << script.file;
}

} // namespace
