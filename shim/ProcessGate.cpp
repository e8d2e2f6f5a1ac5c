#include "ProcessGate.h"

#include "BareCalls.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/auxv.h>
#include <unistd.h>

// Bound when the library is loaded, not at its first call: the loader's lazy binding
// would run at the start of every program of a copy, on a stack frame large enough to
// touch a stack page the program itself never does.
extern "C" unsigned long getauxval(unsigned long type) noexcept __attribute__((noplt));

namespace ovl::shim {

namespace {

std::string_view fileNameOf(std::string_view path)
{
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '/')
        --start;
    path.remove_prefix(start);
    return path;
}

// The path with links resolved, in `buffer`; empty when it cannot be resolved.
std::string_view resolved(const char* path, char (&buffer)[PATH_MAX])
{
    if (!path || !realpath(path, buffer))
        return {};
    return std::string_view(buffer, bare::length(buffer));
}

// Whether `path`, its links resolved, is `program`. Apart, so that the room for the
// resolved path is taken from the stack only when there is a path to resolve.
[[gnu::noinline]] bool resolvesTo(const char* path, std::string_view program)
{
    char buffer[PATH_MAX];
    const std::string_view target = resolved(path, buffer);
    return !target.empty() && bare::same(target, program);
}

std::optional<pid_t> pidFrom(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    const std::string_view value(text, bare::length(text));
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
    const std::string_view named(executableNamed, bare::length(executableNamed));
    // A bare name stands for a program whose folder is not known in advance (a mounted image).
    if (fileNameOf(named).size() == named.size())
        return bare::same(fileNameOf(ownProgram), named);
    // The program's own path needs no resolving: it came resolved from the kernel.
    return bare::same(named, ownProgram) || resolvesTo(executableNamed, ownProgram);
}

} // namespace

namespace {

// Programs that only set the scene and exec the next one in the same process. Texts
// in place rather than pointers, which the loader would have to relocate.
constexpr char kHandOver[][8] = {"sh",   "bash", "dash", "zsh",   "ksh",
                                 "mksh", "env",  "nice", "nohup", "ionice"};

bool handsOverByName(std::string_view program)
{
    const std::string_view name = fileNameOf(program);
    for (const char* handOver : kHandOver)
        if (bare::same(name, std::string_view(handOver, bare::length(handOver))))
            return true;
    return false;
}

} // namespace

bool passesThrough(const ProcessFacts& facts)
{
    if (handsOverByName(facts.ownProgram))
        return true;
    // The kernel runs a script by exec'ing its interpreter: the file exec'd is then
    // the script, not the program that runs.
    return !facts.startedFile.empty() && !bare::same(facts.startedFile, facts.ownProgram);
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

bool ranAsStarted(std::string_view started, const char* const* arguments)
{
    if (started.empty() || !arguments || !arguments[0])
        return false;
    for (const char* const* argument = arguments + 1; *argument; ++argument)
        if (bare::same(started, std::string_view(*argument, bare::length(*argument))))
            return false;
    return true;
}

ProcessFacts ownProcessFacts(ProcessTexts& texts, const char* const* arguments)
{
    ProcessFacts facts;
    facts.executableNamed = bare::environmentValue("OVL_EXEC");
    facts.pid = bare::processID();
    facts.launcherPid = pidFrom(bare::environmentValue(kLauncherPidVariable));
    facts.appPid = pidFrom(bare::environmentValue(kAppPidVariable));
    // A program the app started is a helper whatever it runs: no need to ask what.
    if (facts.appPid && *facts.appPid != facts.pid)
        return facts;
    const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    const std::string_view startedName = started ? std::string_view(started, bare::length(started)) : "";
    // The launcher execs the program it names by that very name. When the kernel ran
    // the file itself, the file is the running program, and the launcher's own words
    // name it: asking the kernel for its path (a look-up through /proc) would tell
    // nothing more. A script the launcher names runs in an interpreter, and is
    // recognised as one below.
    if (facts.executableNamed && !startedName.empty() &&
        bare::same(startedName,
                   std::string_view(facts.executableNamed, bare::length(facts.executableNamed))) &&
        ranAsStarted(startedName, arguments)) {
        facts.ownProgram = startedName;
        facts.startedFile = startedName;
        return facts;
    }
    const long length = bare::readLink("/proc/self/exe", texts.ownProgram, sizeof texts.ownProgram - 1);
    if (length > 0)
        facts.ownProgram = std::string_view(texts.ownProgram, static_cast<std::size_t>(length));
    // A shell or env hands over whatever file it was started as.
    if (facts.ownProgram.empty() || handsOverByName(facts.ownProgram))
        return facts;
    // Usually the file exec'd is the program, named by its resolved path: then there
    // is nothing to resolve.
    if (started && bare::same(facts.ownProgram, startedName))
        facts.startedFile = facts.ownProgram;
    else
        facts.startedFile = resolved(started, texts.startedFile);
    return facts;
}

namespace {

// `name=number`, at `at`; the end of the text written (its terminating zero included).
char* writeEntry(char* at, std::string_view name, long number)
{
    bare::copy(at, name.data(), name.size());
    at += name.size();
    *at++ = '=';
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 24);
    while (count > 0)
        *at++ = digits[--count];
    *at++ = '\0';
    return at;
}

} // namespace

std::size_t markAsApp(pid_t pid, std::span<char> room)
{
    const std::string_view name(kAppPidVariable);
    // The entry first, then (when the variable is new) the list of entries with it.
    const std::size_t entrySize = (name.size() + 24 + alignof(char*)) & ~(alignof(char*) - 1);
    if (room.size() < entrySize) {
        char text[24];
        *writeEntry(text, "", pid) = '\0';
        setenv(kAppPidVariable, text + 1, 1);
        return 0;
    }
    char* entry = room.data();
    writeEntry(entry, name, pid);
    if (char** present = bare::environmentEntry(name)) {
        *present = entry;
        return entrySize;
    }
    std::size_t count = 0;
    for (char** e = environ; e && *e; ++e)
        ++count;
    if ((room.size() - entrySize) / sizeof(char*) < count + 2) {
        setenv(kAppPidVariable, entry + name.size() + 1, 1);
        return entrySize;
    }
    auto** entries = reinterpret_cast<char**>(room.data() + entrySize);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = environ[i];
    entries[count] = entry;
    entries[count + 1] = nullptr;
    environ = entries;
    return entrySize + (count + 2) * sizeof(char*);
}

} // namespace ovl::shim
