#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ovl::platform {

// Who may read a folder that is made or opened.
enum class FolderAccess {
    Standard,  // made with the usual mode; an existing folder keeps its own
    OwnerOnly, // 0700, also when the folder existed already
};

// An open folder, reached from a root one plain name at a time and never through a
// symbolic link below that root. What lies inside a Space (and so may come from a
// backup or be changed by the copy itself) is made and written through these, so a
// link planted there cannot take a new folder, a change of mode or a written file
// anywhere else.
class FolderHandle {
public:
    // Makes `root` with its parents when missing and opens it. The root is the user's
    // own (a support root in a folder that is itself a link is fine), so links on the
    // way to it are followed. Throws FileError.
    static FolderHandle openRoot(const std::filesystem::path& root,
                                 FolderAccess access = FolderAccess::Standard);

    // The folder `name` directly inside this one, made when missing. A name that is
    // not a plain file name, or a link, a file or anything else standing in its place,
    // throws FileError; nothing is made or changed then.
    FolderHandle child(std::string_view name, FolderAccess access = FolderAccess::Standard) const;
    // Each name of `relative` in turn, as `child`; `access` is for the last folder,
    // those on the way get the standard one.
    FolderHandle descend(const std::filesystem::path& relative,
                         FolderAccess access = FolderAccess::Standard) const;

    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    // An existing folder below this one, opened the same way; nothing when it is
    // missing or something other than a real folder stands on the way.
    std::optional<FolderHandle> find(const std::filesystem::path& relative) const;

    // What stands at `name` directly inside, looked at, never followed.
    enum class EntryKind { None, Folder, Link, Other };
    EntryKind kindOf(std::string_view name) const;
    // Whether the folder holds nothing.
    bool isEmpty() const;
    // Removes the file or link `name`, or the folder `name` when it is empty; false
    // when that failed.
    bool removeEntry(std::string_view name) const;
    // Makes a symbolic link `name` to `target`; false when that failed.
    bool makeLink(std::string_view name, const std::filesystem::path& target) const;

    int fd() const { return m_fd; }
    // Where the folder was when it was opened; for messages.
    const std::filesystem::path& path() const { return m_path; }

private:
    FolderHandle(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    std::filesystem::path m_path;
};

} // namespace ovl::platform
