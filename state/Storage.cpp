#include "state/AppState.h"

#include "state/Background.h"

#include <QPointer>

namespace ovl {

using namespace std::chrono_literals;

void AppState::refreshStorage(const Uuid& id)
{
    const std::optional<Space> space = spaceWithID(id);
    if (!space)
        return;
    // Not awaited by anyone: the result lands whenever the walk ends, and the last
    // measurement of a Space to end wins.
    [](QPointer<AppState> self, Space measured) -> QCoro::Task<> {
        auto work = inBackground([measured] { return StorageReport::measure(measured); });
        const StorageReport report = co_await std::move(work);
        if (!self)
            co_return;
        const auto stored = self->m_storage.find(measured.id);
        if (stored != self->m_storage.end() && stored->second == report)
            co_return;
        self->m_storage[measured.id] = report;
        emit self->storageChanged();
    }(QPointer<AppState>(this), *space);
}

void AppState::refreshAllStorage()
{
    for (const Space& space : m_spaces)
        refreshStorage(space.id);
}

std::int64_t AppState::totalStorage() const
{
    std::int64_t total = 0;
    for (const auto& [id, report] : m_storage) {
        for (const auto& [kind, bytes] : report.sizes)
            total += bytes;
        total += report.commandLine;
    }
    return total;
}

QCoro::Task<> AppState::clearCache(Uuid id)
{
    const std::optional<Space> space = spaceWithID(id);
    if (!space)
        co_return;
    co_await quitSpace(id, 6s);
    auto work = inBackground([space = *space] { StorageReport::clearCache(space); });
    co_await std::move(work);
    refreshStorage(id);
}

} // namespace ovl
