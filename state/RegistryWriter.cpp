/*
 * Hands registries from callers to one writing thread through a single slot, m_pending, guarded by
 * m_mutex. write() numbers a job and fills the slot; run() empties it, encodes and writes without
 * the lock, then moves m_ended up to the job's number. flush() waits on that number, and m_changed
 * serves both the loop and the flushers, hence notify_all throughout.
 */
#include "state/RegistryWriter.h"

#include "model/Folders.h"
#include "platform/AtomicFile.h"

#include <exception>
#include <set>
#include <system_error>
#include <utility>

namespace ovl {

namespace {

// The writers alive in this process, for flushAll.
std::mutex g_writersMutex;
std::set<RegistryWriter*> g_writers;

} // namespace

void RegistryWriter::writeDurably(const std::filesystem::path& file, const std::string& text)
{
    createPrivateFolder(file.parent_path());
    platform::writeFileAtomicallyWithMode(file, text, 0600);
    platform::syncParentFolder(file);
}

RegistryWriter::RegistryWriter(Sink sink, QObject* parent) : QObject(parent), m_sink(std::move(sink))
{
    try {
        m_thread = std::thread([this] { run(false); });
    } catch (const std::system_error&) {
        // No thread to be had: write() then writes on the caller's thread, as it did
        // before there was a writer, rather than losing saves.
    }
    std::lock_guard lock(g_writersMutex);
    g_writers.insert(this);
}

RegistryWriter::~RegistryWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(g_writersMutex);
    g_writers.erase(this);
}

std::uint64_t RegistryWriter::write(std::filesystem::path file, Registry registry)
{
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        number = ++m_asked;
        m_pending = Job{number, std::move(file), std::move(registry)};
    }
    if (m_thread.joinable())
        m_changed.notify_all();
    else
        run(true);
    return number;
}

void RegistryWriter::flush()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_asked;
    // At least, not equal: if 5 is asked for while 4 is being written and 6 then replaces it,
    // m_ended goes from 4 to 6, and a flush waiting for 5 must still wake.
    m_changed.wait(lock, [&] { return m_ended >= target; });
}

void RegistryWriter::flushAll()
{
    // Held through the flushes: a destructor needs it to erase its writer, so none in the set can
    // go away meanwhile.
    std::lock_guard lock(g_writersMutex);
    for (RegistryWriter* writer : g_writers)
        writer->flush();
}

std::uint64_t RegistryWriter::asked() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}

std::uint64_t RegistryWriter::ended() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

void RegistryWriter::run(bool threadless)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!threadless)
            m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        // Tested instead of m_stopping, so a job still waiting when the destructor stops the loop
        // is written first.
        if (!m_pending)
            return; // stopping, with everything written
        Job job = std::move(*m_pending);
        m_pending.reset();
        lock.unlock();
        try {
            m_sink(job.file, encodeRegistry(job.registry));
        } catch (const std::exception& error) {
            emit writeFailed(QString::fromUtf8(error.what()));
        }
        lock.lock();
        // Reached after a failed write as well; otherwise flush() would wait for ever.
        m_ended = job.number;
        m_changed.notify_all();
        // Released before the signal, since a slot connected directly may call write() or asked(),
        // which lock this mutex again.
        lock.unlock();
        emit writesEnded(job.number);
        lock.lock();
        if (threadless)
            return;
    }
}

} // namespace ovl
