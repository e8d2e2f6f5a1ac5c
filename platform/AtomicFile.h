#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace ovl::platform {

class FolderHandle;

// Replaces the file at `path` with `contents` so that readers see either the old
// file or the new one, never a part. The file keeps its permission bits when it
// already exists; a new file gets `mode` (default: 0666 less the umask). The parent
// folder must exist. Throws FileError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::optional<mode_t> mode = std::nullopt);

// As above, but `mode` is applied even when the file already exists; for files that
// hold secrets and must never be readable by others.
void writeFileAtomicallyWithMode(const std::filesystem::path& path, std::string_view contents, mode_t mode);

// The same two, for the file `name` directly inside an open folder. Whatever stands
// at `name` (a link included) is replaced, never written through.
void writeFileAtomically(const FolderHandle& folder, std::string_view name, std::string_view contents,
                         std::optional<mode_t> mode = std::nullopt);
void writeFileAtomicallyWithMode(const FolderHandle& folder, std::string_view name, std::string_view contents,
                                 mode_t mode);

// As writeFileAtomically in a folder, but a regular file at `name` that already holds
// `contents` is left as it is: nothing is written or flushed to the disk. For files
// brought in line with a list at every start, which almost always match it.
void writeFileAtomicallyIfChanged(const FolderHandle& folder, std::string_view name,
                                  std::string_view contents);

// Flushes the folder that holds `path` to the disk, so that a file just renamed into
// it is still there after a power cut, not only its contents. Throws FileError.
void syncParentFolder(const std::filesystem::path& path);

} // namespace ovl::platform
