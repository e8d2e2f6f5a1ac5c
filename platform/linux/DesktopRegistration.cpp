/*
 * Checks for and removes the program's desktop files and runs the tools that rebuild the desktop's
 * caches. removeForUser deletes the files and withdraws the scheme's handler line, but leaves the
 * caches alone; refreshCaches is a separate step for the caller. The tools are waited for, and
 * their failure is not reported.
 */
#include "platform/DesktopRegistration.h"

#include "platform/ChildStarts.h"
#include "platform/DefaultHandlers.h"
#include "platform/Environment.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovl::platform::DesktopRegistration {

namespace fs = std::filesystem;

// `relative` must not be absolute, or it would replace the folder in the join. A folder that can't
// be examined counts as not having the file.
bool systemHas(const fs::path& relative)
{
    for (const fs::path& folder : DefaultHandlers::systemDataFolders()) {
        std::error_code error;
        if (fs::exists(folder / relative, error))
            return true;
    }
    return false;
}

bool removeForUser()
{
    const fs::path data = xdgDataHome();
    bool removed = false;
    for (const fs::path& file : {kEntry, kBusService, kUserMimePackage}) {
        std::error_code error;
        // remove stands first because || would skip it once `removed` is true, leaving the later
        // files in place.
        removed = fs::remove(data / file, error) || removed;
    }
    try {
        DefaultHandlers::forgetHandlerForScheme(kScheme, kEntryID);
    } catch (const std::exception&) {
        // A list that cannot be written keeps its line; the entry it names is gone.
    }
    return removed;
}

void refreshCaches(const fs::path& data)
{
    runDesktopTool({"update-mime-database", (data / "mime").string()});
    runDesktopTool({"update-desktop-database", "-q", (data / "applications").string()});
}

} // namespace ovl::platform::DesktopRegistration

namespace ovl::platform {

void runDesktopTool(const std::vector<std::string>& argv)
{
    std::vector<char*> arguments;
    // The pointers borrow from argv, which outlives the spawn. argv must hold at least the
    // program's name, as arguments[0] is what gets started.
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The lambda limits the ChildStart object to the spawn itself, so it is gone before the wait,
    // which may take long.
    const int spawned = [&] {
        const ChildStart start;
        return posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    }();
    if (spawned == 0) {
        int status = 0;
        // Waiting reaps the child, and a signal that interrupts the wait just restarts it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace ovl::platform
