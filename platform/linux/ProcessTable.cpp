/*
 * Reads processes from /proc: their identity, environment, executable and family tree. A pid can
 * be reused, so a process is identified by its pid together with its start time, and isAlive
 * compares both. ProcessTable::current takes a snapshot, sorts it and then indexes it by pid and
 * by parent; find and family answer from that snapshot without reading /proc again.
 */
#include "platform/ProcessTable.h"

#include "FileReading.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <memory>

namespace ovl::platform {
namespace {

struct StatFields {
    char state = '?';
    pid_t parent = 0;
    std::uint64_t startTime = 0;
};

// /proc/<pid>/stat: "pid (comm) state ppid ... starttime ...". The command name
// may itself hold blanks and parentheses, so the fields are counted from the
// last closing parenthesis.
std::optional<StatFields> readStat(pid_t pid)
{
    auto text = readProcFile(pid, "stat");
    if (!text)
        return std::nullopt;
    // For "7 (a) b) S 1 ..." this finds the second closing parenthesis, so the fields start at "S"
    // and not at "b)".
    auto close = text->rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::vector<std::string_view> fields;
    std::string_view rest = std::string_view(*text).substr(close + 1);
    while (!rest.empty()) {
        auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        auto end = rest.find(' ');
        fields.push_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end);
    }
    // fields[0] is field 3 (state); ppid is field 4, starttime field 22.
    constexpr std::size_t kParentField = 4 - 3;
    // Index 19, so at least 20 fields must follow the name; a shorter line is refused below.
    constexpr std::size_t kStartTimeField = 22 - 3;
    if (fields.size() <= kStartTimeField)
        return std::nullopt;
    // These are tested for presence, not for zero: a parent of 0 is valid, as pid 1 has it.
    auto parent = parseUnsigned(fields[kParentField]);
    auto startTime = parseUnsigned(fields[kStartTimeField]);
    if (!parent || !startTime)
        return std::nullopt;
    return StatFields{fields[0].empty() ? '?' : fields[0].front(), static_cast<pid_t>(*parent), *startTime};
}

} // namespace

std::optional<ProcessIdentity> processIdentity(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto stat = readStat(pid);
    if (!stat)
        return std::nullopt;
    return ProcessIdentity{pid, stat->startTime};
}

// A differing start time means that the pid now belongs to another process: {500, 1000} is not
// alive when pid 500 reads back with start time 2000.
bool isAlive(const ProcessIdentity& identity)
{
    auto stat = readStat(identity.pid);
    // A zombie has ended; it only waits for its parent to collect its status.
    return stat && stat->startTime == identity.startTime && stat->state != 'Z' && stat->state != 'X';
}

std::optional<std::string> processEnvironmentValue(pid_t pid, std::string_view name)
{
    auto environ = readProcFile(pid, "environ");
    if (!environ)
        return std::nullopt;
    std::string_view rest = *environ;
    while (!rest.empty()) {
        auto end = rest.find('\0');
        std::string_view item = rest.substr(0, end);
        // The size test keeps the index in range, and the '=' test stops a longer name from
        // matching: "HOME" passes over "HOMEDIR=/x". "HOME=" yields an empty string, which differs
        // from the nullopt for a variable that is not set.
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == '=')
            return std::string(item.substr(name.size() + 1));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

bool processEnvironmentReadable(pid_t pid)
{
    const auto environ = readProcFile(pid, "environ");
    // An empty read counts as unreadable, so a process that really has no environment gives false
    // too.
    return environ && !environ->empty();
}

std::optional<std::filesystem::path> processExecutable(pid_t pid)
{
    std::error_code error;
    auto target = std::filesystem::read_symlink(procPath(pid, "exe"), error);
    if (error)
        return std::nullopt;
    // A program replaced on disk while it runs reads back with this mark.
    constexpr std::string_view kDeleted = " (deleted)";
    // "/usr/bin/app (deleted)" becomes "/usr/bin/app", the place the program was started from; the
    // file there now may be another one or none.
    std::string text = target.string();
    if (text.ends_with(kDeleted))
        text.erase(text.size() - kDeleted.size());
    return std::filesystem::path(text);
}

ProcessTable ProcessTable::current()
{
    return current([](pid_t) { return true; });
}

// The filter is asked before stat is read, so a refused pid costs no read. A refused process also
// cuts its descendants off from family(), which reaches them only through their parent's entry.
ProcessTable ProcessTable::current(const std::function<bool(pid_t)>& keep)
{
    ProcessTable table;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/proc"), ::closedir);
    if (!dir)
        return table;
    while (const dirent* item = ::readdir(dir.get())) {
        auto pid = parseUnsigned(item->d_name);
        if (!pid || *pid == 0 || !keep(static_cast<pid_t>(*pid)))
            continue;
        auto stat = readStat(static_cast<pid_t>(*pid));
        if (!stat)
            continue; // ended while we looked
        table.m_entries.push_back({{static_cast<pid_t>(*pid), stat->startTime}, stat->parent});
    }
    // Must come before the loop below, because m_index stores positions in the sorted vector. The
    // pid settles the order of processes with the same start time.
    std::sort(table.m_entries.begin(), table.m_entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.identity.startTime, a.identity.pid) <
               std::tie(b.identity.startTime, b.identity.pid);
    });
    for (std::size_t i = 0; i < table.m_entries.size(); ++i) {
        const Entry& entry = table.m_entries[i];
        table.m_index.emplace(entry.identity.pid, i);
        table.m_children.emplace(entry.parent, entry.identity.pid);
    }
    return table;
}

const ProcessTable::Entry* ProcessTable::find(pid_t pid) const
{
    auto it = m_index.find(pid);
    // The pointer leads into m_entries, so it is good only as long as the table is.
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

std::vector<pid_t> ProcessTable::family(const ProcessIdentity& root) const
{
    const Entry* entry = find(root.pid);
    // A pid that was reused by the time of the snapshot has another start time and yields no
    // family, rather than a stranger's.
    if (!entry || entry->identity != root)
        return {};
    std::vector<pid_t> members{root.pid};
    // The list is also the queue: children appended here are visited in later rounds, so with 10
    // the parent of 11 and 11 of 12 the result is {10, 11, 12}. An index is used because push_back
    // may move the elements.
    for (std::size_t next = 0; next < members.size(); ++next) {
        auto [first, last] = m_children.equal_range(members[next]);
        for (auto it = first; it != last; ++it)
            members.push_back(it->second);
    }
    return members;
}

} // namespace ovl::platform
