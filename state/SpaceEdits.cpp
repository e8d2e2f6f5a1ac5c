/*
 * Stores edits to Spaces in the state's list and saves once per edit. Whole records go in through
 * replaceSpace, while single fields go through the updateSpace overload that takes a function,
 * which leaves the stored record's other fields alone. A rebuild is scheduled only after the
 * flagged record has been stored and saved.
 */
#include "state/AppState.h"

#include "services/RunningMonitor.h"
#include "state/BuildCommands.h"
#include "state/SpaceOrdering.h"

namespace ovl {

void AppState::updateSpace(const Space& edited, bool rebuild)
{
    if (!rebuild) {
        replaceSpace(edited);
        save();
        return;
    }
    Space space = edited;
    // Stored even when nothing is scheduled below, so a running copy's Space keeps the mark.
    space.needsRebuild = true;
    replaceSpace(space);
    save();
    // A Space never built and with no build under way is built when first opened.
    if ((space.build || m_buildCommands->buildStates().count(space.id)) && !m_running->isRunning(space.id))
        m_buildCommands->scheduleRebuild(space.id);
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
    // A sorted copy, so the updates in the loop cannot disturb the walk.
    const std::vector<Space> ordered = sortSpaces(m_spaces, SpaceSort::Manual);
    for (std::size_t position = 0; position < ordered.size(); ++position)
        updateSpace(ordered[position].id,
                    [position](Space& stored) { stored.hotKey = numberedHotKey(position); });
    save();
}

} // namespace ovl
