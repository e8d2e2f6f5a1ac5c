#pragma once

#include "state/Registry.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ovl {

// Writes the registry file on a thread of its own, so that waiting for the disk never
// holds the interface: a flush to a busy disk can take a fifth of a second, and a
// registry of a thousand Spaces takes a while to encode.
//
// Writes go out one at a time, in the order they were asked for. A write that a newer
// one overtakes before it began is dropped: the newer holds all of it, so the file
// always ends as the last write asked for.
class RegistryWriter : public QObject {
    Q_OBJECT

public:
    // Puts `text` at `file` for good: the default writes a private file atomically and
    // makes the rename itself durable. Throws on failure. Runs on the writer's thread.
    using Sink = std::function<void(const std::filesystem::path& file, const std::string& text)>;
    static void writeDurably(const std::filesystem::path& file, const std::string& text);

    explicit RegistryWriter(Sink sink = writeDurably, QObject* parent = nullptr);
    // Finishes what was asked for, so that quitting loses no save.
    ~RegistryWriter() override;
    RegistryWriter(const RegistryWriter&) = delete;
    RegistryWriter& operator=(const RegistryWriter&) = delete;

    // Asks for `registry` to be written to `file`; returns at once with the write's
    // number (numbers grow by one with each write asked for).
    std::uint64_t write(std::filesystem::path file, Registry registry);
    // Waits until every write asked for so far has ended, written or failed. Any thread.
    void flush();
    // The same for every writer of this process: what reads the file here next sees
    // every write asked for before.
    static void flushAll();
    // The number of the last write asked for, and of the last one ended.
    std::uint64_t asked() const;
    std::uint64_t ended() const;

signals:
    // From the writer's thread, once the writes up to `number` have ended (with the
    // ones a newer write overtook); connect with a queued or automatic connection.
    void writesEnded(std::uint64_t number);
    // From the writer's thread, when a write failed; the file keeps what it held.
    void writeFailed(const QString& message);

private:
    struct Job {
        std::uint64_t number = 0;
        std::filesystem::path file;
        Registry registry;
    };

    // The writer's loop; `threadless`, one pass on the caller's thread.
    void run(bool threadless);

    Sink m_sink;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_pending;
    std::uint64_t m_asked = 0;
    std::uint64_t m_ended = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ovl
