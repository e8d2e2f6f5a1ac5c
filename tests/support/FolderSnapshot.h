#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace ovl::test {

// Everything a folder holds, looked at without following links: each entry's path
// below the folder, its kind and mode, and a file's contents or a link's target. Two
// snapshots are equal when nothing was added, removed, changed or given another mode.
class FolderSnapshot {
public:
    explicit FolderSnapshot(const std::filesystem::path& folder);

    bool operator==(const FolderSnapshot&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const FolderSnapshot& snapshot);

private:
    std::map<std::string, std::string> m_entries;
};

// A folder outside every root of Ombrivel that no hostile input may reach: a few
// files and folders with their own modes. `unchanged()` tells whether it still holds
// exactly what it was made with.
class DecoyFolder {
public:
    explicit DecoyFolder(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return m_folder; }
    FolderSnapshot now() const { return FolderSnapshot(m_folder); }
    bool unchanged() const { return now() == m_made; }
    const FolderSnapshot& made() const { return m_made; }

private:
    std::filesystem::path m_folder;
    FolderSnapshot m_made;
};

} // namespace ovl::test
