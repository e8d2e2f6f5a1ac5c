/*
 * Shows a SpaceListModel filtered and sorted for one view. A row has to pass the pinned ids, the
 * scope and the search; pinned ids also replace the chosen order. Each setter does nothing when
 * the value is unchanged, so views are not rebuilt needlessly, and otherwise has Qt filter again,
 * or filter and sort again where the order is affected.
 */
#include "ui/models/SpaceListProxy.h"

#include "ui/models/SpaceListModel.h"

namespace ovl {

SpaceListProxy::SpaceListProxy(SpaceListModel& spaces, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(&spaces);
    setDynamicSortFilter(true);
    // Without this call the proxy would keep the source's order and not use lessThan.
    sort(0);
}

SpaceListModel& SpaceListProxy::spaceList() const
{
    // The cast relies on the source model staying the one set in the constructor.
    return *static_cast<SpaceListModel*>(sourceModel());
}

void SpaceListProxy::setOrder(SpaceSort order)
{
    if (order == m_order.sort)
        return;
    m_order.sort = order;
    m_order.before = SpaceOrder(order);
    invalidate();
}

void SpaceListProxy::setSearch(const SpaceSearch& search)
{
    if (search == m_search)
        return;
    m_search = search;
    invalidateFilter();
}

void SpaceListProxy::setScope(const SpaceScope& scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    invalidateFilter();
}

void SpaceListProxy::setPinned(std::optional<std::vector<Uuid>> ids)
{
    std::optional<std::map<Uuid, std::size_t>> pinned;
    if (ids) {
        pinned.emplace();
        // An id given twice keeps its first place: A, B, A, C gives A 0, B 1, C 2. An empty list
        // hides every row, while no list lifts the pinning.
        for (const Uuid& id : *ids)
            pinned->try_emplace(id, pinned->size());
    }
    if (pinned == m_pinned)
        return;
    m_pinned = std::move(pinned);
    invalidate();
}

// `row` must be a row shown now, since the pointer is not checked. The reference leads into the
// source list and lasts only until that list changes.
const Space& SpaceListProxy::space(int row) const
{
    return *SpaceListModel::spaceAt(index(row, 0));
}

std::vector<Space> SpaceListProxy::spaces() const
{
    std::vector<Space> shown;
    for (int row = 0; row < rowCount(); ++row)
        shown.push_back(space(row));
    return shown;
}

std::vector<Uuid> SpaceListProxy::ids() const
{
    std::vector<Uuid> shown;
    for (int row = 0; row < rowCount(); ++row)
        shown.push_back(space(row).id);
    return shown;
}

bool SpaceListProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const Space* space = SpaceListModel::spaceAt(index);
    if (!space)
        return false;
    if (m_pinned && !m_pinned->contains(space->id))
        return false;
    switch (m_scope.kind) {
    case SpaceScope::Kind::all:
        break;
    case SpaceScope::Kind::running:
        if (!SpaceListModel::statusAt(index)->running)
            return false;
        break;
    case SpaceScope::Kind::app:
        if (space->source.bundleID != m_scope.bundleID)
            return false;
        break;
    case SpaceScope::Kind::set: {
        const QStringList sets = index.data(SpaceListModel::SetIDsRole).toStringList();
        if (!sets.contains(QString::fromStdString(m_scope.setID.toString())))
            return false;
        break;
    }
    }
    return m_search.matches(*space);
}

bool SpaceListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const Space& a = *SpaceListModel::spaceAt(left);
    const Space& b = *SpaceListModel::spaceAt(right);
    // at() throws for an id that is not pinned, so this relies on the filter having let only
    // pinned ones through.
    if (m_pinned)
        return m_pinned->at(a.id) < m_pinned->at(b.id);
    if (m_order.before(a, b))
        return true;
    // Asked the other way round to tell "after" from "equal", which only the stored order can
    // settle.
    if (m_order.before(b, a))
        return false;
    // Equal in the order: as stored, so every order is stable.
    return left.row() < right.row();
}

} // namespace ovl
