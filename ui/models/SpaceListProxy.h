#pragma once

#include "model/lock/Uuid.h"
#include "model/PreferenceValues.h"
#include "model/Space.h"
#include "state/SpaceOrdering.h"
#include "ui/models/SpaceSearch.h"

#include <QSortFilterProxyModel>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class SpaceListModel;

// Which Spaces a list of the main window holds before the search applies.
struct SpaceScope {
    enum class Kind { all, running, app, set };

    Kind kind = Kind::all;
    // An app's Spaces: its bundle identifier, compared exactly.
    std::string bundleID;
    // A Set's members, in the list's order rather than the Set's.
    Uuid setID;

    static SpaceScope all() { return {}; }
    static SpaceScope running() { return {Kind::running, {}, {}}; }
    static SpaceScope app(std::string bundleID) { return {Kind::app, std::move(bundleID), {}}; }
    static SpaceScope set(Uuid setID) { return {Kind::set, {}, setID}; }

    bool operator==(const SpaceScope&) const = default;
};

// One list's view of the Space list: its Spaces in one of the user's orders, those
// of a scope that pass a search. Follows the list as it changes: a Space whose name,
// running state or Sets change moves into, out of or within the view at once.
class SpaceListProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit SpaceListProxy(SpaceListModel& spaces, QObject* parent = nullptr);

    // The list this is a view of.
    SpaceListModel& spaceList() const;

    // The order of the rows; manual until told.
    void setOrder(SpaceSort order);
    SpaceSort order() const { return m_order.sort; }
    void setSearch(const SpaceSearch& search);
    void setScope(const SpaceScope& scope);
    // Only these Spaces, in this order, whatever the order above; none: every Space.
    // A Space of the list that is not named stays out, also when it is added later.
    void setPinned(std::optional<std::vector<Uuid>> ids);

    // The Space at a row of this view; valid until the list changes.
    const Space& space(int row) const;
    // The Spaces of the view in their order.
    std::vector<Space> spaces() const;
    std::vector<Uuid> ids() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct Order {
        SpaceSort sort = SpaceSort::Manual;
        SpaceOrder before{SpaceSort::Manual};
    };

    Order m_order;
    SpaceSearch m_search;
    SpaceScope m_scope;
    // Each pinned Space's position.
    std::optional<std::map<Uuid, std::size_t>> m_pinned;
};

} // namespace ovl
