#pragma once

#include <filesystem>

namespace ovl::platform {

// A folder where operations keep their unfinished work: the unpacked archive of a
// restore, the staged copy of a build. Each operation claims the folder for as long
// as it works there. A claim ends with the operation or with its process, however
// that ends (an advisory lock on the folder), so what an operation killed part-way
// left behind is known as nobody's at the next start.
class WorkFolderClaim {
public:
    // Makes the folder when missing and claims it beside any other operation; waits
    // while the folder is being cleared. Throws FileError.
    explicit WorkFolderClaim(const std::filesystem::path& folder);
    ~WorkFolderClaim();
    WorkFolderClaim(const WorkFolderClaim&) = delete;
    WorkFolderClaim& operator=(const WorkFolderClaim&) = delete;

private:
    int m_fd = -1;
};

// Removes everything inside `folder` when no operation claims it, and nothing when
// one does; whether it was cleared (a missing folder counts as cleared). Never throws.
bool clearUnclaimedWorkFolder(const std::filesystem::path& folder);

} // namespace ovl::platform
