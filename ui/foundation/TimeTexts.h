#pragma once

#include "model/lock/Date.h"
#include "platform/CalendarDates.h"

#include <QString>

#include <optional>

namespace ovl {

// When a Space was last opened, for cards, tables and the inspector: "Never" without
// a date, "Just now" for less than a minute ago (and for a date ahead of the clock),
// else the phrase of the user's language for how long ago ("2 hours ago").
QString lastOpenedText(std::optional<Date> date, Date now = currentDate(),
                       const platform::CalendarSettings& calendar = {});

// Until when a Space is muted: "Muted" for a mute more than 365 days ahead (a mute
// until further notice among them); else "Muted until " and the end, its time alone
// when it falls today, with the word for its day or its short date otherwise.
QString mutedUntilText(Date date, Date now = currentDate(), const platform::CalendarSettings& calendar = {});

} // namespace ovl
