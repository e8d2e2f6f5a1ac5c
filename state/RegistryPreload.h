#pragma once

#include "state/Registry.h"

#include <cstdint>
#include <filesystem>
#include <map>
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

    // A locked Space's lock file as the read found it in place: its folder and the lock
    // it holds, as the registry read had them.
    struct LockInPlace {
        std::filesystem::path folder;
        SpaceLock lock;
    };

    // Once take() handed the registry over: the locked Spaces whose lock files already
    // held what the registry says when it was read, checked on the same thread, so
    // the start need not read them again before its window. Once; empty otherwise.
    // Main thread only.
    static std::map<Uuid, LockInPlace> takeLocksInPlace();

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
    void noteLocksInPlace(const Registry& registry);

    const std::filesystem::path m_file;
    std::optional<Stamp> m_stamp;
    std::optional<Registry> m_registry;
    std::map<Uuid, LockInPlace> m_locksInPlace;
    bool m_taken = false;
    bool m_handedOver = false;
    std::thread m_thread;
};

} // namespace ovl
