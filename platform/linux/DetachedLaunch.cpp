#include "platform/DetachedLaunch.h"

#include "UniqueFd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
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
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// Reads exactly one value, or nothing when the writer closed the pipe first.
template <class T> bool readValue(int fd, T& value)
{
    char* out = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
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
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &defaults, nullptr);
    int empty = ::open("/dev/null", O_RDONLY);
    if (empty >= 0 && empty != STDIN_FILENO) {
        ::dup2(empty, STDIN_FILENO);
        ::close(empty);
    }
    ::execv(path, argv);
    int error = errno;
    (void)!::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

} // namespace

pid_t launchDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    std::string path = program.string();
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Pipe pidPipe = makePipe();
    Pipe errorPipe = makePipe();

    // Fork twice: the middle process starts a new session and leaves at once, so
    // the program is adopted by the system and never lingers as our zombie.
    pid_t middle = ::fork();
    if (middle < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (middle == 0) {
        ::setsid();
        pid_t child = ::fork();
        if (child == 0)
            execDetached(argv[0], argv.data(), errorPipe.write.get());
        int sent = child > 0 ? 0 : errno;
        pid_t message = child > 0 ? child : -sent;
        (void)!::write(pidPipe.write.get(), &message, sizeof message);
        ::_exit(0);
    }
    pidPipe.write.reset();
    errorPipe.write.reset();

    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t launched = 0;
    if (!readValue(pidPipe.read.get(), launched))
        throw std::system_error(ECHILD, std::generic_category(), "launch");
    if (launched < 0)
        throw std::system_error(static_cast<int>(-launched), std::generic_category(), "fork");
    // The pipe closes without a word when exec succeeds (close-on-exec).
    int execError = 0;
    if (readValue(errorPipe.read.get(), execError))
        throw std::system_error(execError, std::generic_category(),
                                "Couldn\u2019t start \u201c" + path + "\u201d");
    return launched;
}

pid_t spawnInSession(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     int input, int output)
{
    std::string path = program.string();
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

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
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(),
                                "Couldn\u2019t start \u201c" + path + "\u201d");
    return pid;
}

} // namespace ovl::platform
