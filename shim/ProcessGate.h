#pragma once

// Decides what the library is in this process. Copies are often started through
// wrapper scripts (and through env, and chains of both) that end by exec'ing the real
// program under another name: the library must stay quiet in the wrappers and come
// alive in the program they lead to. Every program the app starts keeps the library
// too, as a helper: its notifications carry the Space and are muted with it, and
// nothing else of the library acts there.

#include <climits>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace ovl::shim {

enum class ProcessRole { App, Helper };

// What this process knows about itself and its launch. The texts are views: of the
// caller's strings, or of the ProcessTexts ownProcessFacts fills.
struct ProcessFacts {
    std::string_view ownProgram;   // the running program file, links resolved
    std::string_view startedFile;  // the file exec'd, links resolved: a script for an interpreter
    const char* executableNamed{}; // OVL_EXEC: the program the launcher names as the app
    pid_t pid = 0;
    std::optional<pid_t> launcherPid; // OVL_LAUNCHER_PID: the launcher's process, kept through exec
    std::optional<pid_t> appPid;      // OVL_APP_PID: the app's process, once there is one
};

// The app is the program the launcher names, or the first program of the launcher's
// own process that is neither a shell, env nor an interpreter running a script; a
// process started by the app is always a helper, whatever it runs.
ProcessRole roleOf(const ProcessFacts& facts);

// Whether the process only hands over to another program: a shell, env and its kin,
// or an interpreter running a script.
bool passesThrough(const ProcessFacts& facts);

// Room for the paths of ownProcessFacts: it allocates nothing, so the part of the
// library every program loads can decide its role without the C++ runtime. Best kept
// in zero-filled static storage and left unwritten until used: on the stack, any call
// made below it touches pages a small program never does.
struct ProcessTexts {
    char ownProgram[PATH_MAX];
    char startedFile[PATH_MAX];
};

// The facts of this process, read from the kernel and the environment; for a program
// the app started, only what the environment says (that alone makes it a helper).
// `arguments` are the process's own (argv as the kernel gave it), or null when they
// are not known: with them, the program the launcher names is recognised without
// asking the kernel for the running program's path.
ProcessFacts ownProcessFacts(ProcessTexts& texts, const char* const* arguments = nullptr);

// Whether the kernel ran the file exec'd (`started`, as it was named to exec) itself
// rather than an interpreter for it. An interpreter, of a script or of a file format
// registered with the kernel, is given the file's name among its arguments, so a
// process none of whose arguments after the first names the file runs that very file.
// (A program that was given its own name as an argument is taken as maybe run by an
// interpreter: the answer errs only towards asking the kernel.)
bool ranAsStarted(std::string_view started, const char* const* arguments);

// The variables that carry the launch's process ids.
inline constexpr const char* kLauncherPidVariable = "OVL_LAUNCHER_PID";
inline constexpr const char* kAppPidVariable = "OVL_APP_PID";

// Marks this process (`pid`) as the app for every program it starts. The environment with the
// mark is made in `room` (aligned for pointers, and lasting as long as the process):
// setenv would start the allocator in every program of a copy, at a cost that shows in
// the start of the smallest ones. What does not fit takes setenv's way. The bytes of
// the room used.
std::size_t markAsApp(pid_t pid, std::span<char> room);

// Whether `pid` runs a program this process started as the app (or one those started):
// they keep its process id in their environment, and may run the app's own program.
bool isStartedByThisApp(pid_t pid);

} // namespace ovl::shim
