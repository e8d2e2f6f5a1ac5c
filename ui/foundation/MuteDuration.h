#pragma once

#include "model/lock/Date.h"
#include "platform/CalendarDates.h"

#include <QString>

#include <array>

namespace ovl {

// The three ways to mute a Space's notifications, in the order every mute menu
// lists them.
enum class MuteDuration {
    hour,
    tomorrow,
    indefinitely,
};

inline constexpr std::array<MuteDuration, 3> kAllMuteDurations{MuteDuration::hour, MuteDuration::tomorrow,
                                                               MuteDuration::indefinitely};

// "For 1 Hour", "Until Tomorrow", "Until I Unmute"; menus put "Mute " in front of it
// or show it alone.
QString title(MuteDuration duration);

// When a mute chosen at `now` ends, the date stored as the Space's mutedUntil: an
// hour on; 08:00 on the day after `now`'s day in the user's calendar, however late
// or early in the day it was chosen; or the distant future, the mark of a mute until
// further notice.
Date endDate(MuteDuration duration, Date now = currentDate(),
             const platform::CalendarSettings& calendar = {});

} // namespace ovl
