#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace ovl::platform {

// The user's calendar: the days and times of their time zone, written in their
// language. Every call reads the settings afresh, so a change of time zone or
// language shows at the next call.
//
// A moment is a point in time to the microsecond, the form the records keep.
using Moment = std::chrono::sys_time<std::chrono::microseconds>;

// Whose calendar to use: the user's own unless a caller (a test) names another.
struct CalendarSettings {
    std::string timeZone; // an Olson id such as "Europe/Berlin"; empty for the user's
    std::string locale;   // a locale id such as "en_US"; empty for the user's
};

// Midnight at the start of the day after the day of `now` (where a change of clocks
// skips midnight, the first moment of that day). None when the calendar cannot tell.
std::optional<Moment> startOfNextDay(Moment now, const CalendarSettings& settings = {});

// The first moment at hour:minute:second on the day of `day`, searching forward from
// the start of that day: where a change of clocks skips that time, the first moment
// after the gap; where it repeats it, the earlier of the two. None when the calendar
// cannot tell.
std::optional<Moment> timeOnSameDay(Moment day, int hour, int minute, int second,
                                    const CalendarSettings& settings = {});

// How many calendar days lie from the day of `from` to the day of `to`: 0 for the same
// day, 1 when `to` falls on the next day, -1 on the day before.
int daysBetween(Moment from, Moment to, const CalendarSettings& settings = {});

// How long before `now` a past `date` lies, in the largest calendar unit that fits
// at least once (years, months, weeks, days, hours, minutes, seconds) and full
// words: "2 hours ago", "3 days ago", "1 month ago".
std::string elapsedTimePhrase(Moment date, Moment now, const CalendarSettings& settings = {});

// The time of day of `date` in the short style: "8:00 AM", "08:00".
std::string shortTimeText(Moment date, const CalendarSettings& settings = {});

// A date and its time in the short style, the date given by the language's word for
// its day where it has one near `now` ("tomorrow, 8:00 AM", "yesterday, 9:15 PM"),
// else by its short form ("5/3/24, 8:00 AM").
std::string shortRelativeDateTimeText(Moment date, Moment now, const CalendarSettings& settings = {});

// Reads the user's calendar and relative-date data on a thread of its own. The first
// dates the window writes would otherwise read them then, on the interface's thread;
// started as the window is about to be built, the read runs beside the building.
void loadCalendarDataInBackground();

} // namespace ovl::platform
