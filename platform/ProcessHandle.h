#pragma once

#include "ProcessTable.h"

#include <optional>

namespace ovl::platform {

// How a process ended: the code it exited with, or the signal that ended it.
struct ProcessExit {
    std::optional<int> code;
    std::optional<int> signal;

    bool operator==(const ProcessExit&) const = default;
};

// A handle on one process (a pidfd): it keeps naming that process even after the
// process has ended and its id was given to another, so signals never reach the
// wrong one, and its descriptor becomes readable when the process ends.
class ProcessHandle {
public:
    // A handle on the process the identity names; nothing when it has ended.
    // Throws std::system_error when the system offers no process handles.
    static std::optional<ProcessHandle> open(const ProcessIdentity& identity);

    // A handle on a child of this process that has not been collected yet, also when
    // it has ended already. Throws std::system_error when there is none.
    static ProcessHandle ofChild(pid_t pid);

    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    const ProcessIdentity& identity() const { return m_identity; }
    // Readable (poll, a socket notifier) once the process has ended.
    int descriptor() const { return m_fd; }
    bool hasEnded() const;
    // For a child of this process: once it has ended, collects it (it leaves the
    // process list) and tells how it ended; nothing while it runs.
    std::optional<ProcessExit> collectExit() const;
    // Sends a signal; false when the process has already ended.
    bool sendSignal(int signal) const;

private:
    ProcessHandle(int fd, ProcessIdentity identity) : m_fd(fd), m_identity(identity) {}

    int m_fd = -1;
    ProcessIdentity m_identity;
};

// Asks the process to quit (SIGTERM); false when it has already ended.
bool terminateProcess(const ProcessIdentity& identity);
// Ends the process at once (SIGKILL); false when it has already ended.
bool forceTerminateProcess(const ProcessIdentity& identity);

} // namespace ovl::platform
