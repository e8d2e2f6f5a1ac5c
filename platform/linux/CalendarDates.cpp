#include "platform/CalendarDates.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace ovl::platform {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

UDate toUDate(Moment moment)
{
    return std::chrono::duration_cast<Milliseconds>(moment.time_since_epoch()).count();
}

Moment fromUDate(UDate date)
{
    return Moment(std::chrono::duration_cast<Moment::duration>(Milliseconds(date)));
}

icu::Locale localeOf(const CalendarSettings& settings)
{
    return settings.locale.empty() ? icu::Locale::getDefault() : icu::Locale(settings.locale.c_str());
}

// What names the host's time zone now: the TZ variable, and /etc/localtime's link
// and file. A few system calls, where making the zone reads the time zone data.
std::string hostZoneKey()
{
    std::string key = "host\n";
    if (const char* variable = std::getenv("TZ"))
        key += variable;
    key += '\n';
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink("/etc/localtime", target.data(), target.size());
    if (length > 0)
        key.append(target.data(), static_cast<std::size_t>(length));
    struct stat file {};
    if (::stat("/etc/localtime", &file) == 0)
        key += '\n' + std::to_string(file.st_ino) + ':' + std::to_string(file.st_size) + ':' +
               std::to_string(file.st_mtim.tv_sec) + '.' + std::to_string(file.st_mtim.tv_nsec);
    return key;
}

icu::TimeZone* createTimeZone(const CalendarSettings& settings)
{
    if (settings.timeZone.empty())
        return icu::TimeZone::detectHostTimeZone();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZone));
}

// A calendar of the settings, its time unset. Making one reads the language's and the
// zone's data and takes far longer than copying one (a window of Space cards asks for
// dozens), so each thread keeps one per language and zone, the host's zone known by
// what names it, so that a change of it is still seen at the next call. Calendars are
// not to be shared between threads.
const icu::Calendar* keptCalendar(const CalendarSettings& settings)
{
    thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> calendars;
    const icu::Locale locale = localeOf(settings);
    const std::string key = std::string(locale.getName()) + '\n' +
                            (settings.timeZone.empty() ? hostZoneKey() : settings.timeZone);
    auto& kept = calendars[key];
    if (!kept) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(
            icu::Calendar::createInstance(createTimeZone(settings), locale, status));
        if (U_FAILURE(status) || !made)
            return nullptr;
        made->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        made->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        kept = std::move(made);
    }
    return kept.get();
}

icu::TimeZone* timeZoneOf(const CalendarSettings& settings)
{
    const icu::Calendar* calendar = keptCalendar(settings);
    return calendar ? calendar->getTimeZone().clone() : createTimeZone(settings);
}

// A calendar of the settings at `moment`; wall times that a change of clocks skips
// move forward past the gap, repeated ones take the earlier moment.
std::unique_ptr<icu::Calendar> calendarAt(Moment moment, const CalendarSettings& settings)
{
    const icu::Calendar* kept = keptCalendar(settings);
    if (!kept)
        return nullptr;
    std::unique_ptr<icu::Calendar> calendar(kept->clone());
    if (!calendar)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(moment), status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

void setTimeOfDay(icu::Calendar& calendar, int hour, int minute, int second)
{
    calendar.set(UCAL_HOUR_OF_DAY, hour);
    calendar.set(UCAL_MINUTE, minute);
    calendar.set(UCAL_SECOND, second);
    calendar.set(UCAL_MILLISECOND, 0);
}

std::optional<Moment> momentOf(const icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(date);
}

// A formatter of relative dates in the settings' language. Making one reads the
// language's data and takes far longer than using it (a window of Space cards asks
// for dozens), so each thread keeps one per language; formatters are not to be
// shared between threads.
icu::RelativeDateTimeFormatter* relativeFormatter(const CalendarSettings& settings)
{
    thread_local std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
    const icu::Locale locale = localeOf(settings);
    auto& kept = formatters[locale.getName()];
    if (!kept) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_LONG,
                                                                     UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            return nullptr;
        kept = std::move(made);
    }
    return kept.get();
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A formatter of the settings' language and time zone.
std::unique_ptr<icu::DateFormat> dateFormat(icu::DateFormat::EStyle dateStyle,
                                            icu::DateFormat::EStyle timeStyle,
                                            const CalendarSettings& settings)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, localeOf(settings)));
    if (format)
        format->adoptTimeZone(timeZoneOf(settings));
    return format;
}

