#pragma once

#include "state/Registry.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace ovl {

// Reading and decoding a registry of many Spaces takes long enough to hold the first
// window back. The program makes one of these before the window system starts: it
// reads the registry file on a thread of its own, and the state takes what it read
// when it loads (see take). One per process, made and ended on the main thread; the
// end waits for the read.
class RegistryPreload {
public:
    RegistryPreload();
    ~RegistryPreload();
    RegistryPreload(const RegistryPreload&) = delete;
    RegistryPreload& operator=(const RegistryPreload&) = delete;

    // Waits for the read and hands its registry over, once. None when no read of
    // `file` was started, it failed (the file is missing or unreadable), or the file
    // is no longer the one read: the caller then reads the file itself, as it would
    // without a preload. Main thread only.
    static std::optional<Registry> take(const std::filesystem::path& file);

private:
    // What tells a file read earlier from one written in its place since.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedSeconds = 0;
        long modifiedNanoseconds = 0;

        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::filesystem::path& file);
    void read();

    const std::filesystem::path m_file;
    std::optional<Stamp> m_stamp;
    std::optional<Registry> m_registry;
    bool m_taken = false;
    std::thread m_thread;
};

} // namespace ovl
