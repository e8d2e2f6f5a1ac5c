/*
 * Keeps the switcher's state and derives the matches from it: the offered ids are pinned in
 * m_matches and the query becomes its search. The selection is only an index into those matches,
 * so it is wrapped when moved and clamped when read.
 */
#include "ui/switcher/SpaceSwitcherModel.h"

#include "ui/models/SpaceListModel.h"

#include <algorithm>

namespace ovl {

SpaceSwitcherModel::SpaceSwitcherModel(SpaceListModel& spaces, QObject* parent)
    : QObject(parent), m_matches(spaces)
{
    m_matches.setPinned(m_offered);
}

void SpaceSwitcherModel::setOffered(std::vector<Uuid> offered)
{
    if (offered == m_offered)
        return;
    m_offered = std::move(offered);
    m_matches.setPinned(m_offered);
    emit offeredChanged();
}

void SpaceSwitcherModel::setSelected(int selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}

void SpaceSwitcherModel::setQuery(const QString& query)
{
    if (query != m_query) {
        m_query = query;
        m_matches.setSearch(SpaceSearch(query, SpaceSearch::Rule::labelOrSlug));
        emit queryChanged();
    }
    // Outside the check above, so that assigning the same text still returns to the first match.
    setSelected(0);
}

void SpaceSwitcherModel::setQuitInstead(bool quitInstead)
{
    if (quitInstead == m_quitInstead)
        return;
    m_quitInstead = quitInstead;
    emit quitInsteadChanged();
}

void SpaceSwitcherModel::reset(std::vector<Uuid> offered)
{
    setOffered(std::move(offered));
    setQuery(QString());
    setSelected(0);
    setQuitInstead(false);
}

void SpaceSwitcherModel::moveSelection(int offset)
{
    const int count = matchCount();
    if (count == 0)
        return;
    // The second addition lifts a negative remainder: from 0 by -1 among 5, (-1 + 5) % 5 gives 4.
    // The wider type keeps the sum from overflowing.
    const long long moved = ((static_cast<long long>(m_selected) + offset) % count + count) % count;
    setSelected(static_cast<int>(moved));
}

std::optional<Space> SpaceSwitcherModel::selectedSpace() const
{
    const int count = matchCount();
    if (count == 0)
        return std::nullopt;
    // The matches can shrink under a stored index: with 4 stored and two matches left, this reads
    // match 1.
    return m_matches.space(std::clamp(m_selected, 0, count - 1));
}

} // namespace ovl
