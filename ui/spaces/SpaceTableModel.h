#pragma once

#include "model/lock/Date.h"
#include "model/Space.h"
#include "ui/models/SpaceStatus.h"

#include <QAbstractTableModel>

namespace ovl {

class SpaceListProxy;

// The Spaces of a list as the rows of a table of six columns: the Space, its status,
// its shortcut, the size of its data, when it was last opened, and its play/stop
// button. Follows the list row for row; the columns never sort it.
class SpaceTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        SpaceColumn,
        StatusColumn,
        ShortcutColumn,
        DataColumn,
        LastOpenedColumn,
        PlayStopColumn,
        ColumnCount
    };

    explicit SpaceTableModel(SpaceListProxy& rows, QObject* parent = nullptr);

    SpaceListProxy& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The display role is each cell's text; other roles are the list's, for every column.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Space* spaceAt(int row) const;
    const SpaceStatus* statusAt(int row) const;

    // The Status cell's words, the first that applies: "Building…", "Needs attention",
    // "Running · locked", "Running · <memory>" or "Running", "Muted", "Not running"
    // for a current or never-built copy, "Update ready".
    static QString statusText(const SpaceStatus& status);
    // The Data cell: the size of the last storage report, "—" before one.
    static QString dataText(const SpaceStatus& status);
    // The play/stop button spins while the copy starts or builds, not while it stops.
    static bool isBusy(const SpaceStatus& status) { return status.launching || status.building; }
    static QString cellText(const Space& space, const SpaceStatus& status, int column,
                            Date now = currentDate());

private:
    SpaceListProxy& m_rows;
};

} // namespace ovl
