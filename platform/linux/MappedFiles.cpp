#include "platform/MappedFiles.h"

#include "FileReading.h"

#include <dirent.h>
#include <memory>
#include <string_view>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

// What a process maps, one mapping a line; empty when it may not be read. A process
// whose first thread has ended reads back empty there, while its other threads still
// show what they share.
std::string mapsOf(pid_t pid)
{
    std::optional<std::string> maps = readProcFile(pid, "maps");
    if (!maps || !maps->empty())
        return maps.value_or("");
    std::error_code error;
    for (fs::directory_iterator task(procPath(pid, "task"), error), end; !error && task != end;
         task.increment(error))
        if (auto shared = readFileContents(task->path() / "maps"); shared && !shared->empty())
            return *shared;
    return "";
}

// Adds the name of each file in the folder `prefix` (ending in a slash) that `maps` lists.
void addNames(std::string_view maps, std::string_view prefix, std::set<std::string>& names)
{
    constexpr std::string_view kGone = " (deleted)";
    while (!maps.empty()) {
        const auto end = maps.find('\n');
        std::string_view line = maps.substr(0, end);
        maps.remove_prefix(end == std::string_view::npos ? maps.size() : end + 1);
        // The file's path comes last; none of the columns before it holds a slash.
        const auto path = line.find('/');
        if (path == std::string_view::npos || !line.substr(path).starts_with(prefix))
            continue;
        std::string_view name = line.substr(path + prefix.size());
        if (name.ends_with(kGone))
            name.remove_suffix(kGone.size());
        if (!name.empty() && name.find('/') == std::string_view::npos)
            names.emplace(name);
    }
}

} // namespace

std::set<std::string> mappedFileNames(const fs::path& folder)
{
    std::set<std::string> names;
    // The kernel names a mapped file by its path with every link followed.
    std::error_code error;
    const std::string prefix = fs::canonical(folder, error).string() + "/";
    if (error)
        return names;
    std::unique_ptr<DIR, int (*)(DIR*)> processes(::opendir("/proc"), ::closedir);
    if (!processes)
        return names;
    while (const dirent* item = ::readdir(processes.get())) {
        const auto pid = parseUnsigned(item->d_name);
        if (!pid || *pid == 0)
            continue;
        const std::string maps = mapsOf(static_cast<pid_t>(*pid));
        if (maps.find(prefix) != std::string::npos)
            addNames(maps, prefix, names);
    }
    return names;
}

} // namespace ovl::platform
