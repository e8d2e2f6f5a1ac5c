#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace ovl::platform {

// SHA-256 hashes of files taken while the files were made (a copy hashes what it
// copies), each kept with what its file looked like then: device, inode, size,
// modification and change times. Sealing takes a kept hash for a file that still
// looks the same instead of reading the file again; a file written since has a new
// change time, or is a new file, and is read. Safe to fill from several threads.
class FileHashes {
public:
    using Hash = std::vector<std::uint8_t>;

    void add(const struct stat& file, Hash hash);
    std::optional<Hash> find(const struct stat& file) const;
    std::size_t size() const;

private:
    struct Kept {
        off_t size;
        timespec modified;
        timespec changed;
        Hash hash;
    };
    struct Identity {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity& id) const { return std::hash<ino_t>()(id.inode) ^ id.device; }
    };

    mutable std::mutex m_mutex;
    std::unordered_map<Identity, Kept, IdentityHash> m_hashes;
};

} // namespace ovl::platform
