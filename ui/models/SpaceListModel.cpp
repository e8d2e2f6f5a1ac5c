/*
 * Keeps a snapshot of the state's Spaces, each with its status and Set ids, and answers views from
 * those kept rows. Signals from the state, the preferences and the running monitor, and a timer
 * for the next mute to end, all lead to one pass that builds fresh rows and compares them with the
 * kept ones. What differs is written into the snapshot in step with Qt's model signals, so proxies
 * hear of a change as it is made. Each pass ends by setting the timer again from the updated rows.
 */
#include "ui/models/SpaceListModel.h"

#include "builder/IconComposer.h"
#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/HexColor.h"

#include <QAbstractProxyModel>
#include <QDateTime>

#include <algorithm>
#include <limits>
#include <set>

namespace ovl {

namespace {

constexpr double kIconPoints = 64;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QStringList texts(const std::vector<std::string>& values)
{
    QStringList list;
    for (const std::string& value : values)
        list << text(value);
    return list;
}

// Cuts off anything finer than a millisecond and gives the time in UTC, so a view has to convert
// it before showing local time.
QDateTime dateTimeOf(Date date)
{
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(since.count(), Qt::UTC);
}

} // namespace

SpaceListModel::SpaceListModel(AppState& state, QObject* parent) : QAbstractListModel(parent), m_state(state)
{
    m_muteEnd.setSingleShot(true);
    // A coarse timer may be off by 5%, which is 3 minutes for a mute with an hour to go.
    m_muteEnd.setTimerType(Qt::PreciseTimer);
    connect(&m_muteEnd, &QTimer::timeout, this, &SpaceListModel::sync);

    const Date now = currentDate();
    const SetMembership sets = setMembership();
    // The rows are filled without insert signals because no view can be attached during
    // construction. One `now` and one membership map serve them all, so the rows agree with each
    // other.
    m_rows.reserve(m_state.spaces().size());
    for (const Space& space : m_state.spaces())
        m_rows.push_back(rowFor(space, now, sets));
    // No sync has run yet, so a mute already in force needs its timer set here.
    watchNextMuteEnd(now);

    // Every signal of what a row shows (whether a copy is outdated follows its original
    // app's stamp and presence); each is answered by looking at every row and
    // announcing the ones that differ.
    follow(this, &SpaceListModel::sync)
        .on(m_state, &AppState::spacesChanged, &AppState::setsChanged, &AppState::buildStatesChanged,
            &AppState::lockedSpacesChanged, &AppState::copyProblemsChanged, &AppState::sourceStampsChanged,
            &AppState::missingSourcesChanged, &AppState::storageChanged)
        .on(m_state.prefs(), &Preferences::spaceShortcutsEnabledChanged)
        .on(m_state.running(), &RunningMonitor::runningChanged, &RunningMonitor::memoryChanged,
            &RunningMonitor::launchingChanged, &RunningMonitor::stoppingChanged);
}

SpaceListModel::~SpaceListModel() = default;

SpaceListModel& SpaceListModel::shared()
{
    return of(AppState::shared());
}

// The list is made a direct child of the state. That is how the next call finds it again, and why
// it is destroyed together with the state.
SpaceListModel& SpaceListModel::of(AppState& state)
{
    if (auto* list = state.findChild<SpaceListModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *list;
    return *new SpaceListModel(state, &state);
}

int SpaceListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children. Giving the full count for a valid parent would make a tree view nest
    // the list inside itself.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SpaceListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    const Space& space = row.space;
    const SpaceStatus& status = row.status;
    switch (role) {
    case IdRole:
        return text(space.id.toString());
    case NameRole:
        return text(space.name);
    case AppNameRole:
        return text(space.source.name);
    case AppBundleIDRole:
        return text(space.source.bundleID);
    case Qt::DisplayRole:
    case LabelRole:
        return text(space.displayName());
    case SlugRole:
        return text(space.cliSlug);
    case ColorHexRole:
        return text(space.colorHex);
    case ColorRole:
        return colorFromHex(text(space.colorHex));
    case BadgeRole:
        // A Space without a badge gives an empty string, not an invalid value.
        return IconComposer::style(space).badgeText.value_or(QString());
    case Qt::DecorationRole:
    case IconRole:
        return IconComposer::preview(space.source.path, IconComposer::style(space), kIconPoints);
    case RunningRole:
        return status.running;
    case LaunchingRole:
        return status.launching;
    case StoppingRole:
        return status.stopping;
    case BusyRole:
        return status.busy;
    case MutedRole:
        return status.muted;
    case MutedUntilRole:
        // Read from the record alone, whereas MutedRole comes from the status worked out at the
        // last pass.
        return space.mutedUntil ? QVariant(dateTimeOf(*space.mutedUntil)) : QVariant();
    case LockedRole:
        return status.locked;
    case StatusRole:
        return QVariant::fromValue(status);
    case StatusTextRole:
        return text(status.rowText());
    case HotKeyRole:
        return status.hotKey ? text(status.hotKey->text()) : QString();
    case KeycapsRole:
        return texts(status.keycaps());
    case SetIDsRole: {
        QStringList ids;
        for (const Uuid& id : row.setIDs)
            ids << text(id.toString());
        return ids;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SpaceListModel::roleNames() const
{
    // Starting from the base names keeps the standard roles, such as display and decoration,
    // reachable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({
        {IdRole, "id"},
        {NameRole, "name"},
        {AppNameRole, "appName"},
        {AppBundleIDRole, "appBundleID"},
        {LabelRole, "label"},
        {SlugRole, "slug"},
        {ColorHexRole, "colorHex"},
        {ColorRole, "color"},
        {BadgeRole, "badge"},
        {IconRole, "icon"},
        {RunningRole, "running"},
        {LaunchingRole, "launching"},
        {StoppingRole, "stopping"},
        {BusyRole, "busy"},
        {MutedRole, "muted"},
        {MutedUntilRole, "mutedUntil"},
        {LockedRole, "locked"},
        {StatusRole, "status"},
        {StatusTextRole, "statusText"},
        {HotKeyRole, "hotKey"},
        {KeycapsRole, "keycaps"},
        {SetIDsRole, "setIDs"},
    });
    return names;
}

QModelIndex SpaceListModel::indexOf(const Uuid& id) const
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& row) { return row.space.id == id; });
    if (found == m_rows.end())
        return {};
    return index(static_cast<int>(found - m_rows.begin()));
}

