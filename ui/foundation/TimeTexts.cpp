/*
 * Words two moments for display, measured against a current time the caller passes in.
 */
#include "ui/foundation/TimeTexts.h"

namespace ovl {

QString lastOpenedText(std::optional<Date> date, Date now, const platform::CalendarSettings& calendar)
{
    if (!date)
        return QStringLiteral("Never");
    // A date later than now gives a negative difference, so it also reads "Just now".
    if (now - *date < std::chrono::seconds(60))
        return QStringLiteral("Just now");
    return QString::fromStdString(platform::elapsedTimePhrase(*date, now, calendar));
}

QString mutedUntilText(Date date, Date now, const platform::CalendarSettings& calendar)
{
    // The limit is 365 days of 86,400 seconds; an end exactly that far off is still named.
    if (date > now + std::chrono::seconds(31'536'000))
        return QStringLiteral("Muted");
    const std::string end = platform::daysBetween(now, date, calendar) == 0
                                ? platform::shortTimeText(date, calendar)
                                : platform::shortRelativeDateTimeText(date, now, calendar);
    return QStringLiteral("Muted until ") + QString::fromStdString(end);
}

} // namespace ovl
