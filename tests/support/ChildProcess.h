#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ovl::test {

// A real child process for end-to-end tests: started with its own arguments and
// extra environment, its output collected in a file, stopped when it goes out of
// scope. One whose environment carries a Space's id leaves a launch note, as a copy's
// launcher does.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> argv, std::map<std::string, std::string> extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits for the exit; the exit status, or nothing on time-out (the child keeps running).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void terminate();
    // What the child wrote to standard output and standard error so far.
    std::string output() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_outputFile;
};

// A forked copy of this test process doing `work`, for an operation cut off part-way
// as by a power loss or kill -9: kill() ends it at once, and nothing of its own
// clean-up runs. The child never comes back into the test (once `work` returns it
// waits to be killed). Fork only while the test runs no other thread.
class ForkedProcess {
public:
    explicit ForkedProcess(const std::function<void()>& work);
    ~ForkedProcess();
    ForkedProcess(const ForkedProcess&) = delete;
    ForkedProcess& operator=(const ForkedProcess&) = delete;

    void kill();

private:
    pid_t m_pid = -1;
};

// Polls until the check holds or the time is up. The time only matters when the
// check never holds, so it leaves room for a loaded machine.
bool eventually(const std::function<bool()>& check,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Runs a command to its end and returns its exit status and output.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace ovl::test
