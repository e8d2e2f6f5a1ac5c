/*
 * Children are forked with their output sent to a temporary file, then polled with waitpid until
 * they exit or a deadline passes. Each ChildProcess leads its own process group, so stopping it
 * also reaches what it started. Its exit status is kept once collected, and running, wait and
 * terminate all rely on that. ForkedProcess instead runs a function in a copy of the test and ends
 * only by SIGKILL.
 */
#include "ChildProcess.h"

#include "TestEnvironment.h"

#include "model/Folders.h"
#include "platform/LaunchNotes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ovl::test {

ChildProcess::ChildProcess(std::vector<std::string> argv, std::map<std::string, std::string> extraEnvironment)
{
    if (argv.empty())
        throw std::invalid_argument("ChildProcess needs a program");
    // mkstemp replaces the X's in place, so afterwards the string holds the real file name.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovl-child-XXXXXX").string();
    int out = ::mkstemp(pattern.data());
    if (out < 0)
        throw std::runtime_error("cannot create an output file for the child");
    m_outputFile = pattern;

    m_pid = ::fork();
    if (m_pid < 0) {
        ::close(out);
        throw std::runtime_error("fork failed");
    }
    // The child takes a process group of its own, numbered by its pid, which is what the negative
    // pid in terminate() addresses.
    if (m_pid == 0) {
        ::setpgid(0, 0);
        for (const auto& [name, value] : extraEnvironment)
            ::setenv(name.c_str(), value.c_str(), 1);
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        // execvp needs a null pointer after the last argument. It returns only on failure, and the
        // child then exits with 127, as a shell does for a command it cannot find.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out);
    // A stand-in for a copy announces itself as a copy's launcher does.
    if (extraEnvironment.contains("OVL_SPACE_ID"))
        platform::LaunchNotes::leave(launchNotesFolderURL(), m_pid);
}

ChildProcess::~ChildProcess()
{
    terminate();
    ::unlink(m_outputFile.c_str());
}

bool ChildProcess::running()
{
    return !wait(std::chrono::milliseconds(0)).has_value();
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    // A child can be collected only once, so later calls answer from the stored status.
    if (m_status)
        return m_status;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Death by a signal is reported the shell's way, 128 plus the signal: SIGTERM (15)
            // gives 143, SIGKILL (9) gives 137.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        // Checked after waitpid, so a timeout of zero, as running() passes, still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::terminate()
{
    // After the child is collected the system may give its pid to another process, so nothing is
    // signalled then.
    if (m_status || m_pid <= 0)
        return;
    ::kill(-m_pid, SIGTERM);
    if (!wait(std::chrono::seconds(5))) {
        ::kill(-m_pid, SIGKILL);
        // Collects the killed child, so that it does not stay behind as a zombie.
        wait(std::chrono::seconds(5));
    }
}

std::string ChildProcess::output() const
{
    return readFile(m_outputFile);
}

CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    // On a time-out the status stays -1, the output so far is returned, and the destructor stops
    // the child.
    ChildProcess child(argv);
    CommandResult result;
    if (auto status = child.wait(timeout))
        result.status = *status;
    result.output = child.output();
    return result;
}

ForkedProcess::ForkedProcess(const std::function<void()>& work)
{
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // No exception may unwind into the test's own code in the child. _exit also skips the exit
        // handlers and static destructors inherited from the parent.
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        // pause returns after a handled signal, so it is called again until the kill.
        for (;;)
            ::pause();
    }
}

ForkedProcess::~ForkedProcess()
{
    kill();
}

void ForkedProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Makes a second call, such as the destructor's, do nothing. The check above also keeps -1
    // from reaching ::kill, where it would address every process the user may signal.
    m_pid = -1;
}

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked before the clock, so the condition is tried at least once whatever the timeout.
        if (check())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace ovl::test