// Unwraps one proxy per turn, so an index from a proxy over a proxy is mapped twice before it
// reaches this list. An invalid index has no model, which ends the loop at once and gives null.
// The result points into m_rows, so inserting, erasing or moving rows can leave it dangling.
const SpaceListModel::Row* SpaceListModel::rowAt(const QModelIndex& index)
{
    QModelIndex source = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    const auto* list = qobject_cast<const SpaceListModel*>(source.model());
    if (!list || !source.isValid() || source.row() >= list->rowCount())
        return nullptr;
    return &list->m_rows[static_cast<std::size_t>(source.row())];
}

const Space* SpaceListModel::spaceAt(const QModelIndex& index)
{
    const Row* row = rowAt(index);
    return row ? &row->space : nullptr;
}

const SpaceStatus* SpaceListModel::statusAt(const QModelIndex& index)
{
    const Row* row = rowAt(index);
    return row ? &row->status : nullptr;
}

std::chrono::milliseconds SpaceListModel::delayUntil(Date end, Date now)
{
    using std::chrono::milliseconds;
    // An end already reached gives 0, so the timer fires as soon as the event loop runs again.
    if (end <= now)
        return milliseconds(0);
    // A timer counts in an int of milliseconds; a mute "until further notice" lies
    // centuries ahead.
    constexpr milliseconds longest(std::numeric_limits<int>::max());
    // Rounded up so that the timer does not fire before the end: 1.2 ms left becomes 2 ms. Rounded
    // down, the pass could still find the mute in force. The cap is about 24.8 days, after which
    // the pass sets the timer for what remains.
    const auto remaining = std::chrono::ceil<milliseconds>(end - now);
    return std::min(remaining, longest);
}

SpaceListModel::SetMembership SpaceListModel::setMembership() const
{
    // Worked out once for all rows: asking the state Space by Space sorts and walks
    // every Set each time.
    SetMembership membership;
    forEachMembership(m_state.sets(), [&](const Uuid& spaceID, const SpaceSet& set) {
        // A Set stored twice under one id comes twice in a row; its id is listed once.
        std::vector<Uuid>& sets = membership[spaceID];
        // Looking at the last id is enough only because the repeats are adjacent.
        if (sets.empty() || sets.back() != set.id)
            sets.push_back(set.id);
    });
    return membership;
}

