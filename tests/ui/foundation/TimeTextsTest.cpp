/*
 * Checks mute titles and end times, and the texts that say when something was last opened and
 * until when it is muted. A slot ending in _data fills a table, and Qt Test runs the slot of the
 * same name once per row, fetching cells by column name. Instants are written in UTC and passed in
 * with a time zone and locale, so results do not hang on the machine's clock. The time zone test
 * changes TZ for the whole process and puts it back.
 */
#include "ui/foundation/TimeTexts.h"
#include "ui/foundation/MuteDuration.h"

#include <QTest>

using namespace ovl;
using namespace std::chrono_literals;

// Table cells are stored by meta type, so each custom type used in a column is declared here, the
// optional apart from the plain date.
Q_DECLARE_METATYPE(ovl::Date)
Q_DECLARE_METATYPE(std::optional<ovl::Date>)

namespace {

// value() throws when there is no date, so a mistyped instant cannot slip into a row.
Date at(const char* iso)
{
    return parseIsoDate(iso).value();
}

const platform::CalendarSettings kBerlin{"Europe/Berlin", "en_US"};

} // namespace

class TimeTextsTest : public QObject {
    Q_OBJECT

private slots:
    void muteChoicesInMenuOrder()
    {
        QStringList titles;
        for (MuteDuration duration : kAllMuteDurations)
            titles << title(duration);
        // Comparing whole lists also catches a new duration or a changed order.
        QCOMPARE(titles, (QStringList{"For 1 Hour", "Until Tomorrow", "Until I Unmute"}));
    }

