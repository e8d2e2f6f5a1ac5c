/*
 * Checks the mute card twice over: as a plain model computed from a Space, a time and calendar
 * settings, and as a live card driven through its menu and button. The model is handed its time,
 * so the moment a mute ends can be tested without waiting. In the live test a choice goes from the
 * menu into the registry and the copy's mute file, and the card's texts and symbol follow. Its
 * steps share one card and one Space, so each starts from the mute the step before left behind.
 */
#include "CardHarness.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/Folders.h"
#include "state/AppState.h"
#include "ui/foundation/RowText.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/NotificationsSection.h"
#include "ui/inspector/SectionSymbol.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace ovl;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace section = ovl::notifications_section;

namespace {

// A fixed zone and locale keep the expected clock text the same on every machine: one hour after
// 08:00 UTC reads 9:00 AM, with a narrow no-break space before AM.
const platform::CalendarSettings kCalendar{"UTC", "en_US"};

// Reads the menu's actions without opening it. A separator becomes "-", and a hidden action
// becomes an empty string that is dropped before returning, so order and grouping can be compared
// as one list.
QStringList visibleItems(const QPushButton* menuButton)
{
    QStringList titles;
    for (const QAction* action : menuButton->menu()->actions())
        titles << (!action->isVisible()    ? QString()
                   : action->isSeparator() ? QStringLiteral("-")
                                           : action->text());
    titles.removeAll(QString());
    return titles;
}

// Triggers the first visible action with this exact title. Hidden actions are passed over, so a
// test cannot choose something the user would not see; if no action matches, the test is marked as
// failed.
void choose(const QPushButton* menuButton, const QString& title)
{
    for (QAction* action : menuButton->menu()->actions()) {
        if (action->isVisible() && action->text() == title) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no visible item " + title));
}

} // namespace

// The Notifications card: how it reads a Space's mute and how its controls change it
// in the registry and in the copy's mute file.
class NotificationsSectionTest : public test::StateTestCase {
    Q_OBJECT

private slots:
    void aMuteCountsOnlyWhileItsEndIsAhead()
    {
        const Date now = test::dateAt(1800000000); // 08:00 UTC
        struct Case {
            std::optional<Date> mutedUntil;
            bool muted;
            QString title;
        };
        // The end itself no longer counts: a mute until now is over, and only a later end mutes.
        // The distant future stands for a mute without an end, so its title names no time.
        const Case cases[] = {
            {std::nullopt, false, "Alerts on"}, {now - 1s, false, "Alerts on"},
            {now, false, "Alerts on"},          {now + 1h, true, "Muted until 9:00\u202FAM"},
            {kDistantFuture, true, "Muted"},
        };
        Space work = test::sampleSpace("Work", "Chat");
        for (const Case& c : cases) {
            work.mutedUntil = c.mutedUntil;
            const section::Model model = section::makeModel(work, now, kCalendar);
            QCOMPARE(model.muted, c.muted);
            QCOMPARE(model.title, c.title);
            QCOMPARE(model.menuLabel, c.muted ? "Muted" : "Mute\u2026");
            QCOMPARE(model.symbol, std::string(c.muted ? "bell.slash.fill" : "bell.badge.fill"));
            QCOMPARE(model.detail,
                     "Banners say \u201CChat \u00B7 Work\u201D with its badge, so you know which account "
                     "they\u2019re for.");
        }

        work.id = *Uuid::parse("6F9619FF-8B86-D011-B42D-00CF4FC964FF");
        // The settings id ends in the first eight digits of the Space's id in lower case, so
        // 6F9619FF becomes 6f9619ff.
        QCOMPARE(section::makeModel(work, now).settingsBundleID, "com.quillfen.Ombrivel.space.6f9619ff");
    }

    void theControlsMuteReplaceAndUnmute()
    {
        OVL_QREQUIRE_DISPLAY();
        Space work = test::sampleSpace("Work", "Chat");
        work.colorHex = "E5484D";
        work.mutedUntil = currentDate() - 1h; // passed, not yet cleared
        m_state->setSpaces({work});
        // The harness is given the fixture's own state, so the card works on the Space stored just
        // above.
        test::CardHarness shown(*m_state);
        shown.make(work.id, makeNotificationsSection);
        auto* menu = shown.find<QPushButton>("muteMenu");
        auto* unmute = shown.find<QPushButton>("unmute");
        auto* symbol = shown.find<SectionSymbol>("muteSymbol");
        auto* text = shown.find<RowText>("muteState");

        // An end one hour ago is still stored at this point, yet the card has to read as not
        // muted.
        QCOMPARE(text->title(), "Alerts on");
        QCOMPARE(menu->text(), "Mute\u2026");
        QVERIFY(unmute->isHidden());
        QCOMPARE(symbol->symbol(), std::string("bell.badge.fill"));
        QCOMPARE(symbol->color(), QColor(0xE5, 0x48, 0x4D));
        QCOMPARE(visibleItems(menu),
                 QStringList({"Mute For 1 Hour", "Mute Until Tomorrow", "Mute Until I Unmute"}));
        shown.shoot("inspector-notifications");

        // A new state is made on each call, so this reads what the registry holds at that moment.
        // The value is copied out before that state ends.
        const auto storedEnd = [this, &work] { return AppState().spaceWithID(work.id)->mutedUntil; };
        const fs::path muteFile = spaceFolderURL(work) / "muted-until";

        choose(menu, "Mute Until I Unmute");
        QVERIFY(storedEnd() == kDistantFuture);
        // The file holds the end as bare digits, with no line break after them.
        QCOMPARE(test::readFile(muteFile), std::to_string(64092211200));
        QCOMPARE(text->title(), "Muted");
        QCOMPARE(menu->text(), "Muted");
        QVERIFY(!unmute->isHidden());
        QCOMPARE(symbol->symbol(), std::string("bell.slash.fill"));
        QCOMPARE(visibleItems(menu), QStringList({"Mute For 1 Hour", "Mute Until Tomorrow",
                                                  "Mute Until I Unmute", "-", "Unmute"}));
        shown.shoot("inspector-notifications-muted");

        // A shorter mute replaces a later end.
        const Date before = currentDate();
        choose(menu, "Mute For 1 Hour");
        // The registry keeps whole seconds.
        const Date end = *storedEnd();
        // Dropping the fraction can lose up to a second: a start at 100.9 gives an end of 3700.9,
        // stored as 3700, which still passes the lower bound of 3699.9. The upper bound reads the
        // clock again, after the choice.
        QVERIFY(end >= before + 1h - 1s && end <= currentDate() + 1h);
        QVERIFY(text->title().startsWith("Muted until "));

        choose(menu, "Unmute");
        QVERIFY(!storedEnd());
        QCOMPARE(test::readFile(muteFile), std::string());
        QCOMPARE(text->title(), "Alerts on");

        choose(menu, "Mute Until Tomorrow");
        // An empty optional compares less than any date, so this also fails if no end was stored.
        QVERIFY(storedEnd() > currentDate());
        // The button must end a mute just as the menu item did, and then hide itself.
        unmute->click();
        QVERIFY(!storedEnd());
        QVERIFY(unmute->isHidden());
    }
};

QTEST_MAIN(NotificationsSectionTest)
#include "NotificationsSectionTest.moc"
