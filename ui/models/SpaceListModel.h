#pragma once

#include "model/lock/Date.h"
#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/models/SpaceStatus.h"

#include <QAbstractListModel>
#include <QTimer>

#include <chrono>
#include <map>
#include <vector>

namespace ovl {

class AppState;

// Every Space of the application state, one row each in stored order, with what the
// lists show of it. The lists of Spaces (the menu-bar panel, the switcher, the main
// window's grid, table and sidebar) show it through sort and filter proxies.
//
// It follows the state as it changes: a Space added, removed or moved in the stored
// order is a row inserted, removed or moved; a change of one Space's record, build,
// copy, memory, marks, lock, mute (also when a mute runs out), hot key or storage
// report, or of the Sets it belongs to, is dataChanged of that Space's row alone.
// Main thread only.
class SpaceListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The Space's id as the records write it.
        IdRole = Qt::UserRole + 1,
        NameRole,
        AppNameRole,
        AppBundleIDRole,
        // "<app> · <name>"; also the display role.
        LabelRole,
        SlugRole,
        ColorHexRole,
        // colorFromHex of the Space's colour.
        ColorRole,
        // The letter or emoji of the Space's icon; empty for none.
        BadgeRole,
        // The Space's icon at 64 points (QImage); also the decoration role.
        IconRole,
        RunningRole,
        LaunchingRole,
        StoppingRole,
        BusyRole,
        MutedRole,
        // The end of the Space's mute (QDateTime); none when it has no mute.
        MutedUntilRole,
        LockedRole,
        // Everything of SpaceStatus at once.
        StatusRole,
        // SpaceStatus::rowText.
        StatusTextRole,
        // The hot key as the keys pressed ("Ctrl+Alt+1"); empty while it has none.
        HotKeyRole,
        // One key cap text per key of the hot key.
        KeycapsRole,
        // The ids of the Sets the Space belongs to, in Set order.
        SetIDsRole,
    };

    explicit SpaceListModel(AppState& state, QObject* parent = nullptr);
    ~SpaceListModel() override;

    // The list over AppState::shared(), created on first use and never released.
    static SpaceListModel& shared();
    // The one list over `state`, created on first use and released with the state.
    static SpaceListModel& of(AppState& state);

    AppState& state() const { return m_state; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the Space with `id`; invalid when there is none.
    QModelIndex indexOf(const Uuid& id) const;
    // The record and status of a row of this list or of a proxy over it, as of the
    // last change; none for an invalid index. Valid until the list changes.
    static const Space* spaceAt(const QModelIndex& index);
    static const SpaceStatus* statusAt(const QModelIndex& index);

    // How long a timer waits to look again at `end`, capped to what a timer can hold;
    // a longer mute is looked at once more when the timer fires.
    static std::chrono::milliseconds delayUntil(Date end, Date now);

private:
    struct Row {
        Space space;
        SpaceStatus status;
        std::vector<Uuid> setIDs;

        bool operator==(const Row&) const = default;
    };

    // Brings the rows in line with the state: structure first, then each row's
    // content, announcing only what differs.
    void sync();
    void syncStructure();
    void syncContent();
    // The ids of the Sets each Space belongs to, in Set order.
    using SetMembership = std::map<Uuid, std::vector<Uuid>>;
    SetMembership setMembership() const;
    Row rowFor(const Space& space, Date now, const SetMembership& sets) const;
    void watchNextMuteEnd(Date now);
    static const Row* rowAt(const QModelIndex& index);

    AppState& m_state;
    std::vector<Row> m_rows;
    QTimer m_muteEnd;
};

} // namespace ovl