std::string formatted(icu::DateFormat* format, Moment date)
{
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(toUDate(date), text);
    return utf8(text);
}

} // namespace

std::optional<Moment> startOfNextDay(Moment now, const CalendarSettings& settings)
{
    auto calendar = calendarAt(now, settings);
    if (!calendar)
        return std::nullopt;
    setTimeOfDay(*calendar, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, 1, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return momentOf(*calendar);
}

std::optional<Moment> timeOnSameDay(Moment day, int hour, int minute, int second,
                                    const CalendarSettings& settings)
{
    auto calendar = calendarAt(day, settings);
    if (!calendar)
        return std::nullopt;
    setTimeOfDay(*calendar, hour, minute, second);
    return momentOf(*calendar);
}

int daysBetween(Moment from, Moment to, const CalendarSettings& settings)
{
    auto start = calendarAt(from, settings);
    auto end = calendarAt(to, settings);
    if (!start || !end)
        return 0;
    // Noon stands for its day: no change of clocks moves it to another day.
    setTimeOfDay(*start, 12, 0, 0);
    setTimeOfDay(*end, 12, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate target = end->getTime(status);
    const int days = start->fieldDifference(target, UCAL_DATE, status);
    return U_SUCCESS(status) ? days : 0;
}

std::string elapsedTimePhrase(Moment date, Moment now, const CalendarSettings& settings)
{
    struct Unit {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    static constexpr std::array<Unit, 7> kUnits{{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    auto calendar = calendarAt(date, settings);
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // Each difference moves the calendar on by what it counted, so the next, smaller
    // unit counts only the rest; the first unit that counts at least one is shown.
    Unit shown = kUnits.back();
    int amount = 0;
    for (const Unit& unit : kUnits) {
        amount = calendar->fieldDifference(toUDate(now), unit.field, status);
        if (U_FAILURE(status))
            return {};
        if (amount != 0) {
            shown = unit;
            break;
        }
    }
    icu::RelativeDateTimeFormatter* formatter = relativeFormatter(settings);
    if (!formatter)
        return {};
    icu::UnicodeString text;
    formatter->formatNumeric(-static_cast<double>(amount), shown.unit, text, status);
    return U_SUCCESS(status) ? utf8(text) : std::string();
}

std::string shortTimeText(Moment date, const CalendarSettings& settings)
{
    return formatted(dateFormat(icu::DateFormat::kNone, icu::DateFormat::kShort, settings).get(), date);
}

std::string shortRelativeDateTimeText(Moment date, Moment now, const CalendarSettings& settings)
{
    static constexpr std::array<std::pair<int, UDateDirection>, 5> kNamedDays{{
        {-2, UDAT_DIRECTION_LAST_2},
        {-1, UDAT_DIRECTION_LAST},
        {0, UDAT_DIRECTION_THIS},
        {1, UDAT_DIRECTION_NEXT},
        {2, UDAT_DIRECTION_NEXT_2},
    }};
    const int days = daysBetween(now, date, settings);
    for (const auto& [offset, direction] : kNamedDays) {
        if (offset != days)
            continue;
        icu::RelativeDateTimeFormatter* formatter = relativeFormatter(settings);
        if (!formatter)
            break;
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString day;
        formatter->format(direction, UDAT_ABSOLUTE_DAY, day, status);
        // Many languages have no word for the day after tomorrow.
        if (U_FAILURE(status) || day.isEmpty())
            break;
        icu::UnicodeString text;
        formatter->combineDateAndTime(day, icu::UnicodeString::fromUTF8(shortTimeText(date, settings)), text,
                                      status);
        if (U_SUCCESS(status))
            return utf8(text);
        break;
    }
    return formatted(dateFormat(icu::DateFormat::kShort, icu::DateFormat::kShort, settings).get(), date);
}

void loadCalendarDataInBackground()
{
    // The library keeps what it reads of its data for every thread; the calendar and
    // formatter this thread makes are its own and go with it.
    std::thread([] {
        const auto now = std::chrono::time_point_cast<Moment::duration>(std::chrono::system_clock::now());
        elapsedTimePhrase(now - std::chrono::hours(1), now);
    }).detach();
}

} // namespace ovl::platform
