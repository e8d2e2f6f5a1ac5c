#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::platform {

// One process as the system knows it. A process id alone is not enough: once a
// process has ended the kernel may hand its number to an unrelated one, so the
// start time (in clock ticks after boot) goes with it.
struct ProcessIdentity {
    pid_t pid = 0;
    std::uint64_t startTime = 0;

    bool operator==(const ProcessIdentity&) const = default;
};

// The identity of the process with this id now; nothing when there is none.
std::optional<ProcessIdentity> processIdentity(pid_t pid);

// Whether the process the identity names is still running (not ended, and not an
// ended process waiting to be collected by its parent).
bool isAlive(const ProcessIdentity& identity);

// The value of `name` in the environment the process was started with (as of its
// last exec); nothing when it is absent or the environment cannot be read, as for
// other users' processes and ended ones.
std::optional<std::string> processEnvironmentValue(pid_t pid, std::string_view name);

// Whether the environment of the process can be read and holds anything. It reads
// back empty for a moment while the process replaces its program.
bool processEnvironmentReadable(pid_t pid);

// The program the process runs; nothing when it cannot be read.
std::optional<std::filesystem::path> processExecutable(pid_t pid);

// A snapshot of every process of the system with its parent, taken at once so
// that a family of processes can be walked without asking /proc again per member.
class ProcessTable {
public:
    struct Entry {
        ProcessIdentity identity;
        pid_t parent = 0;
    };

    static ProcessTable current();
    // Only the processes `keep` accepts, asked by id before anything else of them
    // is read: a look for a few processes among thousands costs one read each of
    // the rest, not the kernel's work of a full status.
    static ProcessTable current(const std::function<bool(pid_t)>& keep);

    // Every process, ordered by start time (oldest first), then by id.
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(pid_t pid) const;

    // The process and every process below it, parents before children. Empty when
    // the root is not the process its identity names.
    std::vector<pid_t> family(const ProcessIdentity& root) const;

private:
    std::vector<Entry> m_entries;
    std::map<pid_t, std::size_t> m_index;
    std::multimap<pid_t, pid_t> m_children;
};

} // namespace ovl::platform
