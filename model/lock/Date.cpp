/*
 * Writes dates as ISO 8601 text in UTC and reads them back. Both directions work on whole
 * microseconds, so a fraction survives the round trip. Parsing checks fixed positions up to the
 * seconds, then moves an index over the optional fraction and the required zone, and returns
 * nothing on any deviation.
 */
#include "model/lock/Date.h"

#include <charconv>
#include <cstdio>

namespace ovl {

using namespace std::chrono;

std::string formatIsoDate(Date date)
{
    // Rounding down rather than towards zero keeps the time of day non-negative before 1970: one
    // microsecond before the epoch gives 1969-12-31T23:59:59.999999Z.
    const sys_days day = floor<days>(date);
    const year_month_day ymd(day);
    const auto inDay = date - day;
    const auto secondsOfDay = duration_cast<seconds>(inDay).count();
    const auto micros = (inDay - seconds(secondsOfDay)).count();
    char text[64];
    int n = std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", int(ymd.year()), unsigned(ymd.month()),
        unsigned(ymd.day()), static_cast<long long>(secondsOfDay / 3600),
        static_cast<long long>(secondsOfDay / 60 % 60), static_cast<long long>(secondsOfDay % 60));
    std::string out(text, std::size_t(n));
    if (micros != 0) {
        std::snprintf(text, sizeof text, ".%06lld", static_cast<long long>(micros));
        std::string fraction(text);
        // Ends before the point, since micros is not zero and leaves some other digit: ".250000"
        // becomes ".25".
        while (fraction.back() == '0')
            fraction.pop_back();
        out += fraction;
    }
    out += 'Z';
    return out;
}

namespace {

// Reads exactly `width` digits, with the bounds checked first. Signs and blanks are refused, so
// from_chars sees only digits.
bool readNumber(std::string_view text, std::size_t at, std::size_t width, int& value)
{
    if (at + width > text.size())
        return false;
    for (std::size_t i = at; i < at + width; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    std::from_chars(text.data() + at, text.data() + at + width, value);
    return true;
}

} // namespace

std::optional<Date> parseIsoDate(std::string_view text)
{
    int y, mo, d, h, mi, s;
    // The length test must come before the direct indexing that follows it; 19 characters reach
    // through the seconds.
    if (!readNumber(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !readNumber(text, 5, 2, mo) ||
        text[7] != '-' || !readNumber(text, 8, 2, d) || text[10] != 'T' || !readNumber(text, 11, 2, h) ||
        text[13] != ':' || !readNumber(text, 14, 2, mi) || text[16] != ':' || !readNumber(text, 17, 2, s))
        return std::nullopt;
    const year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
    // ok() refuses days the calendar lacks, such as 30 February. A leap second written as 60 is
    // refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    std::size_t at = 19;
    long long micros = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = 0;
        // Digits past the sixth are read but dropped, not rounded. The loop below scales short
        // fractions: ".25" gives 25, then 250000.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
            if (digits < 6)
                micros = micros * 10 + (text[at] - '0');
        if (digits == 0)
            return std::nullopt;
        for (; digits < 6; ++digits)
            micros *= 10;
    }
    int offsetMinutes = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int oh, om;
        if (!readNumber(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !readNumber(text, at + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = (text[at] == '+' ? 1 : -1) * (oh * 60 + om);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    // Local time is ahead of UTC for a positive offset, so it is subtracted: 09:30 at +02:00 is
    // 07:30Z.
    return Date(sys_days(ymd) + hours(h) + minutes(mi) + seconds(s) + microseconds(micros) -
                minutes(offsetMinutes));
}

} // namespace ovl
