#pragma once

#include <filesystem>
#include <system_error>

namespace ovl::platform {

class FileHashes;

// What cloneItem did. `cloned` is true when every regular file shares its blocks
// with the source; otherwise `cloneErrno` is the error of the first clone refusal
// (EOPNOTSUPP on file systems without reflinks, EXDEV across devices) and the data
// was copied instead.
struct CloneOutcome {
    bool cloned = true;
    int cloneErrno = 0;
};

// Copies a file, a symbolic link or a whole folder tree from `source` to
// `destination`, sharing disk blocks where the file system allows (FICLONE), else
// with copy_file_range, else with plain reads and writes. Symbolic links are copied
// as links, permission bits and modification times are kept. `destination` must not
// exist and its parent folder must. On failure nothing is left at `destination` and
// FileError is thrown.
// With `hashes`, the SHA-256 hash of every regular file copied is taken as the copy
// goes on, for sealing the copy without reading it again.
CloneOutcome cloneItem(const std::filesystem::path& source, const std::filesystem::path& destination,
                       FileHashes* hashes = nullptr);

// Removes a file, a symbolic link (never what it points at) or a whole folder tree,
// as std::filesystem::remove_all does, with a large tree's files removed on several
// threads: freeing the blocks of each file is slow work of the file system that runs
// side by side for different folders. Stops at the first failure, which `error`
// then holds; a path that does not exist is no failure.
void removeTree(const std::filesystem::path& path, std::error_code& error);

} // namespace ovl::platform
