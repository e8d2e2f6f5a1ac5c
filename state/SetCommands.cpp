#include "state/AppState.h"

#include "model/Folders.h"
#include "model/lock/UnicodeText.h"
#include "platform/ProcessTable.h"
#include "platform/ProcessWorkspace.h"
#include "services/RunningMonitor.h"
#include "state/SpaceOrdering.h"

#include <QPointer>
#include <QString>

#include <algorithm>
#include <chrono>

namespace ovl {

bool AppState::setSortComparator(const SpaceSet& a, const SpaceSet& b)
{
    return setDisplayedBefore(a, b);
}

std::optional<SpaceSet> AppState::setWithID(const Uuid& id) const
{
    for (const SpaceSet& set : m_sets)
        if (set.id == id)
            return set;
    return std::nullopt;
}

std::optional<SpaceSet> AppState::findSet(const std::string& text) const
{
    return findSetIn(m_sets, text);
}

std::optional<SpaceSet> AppState::findSetIn(const std::vector<SpaceSet>& sets, const std::string& text)
{
    // Letter case is folded the same way for every user, whatever their language.
    const QString lowered = QString::fromStdString(text).toLower();
    for (const SpaceSet& set : sets) {
        if (QString::fromStdString(set.id.toString()).toLower() == lowered ||
            QString::fromStdString(slug(set.name)) == lowered ||
            QString::fromStdString(set.name).toLower() == lowered)
            return set;
    }
    return std::nullopt;
}

std::vector<Space> AppState::spacesInSet(const SpaceSet& set) const
{
    std::vector<Space> members;
    for (const Uuid& id : set.spaceIDs)
        if (auto space = spaceWithID(id))
            members.push_back(std::move(*space));
    return members;
}

std::vector<SpaceSet> AppState::setsContaining(const Uuid& spaceID) const
{
    std::vector<SpaceSet> containing;
    for (const SpaceSet& set : sortSets(m_sets))
        if (std::find(set.spaceIDs.begin(), set.spaceIDs.end(), spaceID) != set.spaceIDs.end())
            containing.push_back(set);
    return containing;
}

std::optional<KeyCombo> AppState::hotKeyOfSet(const SpaceSet& set) const
{
    return set.hotKey;
}

QCoro::Task<> AppState::openSet(Uuid setID)
{
    QPointer<AppState> self(this);
    if (const auto set = setWithID(setID)) {
        // The members as they are now: a change of the Set while one opens does not
        // change what this opening goes on with.
        const std::vector<Space> members = spacesInSet(*set);
        for (const Space& member : members) {
            if (!self)
                break;
            co_await self->openSpace(member.id);
        }
    }
}

void AppState::askToQuit(const Uuid& spaceID)
{
    quit(spaceID, false);
}

void AppState::forceQuit(const Uuid& spaceID)
{
    quit(spaceID, true);
}

void AppState::quit(const Uuid& spaceID, bool force)
{
    if (!spaceWithID(spaceID))
        return;
    // The monitor hears of an ended process a moment later; one that has ended
    // already is not asked to quit, and a copy that is gone is not marked stopping.
    auto apps = m_running->runningApps(spaceID);
    std::erase_if(apps, [](const auto& app) { return !platform::isAlive(app.identity); });
    if (apps.empty())
        return;
    m_running->markStopping(spaceID);
    for (const auto& app : apps) {
        if (force)
            platform::ProcessWorkspace::forceTerminate(app);
        else
            platform::ProcessWorkspace::terminate(app);
    }
}

void AppState::quitSet(const Uuid& setID)
{
    const auto set = setWithID(setID);
    if (!set)
        return;
    // A member that does not run is left alone by askToQuit itself.
    for (const Space& member : spacesInSet(*set))
        askToQuit(member.id);
}

QCoro::Task<> AppState::focusSet(Uuid setID, SetFocus::Source source)
{
    if (const auto set = setWithID(setID)) {
        // Focusing again on the focused Set only opens it: the others were dealt with
        // when the focus began, and a Space started since is left alone.
        if (!m_setFocus || m_setFocus->setID != setID) {
            endFocus();
            const Date now = currentDate();
            const auto plan = set->focusPlan(
                m_spaces,
                [this](std::string_view bundleID) {
                    return m_running->running().count(std::string(bundleID)) != 0;
                },
                now);
            for (const Uuid& id : plan.toMute)
                setMuted(id, distantFuture);
            for (const Uuid& id : plan.toQuit)
                askToQuit(id);
            setSetFocus(SetFocus{setID, source, now, plan.toMute});
        }
        co_await openSet(setID);
    }
}

void AppState::endFocus()
{
    if (!m_setFocus)
        return;
    const SetFocus ended = *m_setFocus;
    setSetFocus(std::nullopt);
    // Only the mutes the focus set and nobody changed since go: a mute the user chose
    // meanwhile is theirs.
    for (const Uuid& id : ended.stillMutedIDs(m_spaces))
        setMuted(id, std::nullopt);
}

QCoro::Task<> AppState::applyFocusFilter(std::optional<Uuid> setID)
{
    if (setID) {
        co_await focusSet(*setID, SetFocus::Source::FocusMode);
    } else if (m_setFocus && m_setFocus->source == SetFocus::Source::FocusMode) {
        endFocus();
    }
}

void AppState::muteSet(const Uuid& setID, std::optional<Date> until)
{
    const auto set = setWithID(setID);
    if (!set)
        return;
    for (const Space& member : spacesInSet(*set))
        setMuted(member.id, until);
}

void AppState::updateSet(const SpaceSet& changed)
{
    const auto stored =
        std::find_if(m_sets.begin(), m_sets.end(), [&](const SpaceSet& set) { return set.id == changed.id; });
    if (stored == m_sets.end())
        return;
    *stored = changed;
    stored->name = unicode::trimWhitespaceAndNewlines(changed.name);
    if (stored->name.empty())
        stored->name = "Set";
    emit setsChanged();
    save();
}

void AppState::addSet(SpaceSet set)
{
    if (setWithID(set.id))
        return;
    const auto highest =
        std::max_element(m_sets.begin(), m_sets.end(),
                         [](const SpaceSet& a, const SpaceSet& b) { return a.sortIndex < b.sortIndex; });
    set.sortIndex = highest == m_sets.end() ? 0 : highest->sortIndex + 1;
    set.name = unicode::trimWhitespaceAndNewlines(set.name);
    if (set.name.empty())
        set.name = "Set";
    m_sets.push_back(std::move(set));
    emit setsChanged();
    save();
}

void AppState::toggleSpaceInSet(const Uuid& spaceID, const Uuid& setID)
{
    auto set = setWithID(setID);
    if (!set)
        return;
    auto& ids = set->spaceIDs;
    if (std::find(ids.begin(), ids.end(), spaceID) != ids.end())
        std::erase(ids, spaceID);
    else
        ids.push_back(spaceID);
    updateSet(*set);
}

void AppState::moveSet(const Uuid& setID, std::int64_t destination)
{
    std::vector<SpaceSet> sorted = sortSets(m_sets);
    if (!moveToPosition(sorted, setID, destination))
        return;
    // The stored order stays; only the numbers change, so that they run 0 to n-1
    // without gaps in the new display order.
    for (std::size_t index = 0; index < sorted.size(); ++index)
        for (SpaceSet& set : m_sets)
            if (set.id == sorted[index].id)
                set.sortIndex = static_cast<std::int64_t>(index);
    emit setsChanged();
    save();
}

void AppState::deleteSet(const Uuid& setID)
{
    if (m_setFocus && m_setFocus->setID == setID)
        endFocus();
    std::erase_if(m_sets, [&](const SpaceSet& set) { return set.id == setID; });
    emit setsChanged();
    save();
}

} // namespace ovl
