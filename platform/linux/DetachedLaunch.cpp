/*
 * Starts programs in sessions of their own, in two ways. launchDetached forks twice, so the
 * program ends up with a parent other than this process, and learns over two close-on-exec pipes
 * its process id and whether exec failed. spawnInSession goes through posix_spawn with a chosen
 * input, output and environment, and the program stays a direct child to be waited for by its pid.
 * Both prepare the argument words before a child exists, hold a ChildStart while it is being made,
 * and throw std::system_error on failure.
 */
#include "platform/DetachedLaunch.h"

#include "platform/ChildStarts.h"
#include "UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace ovl::platform {
namespace {

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Pipe makePipe()
{
    std::array<int, 2> ends{};
    // Setting O_CLOEXEC at creation leaves no moment in which another thread's fork and exec could
    // inherit an end. A stray copy of a write end would keep readValue waiting for an end of file.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// The program and its arguments as exec takes them; the pointers stay valid while
// the words live, so the two are kept together and never copied.
class ProgramWords {
public:
    ProgramWords(const std::filesystem::path& program, const std::vector<std::string>& arguments)
        : m_words{program.string()}
    {
        m_words.insert(m_words.end(), arguments.begin(), arguments.end());
        // The pointers are taken only once all words are in: a growing vector moves its strings,
        // and the characters of short ones move with them.
        for (auto& word : m_words)
            m_argv.push_back(word.data());
        // exec finds the end of the arguments by this null.
        m_argv.push_back(nullptr);
    }
    ProgramWords(const ProgramWords&) = delete;
    ProgramWords& operator=(const ProgramWords&) = delete;

    const std::string& program() const { return m_words.front(); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
};

// Ombrivel's environment with `changes` set, each replacing the variable of its name.
class ChangedEnvironment {
public:
    explicit ChangedEnvironment(const EnvironmentChanges& changes)
    {
        // Inherited entries that are about to be replaced are left out, so the old value can't
        // stand beside the new one: with LANG changed to C, an inherited LANG=de_DE is dropped and
        // LANG=C added below.
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            // For an entry without '=' find gives npos, and the whole text counts as the name.
            const std::string_view name = text.substr(0, text.find('='));
            const bool changed = std::any_of(changes.begin(), changes.end(),
                                             [&](const auto& change) { return change.first == name; });
            if (!changed)
                m_entries.emplace_back(text);
        }
        for (const auto& [name, value] : changes)
            m_entries.push_back(name + "=" + value);
        // As with the argument words, the pointers wait until the vector has stopped growing.
        for (auto& entry : m_entries)
            m_pointers.push_back(entry.data());
        m_pointers.push_back(nullptr);
    }
    ChangedEnvironment(const ChangedEnvironment&) = delete;
    ChangedEnvironment& operator=(const ChangedEnvironment&) = delete;

    char** envp() { return m_pointers.data(); }

private:
    std::vector<std::string> m_entries;
    std::vector<char*> m_pointers;
};

std::system_error startFailure(int error, const std::string& program)
{
    return std::system_error(error, std::generic_category(),
                             "Couldn\u2019t start \u201c" + program + "\u201d");
}

// Reads exactly one value, or nothing when the writer closed the pipe first.
template <class T> bool readValue(int fd, T& value)
{
    char* out = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
    // A read may bring fewer bytes than asked for, so it goes on until the value is full. End of
    // file (0) or an error before that gives false, and value may then be partly written.
    while (got < sizeof value) {
        ssize_t n = ::read(fd, out + got, sizeof value - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Only async-signal-safe calls from here on: the caller may have other threads.
[[noreturn]] void execDetached(const char* path, char* const* argv, int errorPipe)
{
    // The signal mask survives exec, so a signal blocked in the calling thread would stay blocked
    // in the new program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // exec resets handled signals by itself but keeps ignored ones ignored, so these are put back
    // by hand.
    for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &defaults, nullptr);
    // When descriptor 0 was closed, open returns 0 itself; there is nothing to duplicate then, and
    // closing it would take standard input away again.
    int empty = ::open("/dev/null", O_RDONLY);
    if (empty >= 0 && empty != STDIN_FILENO) {
        ::dup2(empty, STDIN_FILENO);
        ::close(empty);
    }
    ::execv(path, argv);
    // Reached only when execv failed. The number is saved before another call can change it and
    // goes to launchDetached, which throws it. _exit leaves the parent's exit handlers and copied
    // output buffers alone.
    int error = errno;
    (void)!::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

} // namespace

pid_t launchDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // Everything that allocates is done before the fork: in the child, another thread's lock on
    // the allocator could stay held for ever.
    ProgramWords words(program, arguments);

    Pipe pidPipe = makePipe();
    Pipe errorPipe = makePipe();

    // Fork twice: the middle process starts a new session and leaves at once, so
    // the program is adopted by the system and never lingers as our zombie.
    std::optional<ChildStart> start(std::in_place);
    pid_t middle = ::fork();
    if (middle < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (middle == 0) {
        ::setsid();
        // The second child is not the session's leader, so opening a terminal can't give it a
        // controlling one.
        pid_t child = ::fork();
        if (child == 0)
            execDetached(words.argv()[0], words.argv(), errorPipe.write.get());
        int sent = child > 0 ? 0 : errno;
        // One number carries either result: a positive one is the program's process id, a negative
        // one the negated errno of the second fork, such as -11 for EAGAIN.
        pid_t message = child > 0 ? child : -sent;
        (void)!::write(pidPipe.write.get(), &message, sizeof message);
        ::_exit(0);
    }
    start.reset();
    // The parent's own write ends must be closed before it reads. With errorPipe.write still open,
    // the read after a successful exec would never see the end of file.
    pidPipe.write.reset();
    errorPipe.write.reset();

    int status = 0;
    // Collects the middle process, which exits right after writing its message; a wait interrupted
    // by a signal is taken up again.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t launched = 0;
    // No message means the middle process ended before it could write one.
    if (!readValue(pidPipe.read.get(), launched))
        throw std::system_error(ECHILD, std::generic_category(), "launch");
    if (launched < 0)
        throw std::system_error(static_cast<int>(-launched), std::generic_category(), "fork");
    // The pipe closes without a word when exec succeeds (close-on-exec).
    int execError = 0;
    if (readValue(errorPipe.read.get(), execError))
        throw startFailure(execError, words.program());
    return launched;
}

// A negative input gives the program /dev/null to read; a negative output leaves its standard
// output and error as they are here. The program is taken as a path and not searched for on PATH.
pid_t spawnInSession(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     int input, int output, const EnvironmentChanges& changes)
{
    ProgramWords words(program, arguments);
    ChangedEnvironment environment(changes);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    if (input >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    }
    // The child starts with no signal blocked and with default actions, whatever this process has
    // set.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno. The lambda bounds the life of
    // start to this one call, so it is gone before the cleanup and the throw.
    const int error = [&] {
        const ChildStart start;
        return ::posix_spawn(&pid, words.program().c_str(), &actions, &attributes, words.argv(),
                             environment.envp());
    }();
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw startFailure(error, words.program());
    return pid;
}

} // namespace ovl::platform
