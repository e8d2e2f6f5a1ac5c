/*
 * Forks a child that gives up root before it runs a test's body, and opens prepared folders so
 * that such a child can read them.
 */
#include "Unprivileged.h"

#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovl::test {

int runWithoutPrivileges(const std::function<int()>& body)
{
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            // Groups and gid go first: after setresuid the process no longer has the right to
            // change them.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                ::setresuid(uid, uid, uid) != 0)
                ::_exit(250);
        }
        // Remains the exit code when body throws; the exception must not unwind into the caller's
        // frames that fork copied.
        int result = 251;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // Only the low 8 bits survive an exit, so a body returning 256 would read as 0.
    return WEXITSTATUS(status);
}

void openToOthers(const std::string& path)
{
    namespace fs = std::filesystem;
    using fs::perms;
    const perms folder =
        perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
    std::error_code error;
    if (!fs::is_directory(path, error))
        return;
    fs::permissions(path, folder, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(path, error), end; it != end; it.increment(error)) {
        if (it->is_symlink())
            continue;
        const perms wanted =
            it->is_directory() ? folder : perms::owner_read | perms::group_read | perms::others_read;
        // Bits are added, never replaced, so an executable file keeps its execute bits.
        fs::permissions(it->path(), wanted, fs::perm_options::add, error);
    }
}

} // namespace ovl::test
