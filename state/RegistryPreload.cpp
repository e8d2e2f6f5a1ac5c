/*
 * Runs one registry read ahead of the state's load and passes the result on through g_current,
 * which is how the static take functions find the object. The worker fills m_stamp, m_registry and
 * m_locksInPlace without a mutex, so take() must join it before looking at them.
 * takeLocksInPlace() yields entries only after a take() that succeeded, so the order of the two
 * calls matters.
 */
#include "state/RegistryPreload.h"

#include "model/Folders.h"
#include "model/LockFile.h"
#include "platform/FileContents.h"

#include <utility>

namespace ovl {

namespace fs = std::filesystem;

namespace {

RegistryPreload* g_current = nullptr;

} // namespace

RegistryPreload::RegistryPreload() : m_file(registryFile())
{
    g_current = this;
    m_thread = std::thread([this] { read(); });
}

RegistryPreload::~RegistryPreload()
{
    if (m_thread.joinable())
        m_thread.join();
    if (g_current == this)
        g_current = nullptr;
}

std::optional<RegistryPreload::Stamp> RegistryPreload::stampOf(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

void RegistryPreload::read()
{
    // Stamped before the read: a file replaced while it is read then differs at take().
    m_stamp = stampOf(m_file);
    try {
        if (const auto text = platform::readFileContents(m_file))
            m_registry = decodeRegistry(*text);
        if (m_registry)
            noteLocksInPlace(*m_registry);
    } catch (...) {
        // Read again by the state, which keeps an unreadable file aside.
        m_registry.reset();
        // noteLocksInPlace may throw part way through, with entries already noted for a registry
        // that is now dropped.
        m_locksInPlace.clear();
    }
}

void RegistryPreload::noteLocksInPlace(const Registry& registry)
{
    for (const Space& space : registry.spaces) {
        if (!space.lock)
            continue;
        fs::path folder = spaceFolderURL(space);
        if (lockFileHolds(folder, *space.lock))
            m_locksInPlace.insert_or_assign(space.id, LockInPlace{std::move(folder), *space.lock});
    }
}

std::optional<Registry> RegistryPreload::take(const std::filesystem::path& file)
{
    RegistryPreload* preload = g_current;
    if (!preload || preload->m_taken || file != preload->m_file)
        return std::nullopt;
    // Set before the checks below, so a take that fails uses up the preload too.
    preload->m_taken = true;
    if (preload->m_thread.joinable())
        preload->m_thread.join();
    // A missing stamp is refused on its own: stampOf gives nothing when stat fails, and two
    // missing stamps would compare equal.
    if (!preload->m_registry || !preload->m_stamp || stampOf(file) != preload->m_stamp)
        return std::nullopt;
    preload->m_handedOver = true;
    return std::exchange(preload->m_registry, std::nullopt);
}

std::map<Uuid, RegistryPreload::LockInPlace> RegistryPreload::takeLocksInPlace()
{
    RegistryPreload* preload = g_current;
    if (!preload || !preload->m_handedOver)
        return {};
    return std::exchange(preload->m_locksInPlace, {});
}

} // namespace ovl
