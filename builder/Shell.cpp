#include "builder/Shell.h"

#include "platform/ChildStarts.h"
#include "platform/FileError.h"

#include <QPromise>
#include <QThreadPool>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ovl {
namespace {

using Clock = std::chrono::steady_clock;

// Replaces every ill-formed sequence with U+FFFD, one per maximal ill-formed
// subpart, as decoders that follow the Unicode recommendation do.
std::string decodeUtf8(const std::string& bytes)
{
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        size_t good = 1;
        if (length != 0) {
            while (good < length && i + good < bytes.size()) {
                const unsigned char next = byte(i + good);
                const bool fits = good == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
                if (!fits)
                    break;
                ++good;
            }
        }
        if (length != 0 && good == length)
            out.append(bytes, i, length);
        else
            out += replacement;
        i += good;
    }
    return out;
}

std::string secondsText(std::chrono::milliseconds timeout)
{
    const long long seconds = (timeout.count() + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

class Pipe {
public:
    Pipe() = default;
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // 0, or the error number when no pipe could be made.
    int create()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return errno;
        m_read = fds[0];
        m_write = fds[1];
        return 0;
    }

    int readEnd() const { return m_read; }
    int writeEnd() const { return m_write; }
    bool open() const { return m_read >= 0; }
    void closeRead()
    {
        if (m_read >= 0)
            ::close(m_read);
        m_read = -1;
    }
    void closeWrite()
    {
        if (m_write >= 0)
            ::close(m_write);
        m_write = -1;
    }

    // Takes in what is waiting; closes the pipe at its end.
    void drain(std::string& into)
    {
        char buffer[65536];
        const ssize_t got = ::read(m_read, buffer, sizeof buffer);
        if (got > 0)
            into.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            closeRead();
    }

private:
    int m_read = -1;
    int m_write = -1;
};

std::int32_t statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return -1;
}

int waitBlocking(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

Shell::Result Shell::Result::notStarted(int errnum, const std::string& tool)
{
    Result result;
    result.status = -1;
    result.error = platform::FileError(errnum, "Couldn\u2019t start", tool).what();
    return result;
}

std::string Shell::Result::combinedOutput() const
{
    if (output.empty())
        return error;
    if (error.empty())
        return output;
    return output + "\n" + error;
}

namespace {
std::string failureText(const std::string& tool, const Shell::Result& result)
{
    const std::string& error = result.error;
    const size_t first = error.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string::npos) {
        const size_t last = error.find_last_not_of(" \t\r\n\v\f");
        const std::string trimmed = error.substr(first, last - first + 1);
        const size_t lineStart = trimmed.rfind('\n');
        return tool +
               " failed: " + (lineStart == std::string::npos ? trimmed : trimmed.substr(lineStart + 1));
    }
    return tool + " failed: exit code " + std::to_string(result.status);
}
} // namespace

Shell::Failure::Failure(std::string tool, Result result)
    : m_tool(std::move(tool)), m_result(std::move(result)), m_description(failureText(m_tool, m_result))
{
}

Shell::Failure::Failure(std::string tool, Result result, std::string description)
    : m_tool(std::move(tool)), m_result(std::move(result)), m_description(std::move(description))
{
}

Shell::Result Shell::runSynchronously(const std::string& tool, const std::vector<std::string>& arguments,
                                      const std::optional<Environment>& environment,
                                      std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;

    std::vector<std::string> envStrings;
    if (environment)
        for (const auto& [name, value] : *environment)
            envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvStrings{tool};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    Pipe outPipe, errPipe;
    if (const int errnum = outPipe.create())
        return Result::notStarted(errnum, tool);
    if (const int errnum = errPipe.create())
        return Result::notStarted(errnum, tool);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe.writeEnd(), STDERR_FILENO);

    // A group of its own, so a tool stopped at its time-out takes its helpers with
    // it; a clean signal state, whatever this process blocks or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    pid_t pid = -1;
    const int spawnError = [&] {
        const platform::ChildStart start;
        return ::posix_spawn(&pid, tool.c_str(), &actions, &attributes, argv.data(),
                             environment ? envp.data() : environ);
    }();
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    outPipe.closeWrite();
    errPipe.closeWrite();
    if (spawnError != 0)
        return Result::notStarted(spawnError, tool);

    // A descriptor that becomes readable when the child exits (through syscall: the C
    // library's declaration of pidfd_open is not usable from C++ on this system). The
    // child is reaped only at the very end, so its process and group ids cannot pass
    // to another process while it might still be signalled.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto hasExited = [pid] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    };
    std::string outBytes, errBytes;
    bool exited = false;
    bool timedOut = false;

    while (outPipe.open() || errPipe.open() || !exited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (outPipe.open())
            fds[count++] = {outPipe.readEnd(), POLLIN, 0};
        if (errPipe.open())
            fds[count++] = {errPipe.readEnd(), POLLIN, 0};
        if (!exited && pidfd >= 0)
            fds[count++] = {pidfd, POLLIN, 0};
        if (count == 0) {
            // Without a process descriptor (old kernels) the exit is polled for.
            exited = hasExited();
            if (!exited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const int wait = static_cast<int>(std::min<long long>(left.count(), INT_MAX));
        if (::poll(fds, count, wait) < 0) {
            if (errno == EINTR)
                continue;
            timedOut = true; // cannot watch the child any longer; stop it rather than hang
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == pidfd)
                exited = true;
            else if (fds[i].fd == outPipe.readEnd())
                outPipe.drain(outBytes);
            else
                errPipe.drain(errBytes);
        }
    }

    if (timedOut) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        if (!errBytes.empty() && errBytes.back() != '\n')
            errBytes += '\n';
        errBytes += "didn\u2019t finish within " + secondsText(timeout) + " and was stopped";
    }
    const int waitStatus = waitBlocking(pid);
    if (pidfd >= 0)
        ::close(pidfd);

    Result result;
    // A run cut short never passes for a success, even when the tool itself had
    // ended and only what it left behind kept the run going.
    result.status = timedOut ? SIGKILL : statusOf(waitStatus);
    result.output = decodeUtf8(outBytes);
    result.error = decodeUtf8(errBytes);
    return result;
}

QFuture<Shell::Result> Shell::run(const std::string& tool, const std::vector<std::string>& arguments,
                                  const std::optional<Environment>& environment,
                                  std::chrono::milliseconds timeout)
{
    return runInBackground([tool, arguments, environment, timeout] {
        return runSynchronously(tool, arguments, environment, timeout);
    });
}

QFuture<Shell::Result> Shell::runInBackground(std::function<Result()> work)
{
    // A pool of its own without a thread limit: a run mostly waits for its child, and
    // runs must never queue behind one another. It is never destroyed, so quitting
    // does not wait for tools still running.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(INT_MAX);
        return p;
    }();
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace ovl
