#include "ProcessGate.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/auxv.h>
#include <unistd.h>

namespace ovl::shim {

namespace {

std::string_view fileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path;
}

// The path with links resolved, in `buffer`; empty when it cannot be resolved.
std::string_view resolved(const char* path, char (&buffer)[PATH_MAX])
{
    if (!path || !realpath(path, buffer))
        return {};
    return buffer;
}

std::optional<pid_t> pidFrom(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    const std::string_view value(text);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), pid);
    if (error != std::errc() || end != value.data() + value.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

bool namesThisProgram(const char* executableNamed, std::string_view ownProgram)
{
    if (!executableNamed || !*executableNamed || ownProgram.empty())
        return false;
    const std::string_view named(executableNamed);
    // A bare name stands for a program whose folder is not known in advance (a mounted image).
    if (named.find('/') == std::string_view::npos)
        return fileNameOf(ownProgram) == named;
    // The program's own path needs no resolving: it came resolved from the kernel.
    if (named == ownProgram)
        return true;
    char buffer[PATH_MAX];
    const std::string_view target = resolved(executableNamed, buffer);
    return !target.empty() && target == ownProgram;
}

} // namespace

bool passesThrough(const ProcessFacts& facts)
{
    // Programs that only set the scene and exec the next one in the same process.
    static constexpr std::string_view handOver[] = {"sh",   "bash", "dash", "zsh",   "ksh",
                                                    "mksh", "env",  "nice", "nohup", "ionice"};
    const std::string_view name = fileNameOf(facts.ownProgram);
    for (std::string_view program : handOver)
        if (name == program)
            return true;
    // The kernel runs a script by exec'ing its interpreter: the file exec'd is then
    // the script, not the program that runs.
    return !facts.startedFile.empty() && facts.startedFile != facts.ownProgram;
}

ProcessRole roleOf(const ProcessFacts& facts)
{
    if (facts.ownProgram.empty())
        return ProcessRole::Helper;
    if (facts.appPid && *facts.appPid != facts.pid)
        return ProcessRole::Helper;
    if (passesThrough(facts))
        return ProcessRole::Helper;
    if (namesThisProgram(facts.executableNamed, facts.ownProgram))
        return ProcessRole::App;
    if (facts.launcherPid)
        return *facts.launcherPid == facts.pid ? ProcessRole::App : ProcessRole::Helper;
    // Started by no launcher of ours that says which program is the app (an older
    // copy): the first program that is no wrapper.
    const bool named = facts.executableNamed && *facts.executableNamed;
    return named ? ProcessRole::Helper : ProcessRole::App;
}

ProcessFacts ownProcessFacts(ProcessTexts& texts)
{
    ProcessFacts facts;
    const ssize_t length = readlink("/proc/self/exe", texts.ownProgram, sizeof texts.ownProgram - 1);
    if (length > 0)
        facts.ownProgram = std::string_view(texts.ownProgram, static_cast<std::size_t>(length));
    // Usually the file exec'd is the program, named by its resolved path: then there
    // is nothing to resolve.
    const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started && !facts.ownProgram.empty() && facts.ownProgram == started)
        facts.startedFile = facts.ownProgram;
    else
        facts.startedFile = resolved(started, texts.startedFile);
    facts.executableNamed = getenv("OVL_EXEC");
    facts.pid = getpid();
    facts.launcherPid = pidFrom(getenv(kLauncherPidVariable));
    facts.appPid = pidFrom(getenv(kAppPidVariable));
    return facts;
}

namespace {

// The variable's entry, and room for the environment with it added: setenv would
// start the allocator in every program of a copy, at a cost that shows in the start of
// the smallest ones. A larger environment takes setenv's way.
// Together, so that a small environment and the entry share one page.
struct AppEnvironment {
    char appPid[48]{};
    char* entries[1024]{};
};
constinit AppEnvironment gApp;

} // namespace

void markAsApp()
{
    const int length =
        std::snprintf(gApp.appPid, sizeof gApp.appPid, "%s=%d", kAppPidVariable, static_cast<int>(getpid()));
    const std::string_view name(kAppPidVariable);
    std::size_t count = 0;
    for (char** entry = environ; entry && *entry; ++entry, ++count) {
        if (std::string_view(*entry).starts_with(name) && (*entry)[name.size()] == '=') {
            *entry = gApp.appPid;
            return;
        }
    }
    if (length <= 0 || count + 2 > std::size(gApp.entries)) {
        setenv(kAppPidVariable, gApp.appPid + name.size() + 1, 1);
        return;
    }
    std::copy(environ, environ + count, gApp.entries);
    gApp.entries[count] = gApp.appPid;
    gApp.entries[count + 1] = nullptr;
    environ = gApp.entries;
}

} // namespace ovl::shim
