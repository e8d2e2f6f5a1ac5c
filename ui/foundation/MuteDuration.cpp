#include "ui/foundation/MuteDuration.h"

namespace ovl {

QString title(MuteDuration duration)
{
    switch (duration) {
    case MuteDuration::hour:
        return QStringLiteral("For 1 Hour");
    case MuteDuration::tomorrow:
        return QStringLiteral("Until Tomorrow");
    case MuteDuration::indefinitely:
        break;
    }
    return QStringLiteral("Until I Unmute");
}

Date endDate(MuteDuration duration, Date now, const platform::CalendarSettings& calendar)
{
    switch (duration) {
    case MuteDuration::hour:
        return now + std::chrono::hours(1);
    case MuteDuration::tomorrow: {
        // The calendar cannot fail in practice; should it, the mute still ends: at the
        // start of tomorrow, or failing that, now.
        const Date tomorrow = platform::startOfNextDay(now, calendar).value_or(now);
        return platform::timeOnSameDay(tomorrow, 8, 0, 0, calendar).value_or(tomorrow);
    }
    case MuteDuration::indefinitely:
        break;
    }
    return kDistantFuture;
}

} // namespace ovl
