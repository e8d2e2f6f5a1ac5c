#include "platform/ProcessHandle.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace ovl::platform {
namespace {
// Called directly: Debian 12's C library declares these without C linkage for C++.
int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int sendPidfdSignal(int fd, int signal)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0));
}
} // namespace

std::optional<ProcessHandle> ProcessHandle::open(const ProcessIdentity& identity)
{
    int fd = openPidfd(identity.pid);
    if (fd < 0) {
        if (errno == ESRCH)
            return std::nullopt;
        throw std::system_error(errno, std::generic_category(), "pidfd_open");
    }
    ProcessHandle handle(fd, identity);
    // The descriptor names whatever process had the id when it was opened; only
    // when that is still the one we mean does the handle stand for it.
    if (!isAlive(identity))
        return std::nullopt;
    return handle;
}

ProcessHandle ProcessHandle::ofChild(pid_t pid)
{
    const int fd = openPidfd(pid);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "pidfd_open");
    // Until it is collected the child keeps its id, so the identity read now is its own.
    return ProcessHandle(fd, processIdentity(pid).value_or(ProcessIdentity{pid, 0}));
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_identity(other.m_identity)
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_identity = other.m_identity;
    }
    return *this;
}

ProcessHandle::~ProcessHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProcessHandle::hasEnded() const
{
    pollfd item{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&item, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (item.revents & (POLLIN | POLLHUP)) != 0;
}

std::optional<ProcessExit> ProcessHandle::collectExit() const
{
    siginfo_t info{};
    int result;
    do {
        result = ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_fd), &info, WEXITED | WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0 || info.si_pid == 0)
        return std::nullopt;
    if (info.si_code == CLD_EXITED)
        return ProcessExit{info.si_status, std::nullopt};
    return ProcessExit{std::nullopt, info.si_status};
}

bool ProcessHandle::sendSignal(int signal) const
{
    return sendPidfdSignal(m_fd, signal) == 0;
}

namespace {
bool signalProcess(const ProcessIdentity& identity, int signal)
{
    auto handle = ProcessHandle::open(identity);
    return handle && handle->sendSignal(signal);
}
} // namespace

bool terminateProcess(const ProcessIdentity& identity)
{
    return signalProcess(identity, SIGTERM);
}

bool forceTerminateProcess(const ProcessIdentity& identity)
{
    return signalProcess(identity, SIGKILL);
}

} // namespace ovl::platform
