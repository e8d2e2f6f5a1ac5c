/*
 * Picks out the file named by APPIMAGE when the user may trash it, and moves a given file to the
 * Trash. Both functions rest on userFileError(), so they accept the same kind of file.
 */
#include "platform/Trash.h"

#include "platform/Environment.h"
#include "platform/FileError.h"

#include <QFile>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

const std::string kTrashAction = "Couldn\u2019t move to the Trash";

// 0 when the path names a regular file of the user's (not a link to one), else the
// error number that says why not.
int userFileError(const fs::path& file)
{
    // lstat looks at a link itself rather than its target, so a link fails the S_ISREG test below
    // and gives EPERM.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

// Whether `file` lies below `folder`, whole components compared, links resolved.
bool liesBelow(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    const fs::path resolvedFolder = fs::canonical(folder, error);
    if (error)
        return false;
    const fs::path resolvedFile = fs::weakly_canonical(file, error);
    if (error)
        return false;
    // Comparing by component keeps /home/ab/x from passing as below /home/a, which a plain prefix
    // test would allow.
    auto part = resolvedFile.begin();
    for (const fs::path& component : resolvedFolder) {
        if (part == resolvedFile.end() || *part != component)
            return false;
        ++part;
    }
    // Something must be left over: the folder itself does not lie below itself.
    return part != resolvedFile.end();
}

} // namespace

std::optional<fs::path> trashableProgramFile()
{
    if (::geteuid() == 0)
        return std::nullopt;
    const auto named = environmentValue("APPIMAGE");
    if (!named || named->empty())
        return std::nullopt;
    const fs::path file(*named);
    if (!file.is_absolute() || userFileError(file) != 0 || !liesBelow(file, homeFolder()))
        return std::nullopt;
    return file;
}

void moveFileToTrash(const fs::path& file)
{
    // Checked here again, since the file may have changed since trashableProgramFile() looked.
    if (const int error = userFileError(file))
        throw FileError(error, kTrashAction, file);
    QFile item(QString::fromStdString(file.string()));
    if (!item.moveToTrash())
        throw std::runtime_error(kTrashAction + " \u201c" + file.string() +
                                 "\u201d: " + item.errorString().toStdString());
}

} // namespace ovl::platform
