/*
 * Remembers file hashes by device and inode, and gives one back only while the file's size and
 * times match those stored with it. One mutex guards the map in each method.
 */
#include "platform/FileHashes.h"

namespace ovl::platform {

namespace {

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

void FileHashes::add(const struct stat& file, Hash hash)
{
    const std::lock_guard lock(m_mutex);
    m_hashes[{file.st_dev, file.st_ino}] = Kept{file.st_size, file.st_mtim, file.st_ctim, std::move(hash)};
}

std::optional<FileHashes::Hash> FileHashes::find(const struct stat& file) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_hashes.find({file.st_dev, file.st_ino});
    if (found == m_hashes.end())
        return std::nullopt;
    const Kept& kept = found->second;
    // The change time counts too, because a program can set the modification time back after
    // writing.
    if (kept.size != file.st_size || !sameTime(kept.modified, file.st_mtim) ||
        !sameTime(kept.changed, file.st_ctim))
        return std::nullopt;
    return kept.hash;
}

std::size_t FileHashes::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_hashes.size();
}

} // namespace ovl::platform
