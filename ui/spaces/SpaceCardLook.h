#pragma once

#include "model/lock/Date.h"
#include "model/Space.h"
#include "ui/models/SpaceStatus.h"

#include <QString>
#include <QStringList>

namespace ovl {

// What a Space's card shows, decided from the Space and its status at one moment.
struct SpaceCardLook {
    // What leads the status line and which colour it takes.
    enum class Lead {
        warning, // a symbol, orange text
        spinner, // a small spinner, secondary text
        dot,     // the running dot; green text while running, else secondary
    };
    // The mark of the Space's lock among the badges.
    enum class LockMark { none, lockedPill, lockSymbol };

    Lead lead = Lead::dot;
    // The warning's symbol; empty for the other leads.
    QString symbol;
    QString statusText;
    bool running = false;
    bool busy = false;

    LockMark lock = LockMark::none;
    // The lock symbol's tooltip and spoken name.
    QString lockHelp;
    bool mutedBadge = false;
    bool updateBadge = false;
    QStringList keycaps;

    // "<app> · <name>, running" or ", not running".
    QString accessibleName;
    // The one named action, "Quit" or "Open".
    QString actionName;

    static SpaceCardLook of(const Space& space, const SpaceStatus& status, Date now = currentDate());

    bool operator==(const SpaceCardLook&) const = default;
};

} // namespace ovl
