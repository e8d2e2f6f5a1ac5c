#include "state/SpaceCommands.h"

#include "state/AppState.h"

#include "services/RunningMonitor.h"
#include "state/BuildCommands.h"
#include "state/SpaceOrdering.h"

#include <algorithm>

namespace ovl {

SpaceCommands::SpaceCommands(AppState& state) : m_state(state) {}

void SpaceCommands::updateSpace(const Space& edited, bool rebuild)
{
    if (!rebuild) {
        m_state.replaceSpace(edited);
        m_state.save();
        return;
    }
    Space space = edited;
    space.needsRebuild = true;
    m_state.replaceSpace(space);
    m_state.save();
    // A Space never built and with no build under way is built when first opened.
    if ((space.build || m_state.buildCommands().buildStates().count(space.id)) &&
        !m_state.running().isRunning(space.id))
        m_state.buildCommands().scheduleRebuild(space.id);
}

void SpaceCommands::addSpace(const Space& space)
{
    if (m_state.findSpace(space.id))
        return;
    m_state.m_spaces.push_back(space);
    emit m_state.spaceChanged(space.id);
    emit m_state.spacesChanged();
    m_state.save();
}

void SpaceCommands::setSpaceOpensAtLogin(const Uuid& id, bool on)
{
    if (m_state.updateSpace(id, [on](Space& stored) { stored.launchAtLogin = on; }))
        m_state.save();
}

void SpaceCommands::setSpaceHotKey(const Uuid& id, std::optional<KeyCombo> combo)
{
    if (m_state.updateSpace(id, [&combo](Space& stored) { stored.hotKey = std::move(combo); }))
        m_state.save();
}

void SpaceCommands::numberHotKeysInOrder()
{
    const std::vector<Space> ordered = sortSpaces(m_state.spaces(), SpaceSort::Manual);
    for (std::size_t position = 0; position < ordered.size(); ++position)
        m_state.updateSpace(ordered[position].id, [position](Space& stored) {
            stored.hotKey = AppState::numberedHotKey(position);
        });
    m_state.save();
}

void SpaceCommands::markOpened(const Uuid& id)
{
    if (m_state.updateSpace(id, [](Space& space) { space.lastOpenedAt = currentDate(); }))
        m_state.save();
}

void SpaceCommands::moveSpaces(const Uuid& id, std::int64_t target)
{
    std::vector<Space> ordered = m_state.spaces();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Space& a, const Space& b) { return a.sortIndex < b.sortIndex; });
    if (!moveToPosition(ordered, id, target))
        return;
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        ordered[index].sortIndex = static_cast<std::int64_t>(index);
        m_state.replaceSpace(ordered[index]);
    }
    m_state.save();
}

} // namespace ovl
