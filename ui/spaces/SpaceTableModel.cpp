/*
 * Presents the list behind a SpaceListProxy as a flat table, one row per Space with a fixed set of
 * columns. It stores no rows: counts and records are read from the proxy on demand, and the
 * proxy's change signals are passed on as this model's own, so that views stay in step. Cell texts
 * are put together here by cellText, statusText and dataText, while the other roles are answered
 * by the proxy.
 */
#include "ui/spaces/SpaceTableModel.h"

#include "platform/ByteCountFormatter.h"
#include "ui/foundation/TimeTexts.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"

namespace ovl {

namespace {

const QString kEmDash = QStringLiteral("—");

} // namespace

// rowCount reads the proxy live, so a begin call has to come while the proxy still has its old
// rows, and the matching end call after the change. That is why the two halves hang on separate
// signals; losing one of a pair would leave views out of step.
SpaceTableModel::SpaceTableModel(SpaceListProxy& rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    // The list's changes, row for row; a new order is a new table (the view keeps its
    // selection in the navigation state, not in the rows).
    connect(&m_rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(&m_rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(&m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(&m_rows, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_rows, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                beginMoveRows({}, first, last, {}, destination);
            });
    connect(&m_rows, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    // Both signals of a layout change become a reset, so indexes held into this table, persistent
    // ones too, are no longer valid afterwards.
    connect(&m_rows, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(&m_rows, &QAbstractItemModel::layoutChanged, this, [this] { endResetModel(); });
    connect(&m_rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(&m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom) {
                // Widened to all columns, since a change in one Space can show in any cell of its
                // row. No roles are passed, which tells views that all of them may have changed.
                emit dataChanged(index(top.row(), 0), index(bottom.row(), ColumnCount - 1));
            });
}

int SpaceTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; 0 keeps the table flat.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int SpaceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const Space* SpaceTableModel::spaceAt(int row) const
{
    return SpaceListModel::spaceAt(m_rows.index(row, 0));
}

const SpaceStatus* SpaceTableModel::statusAt(int row) const
{
    return SpaceListModel::statusAt(m_rows.index(row, 0));
}

QVariant SpaceTableModel::data(const QModelIndex& index, int role) const
{
    // Turns away an index that is invalid, out of range, from another model or below a parent,
    // before its row is used.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole) {
        const Space* space = spaceAt(index.row());
        const SpaceStatus* status = statusAt(index.row());
        return space && status ? cellText(*space, *status, index.column()) : QString();
    }
    // Asks for the proxy's column 0 whatever the cell's column, so a whole row answers alike for
    // these roles.
    return m_rows.data(m_rows.index(index.row(), 0), role);
}

QVariant SpaceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SpaceColumn:
        return QStringLiteral("Space");
    case StatusColumn:
        return QStringLiteral("Status");
    case ShortcutColumn:
        return QStringLiteral("Shortcut");
    case DataColumn:
        return QStringLiteral("Data");
    case LastOpenedColumn:
        return QStringLiteral("Last Opened");
    default:
        return QString();
    }
}

// The first match wins: a Space that is building after a failure reads "Building…", a locked one
// does not show its memory, and "Muted" appears only when none of the states before it holds.
QString SpaceTableModel::statusText(const SpaceStatus& status)
{
    if (status.building)
        return QStringLiteral("Building…");
    if (status.buildFailed)
        return QStringLiteral("Needs attention");
    if (status.locked)
        return QStringLiteral("Running · locked");
    if (status.running) {
        return status.footprint ? QStringLiteral("Running · ") +
                                      QString::fromStdString(SpaceStatus::memoryText(*status.footprint))
                                : QStringLiteral("Running");
    }
    if (status.muted)
        return QStringLiteral("Muted");
    // "Update ready" needs both: a build, and that build being outdated.
    if (!status.outdated || !status.hasBuild)
        return QStringLiteral("Not running");
    return QStringLiteral("Update ready");
}

QString SpaceTableModel::dataText(const SpaceStatus& status)
{
    // A known size of zero is still formatted; the dash stands for a size that is not there.
    return status.storage ? QString::fromStdString(platform::ByteCountFormatter::fileString(*status.storage))
                          : kEmDash;
}

QString SpaceTableModel::cellText(const Space& space, const SpaceStatus& status, int column, Date now)
{
    switch (column) {
    case SpaceColumn:
        return QString::fromStdString(space.name);
    case StatusColumn:
        return statusText(status);
    case ShortcutColumn: {
        // Read out as the keys; the cell draws them as key caps.
        const auto caps = status.keycaps();
        if (caps.empty())
            return kEmDash;
        QStringList keys;
        for (const std::string& cap : caps)
            keys << QString::fromStdString(cap);
        return keys.join(QLatin1Char(' '));
    }
    case DataColumn:
        return dataText(status);
    case LastOpenedColumn:
        return lastOpenedText(space.lastOpenedAt, now);
    default:
        return QString();
    }
}

} // namespace ovl
