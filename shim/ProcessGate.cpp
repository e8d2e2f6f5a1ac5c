#include "ProcessGate.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/auxv.h>
#include <unistd.h>

namespace ovl::shim {

namespace {

std::string_view fileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string resolved(const char* path)
{
    char buffer[PATH_MAX];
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

bool namesThisProgram(const char* executableNamed, const std::string& ownProgram)
{
    if (!executableNamed || !*executableNamed || ownProgram.empty())
        return false;
    const std::string_view named(executableNamed);
    // A bare name stands for a program whose folder is not known in advance (a mounted image).
    if (named.find('/') == std::string_view::npos)
        return fileNameOf(ownProgram) == named;
    const std::string target = resolved(executableNamed);
    return !target.empty() && target == ownProgram;
}

} // namespace

bool passesThrough(const ProcessFacts& facts)
{
    // Programs that only set the scene and exec the next one in the same process.
    static constexpr std::string_view kHandOver[] = {"sh",   "bash", "dash", "zsh",   "ksh",
                                                     "mksh", "env",  "nice", "nohup", "ionice"};
    const std::string_view name = fileNameOf(facts.ownProgram);
    for (std::string_view program : kHandOver)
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

ProcessFacts ownProcessFacts()
{
    ProcessFacts facts;
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        facts.ownProgram.assign(buffer, static_cast<std::size_t>(length));
    facts.startedFile = resolved(reinterpret_cast<const char*>(getauxval(AT_EXECFN)));
    facts.executableNamed = getenv("OVL_EXEC");
    facts.pid = getpid();
    facts.launcherPid = pidFrom(getenv(kLauncherPidVariable));
    facts.appPid = pidFrom(getenv(kAppPidVariable));
    return facts;
}

void markAsApp()
{
    setenv(kAppPidVariable, std::to_string(getpid()).c_str(), 1);
}

bool isStartedByThisApp(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    std::string environment;
    char buffer[4096];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;)
        environment.append(buffer, static_cast<std::size_t>(got));
    close(file);
    const std::string entry = std::string(kAppPidVariable) + "=" + std::to_string(getpid());
    const std::string_view all(environment);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at), all.size());
        if (all.substr(at, end - at) == entry)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace ovl::shim
