#include "state/AppState.h"

#include "builder/AppInfo.h"
#include "builder/AppInspector.h"
#include "builder/SpaceBuilder.h"
#include "services/RunningMonitor.h"
#include "state/SpaceOrdering.h"

#include <QPointer>

namespace ovl {

void AppState::updateSpace(const Space& edited, bool rebuild)
{
    if (!rebuild) {
        replaceSpace(edited);
        save();
        return;
    }
    Space space = edited;
    space.needsRebuild = true;
    replaceSpace(space);
    save();
    // A Space never built and with no build under way is built when first opened.
    if ((space.build || m_buildStates.count(space.id)) && !m_running->isRunning(space.id))
        scheduleRebuild(space.id);
}

void AppState::addSpace(const Space& space)
{
    if (findSpace(space.id))
        return;
    m_spaces.push_back(space);
    emit spaceChanged(space.id);
    emit spacesChanged();
    save();
}

void AppState::setSpaceOpensAtLogin(const Uuid& id, bool on)
{
    if (updateSpace(id, [on](Space& stored) { stored.launchAtLogin = on; }))
        save();
}

void AppState::setSpaceHotKey(const Uuid& id, std::optional<KeyCombo> combo)
{
    if (updateSpace(id, [&combo](Space& stored) { stored.hotKey = std::move(combo); }))
        save();
}

void AppState::numberHotKeysInOrder()
{
    const std::vector<Space> ordered = sortSpaces(m_spaces, SpaceSort::Manual);
    for (std::size_t position = 0; position < ordered.size(); ++position)
        updateSpace(ordered[position].id,
                    [position](Space& stored) { stored.hotKey = numberedHotKey(position); });
    save();
}

void AppState::scheduleRebuild(const Uuid& id)
{
    // One timer per Space, started afresh by every edit: a burst of edits costs one
    // build, a pause after the last of them. The timer belongs to the state, so it
    // never fires for a state that is gone.
    auto& timer = m_rebuildTasks[id];
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer.get(), &QTimer::timeout, this, [this, id] {
        // Deleting the timer that is calling us has to wait for the event loop.
        m_rebuildTasks.extract(id).mapped().release()->deleteLater();
        rebuild(id);
    });
    timer->start(kRebuildPause);
}

QCoro::Task<> AppState::changeSource(Uuid id, std::filesystem::path appBundle)
{
    auto space = spaceWithID(id);
    if (!space)
        co_return;
    AppInfo app;
    try {
        app = AppInspector::inspect(appBundle);
    } catch (const AppInspector::InspectError&) {
        co_return;
    }
    if (app.bundleID != space->source.bundleID) {
        showAlert("That\u2019s a different app", "Choose " + space->source.name + " for this Space.");
        co_return;
    }
    space->source = SourceApp{app.bundleID, app.name, app.url.string(), app.displayVersion()};
    replaceSpace(*space);
    m_missingSources.erase(id);
    emit missingSourcesChanged();
    save();
    try {
        co_await buildSpace(id);
    } catch (const std::exception&) {
        // The failure stays in buildStates.
    }
}

QCoro::Task<> AppState::updateNow(Uuid id)
{
    QPointer<AppState> self(this);
    const auto space = spaceWithID(id);
    if (!space)
        co_return;
    co_await quitSpace(id, kQuitTimeout);
    if (!self)
        co_return;
    try {
        co_await buildSpace(id);
    } catch (const BuildError& error) {
        if (self)
            showAlert("Couldn\u2019t update " + space->displayName(), error.message(), error.log());
        co_return;
    } catch (const std::exception& error) {
        if (self)
            showAlert("Couldn\u2019t update " + space->displayName(), error.what());
        co_return;
    }
    if (self)
        co_await openSpace(id);
}

} // namespace ovl