    void muteEnds_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<Date>("chosen");
        QTest::addColumn<Date>("end");
        // Cells must have exactly their column's type: the enumerators travel as int and
        // muteEnds() casts them back.
        const int hour = int(MuteDuration::hour), tomorrow = int(MuteDuration::tomorrow);
        // Berlin is two hours ahead of UTC in summer, one in winter.
        QTest::newRow("an hour, across midnight")
            << hour << "Europe/Berlin" << at("2024-05-10T21:30:00Z") << at("2024-05-10T22:30:00Z");
        // 22:30 UTC is already 00:30 on May 11 in Berlin, so tomorrow is May 12, at 08:00 local
        // time.
        QTest::newRow("tomorrow at 00:30 is the next day, not 7.5 hours on")
            << tomorrow << "Europe/Berlin" << at("2024-05-10T22:30:00Z") << at("2024-05-12T06:00:00Z");
        QTest::newRow("tomorrow at 23:59 is 8 hours 1 minute on")
            << tomorrow << "Europe/Berlin" << at("2024-05-10T21:59:00Z") << at("2024-05-11T06:00:00Z");
        // From 22:00 to 08:00 local time is only 9 hours here, as one hour is skipped.
        QTest::newRow("clocks go forward overnight")
            << tomorrow << "Europe/Berlin" << at("2024-03-30T21:00:00Z") << at("2024-03-31T06:00:00Z");
        // March 31 has 23 hours. Counting 32 hours from its midnight would end at 09:00 on April
        // 1; the end must be 08:00, 06:00 UTC.
        QTest::newRow("chosen on the day clocks went forward")
            << tomorrow << "Europe/Berlin" << at("2024-03-31T10:00:00Z") << at("2024-04-01T06:00:00Z");
        // The repeated hour makes 22:00 to 08:00 last 11 hours.
        QTest::newRow("clocks go back overnight")
            << tomorrow << "Europe/Berlin" << at("2024-10-26T20:00:00Z") << at("2024-10-27T07:00:00Z");
        QTest::newRow("New York springs forward")
            << tomorrow << "America/New_York" << at("2024-03-09T23:00:00Z") << at("2024-03-10T12:00:00Z");
        // Chile moves its clocks at midnight: that day starts at 01:00.
        QTest::newRow("a day without its midnight")
            << tomorrow << "America/Santiago" << at("2024-09-07T14:00:00Z") << at("2024-09-08T11:00:00Z");
        QTest::newRow("until unmuted") << int(MuteDuration::indefinitely) << "Europe/Berlin"
                                       << at("2024-05-10T12:00:00Z") << kDistantFuture;
    }

    void muteEnds()
    {
        QFETCH(int, duration);
        QFETCH(QString, zone);
        QFETCH(Date, chosen);
        QFETCH(Date, end);
        const platform::CalendarSettings calendar{zone.toStdString(), "en_US"};
        // Compared as ISO text so that a failure prints readable dates.
        QCOMPARE(formatIsoDate(endDate(MuteDuration(duration), chosen, calendar)), formatIsoDate(end));
    }

    void lastOpened_data()
    {
        QTest::addColumn<std::optional<Date>>("opened");
        QTest::addColumn<QString>("text");
        const Date now = at("2024-05-10T12:00:00Z");
        QTest::newRow("never") << std::optional<Date>() << "Never";
        QTest::newRow("59 seconds ago") << std::optional<Date>(now - 59s) << "Just now";
        // An opening time in the future must not give a negative age or a text such as "in 5
        // minutes".
        QTest::newRow("ahead of the clock") << std::optional<Date>(now + 5min) << "Just now";
        QTest::newRow("60 seconds ago") << std::optional<Date>(now - 60s) << "1 minute ago";
        // Units are rounded down: 90 minutes is 1 hour, and 40 days below is 1 month.
        QTest::newRow("90 minutes ago") << std::optional<Date>(now - 90min) << "1 hour ago";
        QTest::newRow("2 hours ago") << std::optional<Date>(now - 2h) << "2 hours ago";
        QTest::newRow("3 days ago") << std::optional<Date>(now - 72h) << "3 days ago";
        QTest::newRow("8 days ago") << std::optional<Date>(now - 8 * 24h) << "1 week ago";
        QTest::newRow("40 days ago") << std::optional<Date>(now - 40 * 24h) << "1 month ago";
        QTest::newRow("2 years ago") << std::optional<Date>(at("2022-04-01T12:00:00Z")) << "2 years ago";
    }

    void lastOpened()
    {
        QFETCH(std::optional<Date>, opened);
        QFETCH(QString, text);
        QCOMPARE(lastOpenedText(opened, at("2024-05-10T12:00:00Z"), kBerlin), text);
    }

    void lastOpenedSpeaksTheUsersLanguage()
    {
        const Date now = at("2024-05-10T12:00:00Z");
        // The language comes from the locale passed in, not from the process.
        QCOMPARE(lastOpenedText(now - 2h, now, {"Europe/Berlin", "de_DE"}), QStringLiteral("vor 2 Stunden"));
    }

    void mutedUntil_data()
    {
        QTest::addColumn<Date>("end");
        QTest::addColumn<Date>("asked");
        QTest::addColumn<QString>("text");
        // An hour chosen at 23:30 in Berlin ends at 00:30.
        const Date end = at("2024-05-10T22:30:00Z");
        QTest::newRow("before midnight: tomorrow")
            << end << at("2024-05-10T21:40:00Z") << QString::fromUtf8("Muted until tomorrow, 12:30\u202FAM");
        // At 00:10 in Berlin the end at 00:30 falls on the same day, so "tomorrow" has to go.
        QTest::newRow("after midnight: the time alone")
            << end << at("2024-05-10T22:10:00Z") << QString::fromUtf8("Muted until 12:30\u202FAM");
        QTest::newRow("a later day: the short date")
            << at("2024-05-14T06:00:00Z") << at("2024-05-10T10:00:00Z")
            << QString::fromUtf8("Muted until 5/14/24, 8:00\u202FAM");
        QTest::newRow("until unmuted") << kDistantFuture << at("2024-05-10T10:00:00Z") << "Muted";
        const Date asked = at("2024-05-10T10:00:00Z");
        // 8760 hours are 365 days. The limit itself still gets a time; one second more reads as
        // plain "Muted", like a mute without end.
        QTest::newRow("a year and a second ahead") << asked + 8760h + 1s << asked << "Muted";
        QTest::newRow("exactly a year ahead still has a time")
            << asked + 8760h << asked << QString::fromUtf8("Muted until 5/10/25, 12:00\u202FPM");
    }

    void mutedUntil()
    {
        QFETCH(Date, end);
        QFETCH(Date, asked);
        QFETCH(QString, text);
        QCOMPARE(mutedUntilText(end, asked, kBerlin), text);
    }

    void followsTheHostsTimeZoneFromCallToCall()
    {
        // An hour chosen at 23:30 in Berlin: past midnight there, not in London.
        const Date end = at("2024-05-10T22:30:00Z");
        const Date asked = at("2024-05-10T21:30:00Z");
        const platform::CalendarSettings host{"", "en_US"};
        const QByteArray before = qgetenv("TZ");
        // qgetenv() returns an empty array for an unset variable too, so whether TZ was set is
        // kept separately.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        const QString inBerlin = mutedUntilText(end, asked, host);
        qputenv("TZ", "Europe/London");
        const QString inLondon = mutedUntilText(end, asked, host);
        qputenv("TZ", "Europe/Berlin");
        // Going back to Berlin catches a zone remembered from the London call.
        const QString backInBerlin = mutedUntilText(end, asked, host);
        // TZ is restored before the comparisons, because a failing QCOMPARE returns at once and
        // would leave the changed zone to later code.
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        QCOMPARE(inBerlin, QString::fromUtf8("Muted until tomorrow, 12:30\u202FAM"));
        QCOMPARE(inLondon, QString::fromUtf8("Muted until 11:30\u202FPM"));
        QCOMPARE(backInBerlin, inBerlin);
    }
};

QTEST_GUILESS_MAIN(TimeTextsTest)
#include "TimeTextsTest.moc"
