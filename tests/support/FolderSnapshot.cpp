/*
 * A folder tree is reduced to a map from relative path to a line of text with mode, kind and
 * contents, so comparing two snapshots is comparing two maps. A decoy folder is made with fixed
 * modes and snapshotted at once, as the state to compare with later.
 */
#include "FolderSnapshot.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ovl::test {

namespace {

std::string describeEntry(const fs::path& path)
{
    struct stat info {};
    // lstat describes a link itself, not its target. An entry that cannot be read this way, such
    // as a missing one, becomes "gone".
    if (::lstat(path.c_str(), &info) != 0)
        return "gone";
    std::ostringstream text;
    // The mode is in octal and includes the set-id and sticky bits, giving text such as "751
    // folder".
    text << std::oct << (info.st_mode & 07777) << ' ';
    if (S_ISLNK(info.st_mode)) {
        text << "link to " << fs::read_symlink(path).string();
    } else if (S_ISDIR(info.st_mode)) {
        text << "folder";
    } else {
        std::ifstream in(path, std::ios::binary);
        text << "file " << in.rdbuf();
    }
    return text.str();
}

fs::path madeFile(const fs::path& path, const std::string& contents, fs::perms mode)
{
    std::ofstream(path) << contents;
    fs::permissions(path, mode);
    return path;
}

FolderSnapshot madeDecoy(const fs::path& folder)
{
    fs::create_directories(folder / "inner");
    madeFile(folder / "notes.txt", "the decoy's own text\n", fs::perms(0640));
    madeFile(folder / "inner/program", "#!/bin/sh\necho decoy\n", fs::perms(0755));
    // Modes are set explicitly, because those given at creation depend on the umask.
    fs::permissions(folder / "inner", fs::perms(0751));
    fs::permissions(folder, fs::perms(0755));
    return FolderSnapshot(folder);
}

} // namespace

FolderSnapshot::FolderSnapshot(const fs::path& folder)
{
    // The folder itself is entered as ".", so a change to its own mode counts too.
    m_entries["."] = describeEntry(folder);
    std::error_code error;
    // An error ends the walk without throwing, so a missing folder gives a snapshot with just the
    // "." entry.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        m_entries[it->path().lexically_relative(folder).string()] = describeEntry(it->path());
}

std::ostream& operator<<(std::ostream& out, const FolderSnapshot& snapshot)
{
    for (const auto& [name, entry] : snapshot.m_entries)
        out << "\n  " << name << ": " << entry;
    return out;
}

DecoyFolder::DecoyFolder(const fs::path& folder) : m_folder(folder), m_made(madeDecoy(folder)) {}

} // namespace ovl::test
