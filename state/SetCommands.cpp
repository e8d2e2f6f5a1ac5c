#include "state/SetCommands.h"

#include "state/AppState.h"

#include "model/lock/UnicodeText.h"
#include "services/RunningMonitor.h"
#include "state/SpaceOrdering.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace ovl {

SetCommands::SetCommands(AppState& state) : m_state(state) {}

QCoro::Task<> SetCommands::openSet(Uuid setID)
{
    QPointer<AppState> self(&m_state);
    if (const auto set = m_state.setWithID(setID)) {
        // The members as they are now: a change of the Set while one opens does not
        // change what this opening goes on with.
        const std::vector<Space> members = m_state.spacesInSet(*set);
        for (const Space& member : members) {
            if (!self)
                break;
            co_await self->openSpace(member.id);
        }
    }
}

void SetCommands::quitSet(const Uuid& setID)
{
    const auto set = m_state.setWithID(setID);
    if (!set)
        return;
    // A member that does not run is left alone by askToQuit itself.
    for (const Space& member : m_state.spacesInSet(*set))
        m_state.askToQuit(member.id);
}

QCoro::Task<> SetCommands::focusSet(Uuid setID, SetFocus::Source source)
{
    if (const auto set = m_state.setWithID(setID)) {
        // Focusing again on the focused Set only opens it: the others were dealt with
        // when the focus began, and a Space started since is left alone.
        if (!m_state.setFocus() || m_state.setFocus()->setID != setID) {
            endFocus();
            const Date now = currentDate();
            const auto plan = set->focusPlan(
                m_state.spaces(),
                [this](std::string_view bundleID) {
                    return m_state.running().running().count(std::string(bundleID)) != 0;
                },
                now);
            for (const Uuid& id : plan.toMute)
                m_state.setMuted(id, kDistantFuture);
            for (const Uuid& id : plan.toQuit)
                m_state.askToQuit(id);
            m_state.setSetFocus(SetFocus{setID, source, now, plan.toMute});
        }
        co_await openSet(setID);
    }
}

void SetCommands::endFocus()
{
    if (!m_state.setFocus())
        return;
    const SetFocus ended = *m_state.setFocus();
    m_state.setSetFocus(std::nullopt);
    // Only the mutes the focus set and nobody changed since go: a mute the user chose
    // meanwhile is theirs.
    for (const Uuid& id : ended.stillMutedIDs(m_state.spaces()))
        m_state.setMuted(id, std::nullopt);
}

QCoro::Task<> SetCommands::applyFocusFilter(std::optional<Uuid> setID)
{
    if (setID) {
        co_await focusSet(*setID, SetFocus::Source::FocusMode);
    } else if (m_state.setFocus() && m_state.setFocus()->source == SetFocus::Source::FocusMode) {
        endFocus();
    }
}

void SetCommands::muteSet(const Uuid& setID, std::optional<Date> until)
{
    const auto set = m_state.setWithID(setID);
    if (!set)
        return;
    for (const Space& member : m_state.spacesInSet(*set))
        m_state.setMuted(member.id, until);
}

void SetCommands::updateSet(const SpaceSet& changed)
{
    const auto stored = std::find_if(m_state.m_sets.begin(), m_state.m_sets.end(),
                                     [&](const SpaceSet& set) { return set.id == changed.id; });
    if (stored == m_state.m_sets.end())
        return;
    *stored = changed;
    stored->name = unicode::trimWhitespaceAndNewlines(changed.name);
    if (stored->name.empty())
        stored->name = "Set";
    emit m_state.setsChanged();
    m_state.save();
}

void SetCommands::addSet(SpaceSet set)
{
    if (m_state.setWithID(set.id))
        return;
    const auto highest =
        std::max_element(m_state.m_sets.begin(), m_state.m_sets.end(),
                         [](const SpaceSet& a, const SpaceSet& b) { return a.sortIndex < b.sortIndex; });
    set.sortIndex = highest == m_state.m_sets.end() ? 0 : highest->sortIndex + 1;
    set.name = unicode::trimWhitespaceAndNewlines(set.name);
    if (set.name.empty())
        set.name = "Set";
    m_state.m_sets.push_back(std::move(set));
    emit m_state.setsChanged();
    m_state.save();
}

void SetCommands::toggleSpaceInSet(const Uuid& spaceID, const Uuid& setID)
{
    auto set = m_state.setWithID(setID);
    if (!set)
        return;
    auto& ids = set->spaceIDs;
    if (std::find(ids.begin(), ids.end(), spaceID) != ids.end())
        std::erase(ids, spaceID);
    else
        ids.push_back(spaceID);
    updateSet(*set);
}

void SetCommands::moveSet(const Uuid& setID, std::int64_t destination)
{
    std::vector<SpaceSet> sorted = sortSets(m_state.m_sets);
    if (!moveToPosition(sorted, setID, destination))
        return;
    // The stored order stays; only the numbers change, so that they run 0 to n-1
    // without gaps in the new display order.
    for (std::size_t index = 0; index < sorted.size(); ++index)
        for (SpaceSet& set : m_state.m_sets)
            if (set.id == sorted[index].id)
                set.sortIndex = static_cast<std::int64_t>(index);
    emit m_state.setsChanged();
    m_state.save();
}

void SetCommands::deleteSet(const Uuid& setID)
{
    if (m_state.setFocus() && m_state.setFocus()->setID == setID)
        endFocus();
    std::erase_if(m_state.m_sets, [&](const SpaceSet& set) { return set.id == setID; });
    emit m_state.setsChanged();
    m_state.save();
}

} // namespace ovl