// Builds the complete row that syncContent compares with the kept one, so anything a view shows
// that can change has to be part of Row. A Space in no Set has no entry in `sets` and keeps an
// empty id list.
SpaceListModel::Row SpaceListModel::rowFor(const Space& space, Date now, const SetMembership& sets) const
{
    Row row{space, SpaceStatus::read(m_state, space, now), {}};
    if (const auto found = sets.find(space.id); found != sets.end())
        row.setIDs = found->second;
    return row;
}

void SpaceListModel::sync()
{
    // Must come first: syncContent pairs rows with stored Spaces by position and would otherwise
    // write one Space's content into another's row.
    syncStructure();
    syncContent();
}

// Drops the rows whose Space is gone, then walks the stored order and fixes one position at a
// time. With rows A, B, C and stored order C, A, D, B is removed first; then C moves from 1 to 0,
// A is already at 1, and D is inserted at 2.
void SpaceListModel::syncStructure()
{
    const std::vector<Space>& spaces = m_state.spaces();
    std::set<Uuid> stored;
    for (const Space& space : spaces)
        stored.insert(space.id);
    // Going from the back, an erased row does not shift the positions still to be visited.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (stored.count(m_rows[static_cast<std::size_t>(row)].space.id))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
    // Every row before `target` is in place; the Space that belongs at `target` is
    // either further down (moved up) or new.
    const Date now = currentDate();
    const SetMembership sets = setMembership();
    for (std::size_t target = 0; target < spaces.size(); ++target) {
        const Uuid& id = spaces[target].id;
        // The search starts at `target` because the rows before it are settled and must not be
        // moved again.
        const auto found = std::find_if(m_rows.begin() + static_cast<std::ptrdiff_t>(target), m_rows.end(),
                                        [&](const Row& row) { return row.space.id == id; });
        const int to = static_cast<int>(target);
        if (found == m_rows.end()) {
            beginInsertRows({}, to, to);
            m_rows.insert(m_rows.begin() + to, rowFor(spaces[target], now, sets));
            endInsertRows();
        } else if (const int from = static_cast<int>(found - m_rows.begin()); from != to) {
            // `from` is greater than `to` here, so `to` is the right destination as it stands; Qt
            // counts it before the row is taken out, and only a move down would need one more.
            beginMoveRows({}, from, from, {}, to);
            // The row is lifted out before the erase, which destroys the element and invalidates
            // `found`. It keeps its old content, which syncContent then refreshes.
            Row moving = std::move(*found);
            m_rows.erase(found);
            m_rows.insert(m_rows.begin() + to, std::move(moving));
            endMoveRows();
        }
    }
}

void SpaceListModel::syncContent()
{
    const std::vector<Space>& spaces = m_state.spaces();
    const Date now = currentDate();
    const SetMembership sets = setMembership();
    // Rows that changed side by side are announced as one range.
    int first = -1;
    // `end` is one past the last changed row. If rows 2 to 4 changed and row 5 did not,
    // announce(5) emits 2 to 4 and clears `first`; with no open range it emits nothing.
    const auto announce = [&](int end) {
        if (first >= 0)
            emit dataChanged(index(first), index(end - 1));
        first = -1;
    };
    for (std::size_t position = 0; position < m_rows.size(); ++position) {
        Row current = rowFor(spaces[position], now, sets);
        const int row = static_cast<int>(position);
        if (current == m_rows[position]) {
            announce(row);
            continue;
        }
        // Stored before the range is announced, so a view that reads the row on dataChanged gets
        // the new values.
        m_rows[position] = std::move(current);
        if (first < 0)
            first = row;
    }
    // Closes a range that runs up to the last row, which no unchanged row has ended.
    announce(rowCount());
    watchNextMuteEnd(now);
}

// Sets the timer for the earliest end among the muted rows. With mutes ending in 5 and 20 minutes
// it waits 5; the pass it starts then finds the second with 15 left. Starting a running timer
// replaces its old wait.
void SpaceListModel::watchNextMuteEnd(Date now)
{
    std::optional<Date> next;
    // A row whose status says muted must have mutedUntil set, as it is read here without a check.
    for (const Row& row : m_rows)
        if (row.status.muted && (!next || *row.space.mutedUntil < *next))
            next = row.space.mutedUntil;
    if (next)
        m_muteEnd.start(delayUntil(*next, now));
    else
        m_muteEnd.stop();
}

} // namespace ovl
