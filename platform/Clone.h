#pragma once

#include <filesystem>

namespace ovl::platform {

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
CloneOutcome cloneItem(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace ovl::platform
