#include "state/AppState.h"

#include "state/Background.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentMap>

namespace ovl {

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
        if (self && self->keepStorageReport(measured.id, report))
            emit self->storageChanged();
    }(QPointer<AppState>(this), *space);
}

void AppState::refreshAllStorage()
{
    if (m_spaces.empty())
        return;
    // Each Space is walked in the pool on its own, but the reports are taken in and
    // announced together: every view answers an announcement by looking at every
    // Space again, which one announcement per Space makes a million looks for a
    // thousand Spaces.
    [](QPointer<AppState> self, std::vector<Space> spaces) -> QCoro::Task<> {
        using Measured = std::pair<Uuid, std::optional<StorageReport>>;
        const QFuture<Measured> walks = QtConcurrent::mapped(std::move(spaces), [](const Space& space) {
            try {
                return Measured{space.id, StorageReport::measure(space)};
            } catch (const std::exception&) {
                return Measured{space.id, std::nullopt}; // the last report stands
            }
        });
        auto finished = qCoro(walks).waitForFinished();
        co_await std::move(finished);
        if (!self)
            co_return;
        bool changed = false;
        for (const auto& [id, report] : walks.results())
            changed = (report && self->keepStorageReport(id, *report)) || changed;
        if (changed)
            emit self->storageChanged();
    }(QPointer<AppState>(this), m_spaces);
}

bool AppState::keepStorageReport(const Uuid& id, const StorageReport& report)
{
    const auto [stored, added] = m_storage.try_emplace(id, report);
    if (added)
        return true;
    if (stored->second == report)
        return false;
    stored->second = report;
    return true;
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
    co_await quitSpace(id, kQuitTimeout);
    auto work = inBackground([space = *space] { StorageReport::clearCache(space); });
    co_await std::move(work);
    refreshStorage(id);
}

} // namespace ovl
