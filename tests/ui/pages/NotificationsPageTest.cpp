/*
 * Tests the page in two layers. The first calls page::makeModel with hand-built Spaces and a fixed
 * moment, so rows, pill and button states are compared without a widget or a clock. The second
 * changes a real AppState, through muteAll and unmuteAll or through the page's own buttons, and
 * reads the stored mutedUntil dates back. In the widget test the state is checked straight after
 * an action, while the drawn page is waited for with the QTRY macros, which run the event loop
 * until the redraw has come.
 */
#include "PageHost.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"
#include "TestEnvironment.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/Pill.h"
#include "ui/pages/NotificationsPage.h"
#include "ui/pages/NotificationsPageModel.h"

#include <QMenu>
#include <QPushButton>

using namespace ovl;
using namespace std::chrono_literals;
namespace page = ovl::notifications_page;

namespace {

// The model tests pass this moment in, so whether a mute has run out depends on the numbers in the
// test and not on when it runs.
const Date kNow = test::dateAt(1800000000);

QStringList titlesOf(const page::Model& model)
{
    QStringList titles;
    for (const page::Row& row : model.rows)
        titles << row.title;
    return titles;
}

} // namespace

// The Notifications page: its rows, pill and buttons from the Spaces and the moment,
// the mutes it stores, and the widget drawn from them.
class NotificationsPageTest : public test::StateTestCase {
    Q_OBJECT

private slots:
    void withoutSpacesNothingCanBeMuted()
    {
        const page::Model model = page::makeModel({}, SpaceSort::Manual, kNow);
        QVERIFY(model.showsNoSpaces);
        QVERIFY(!model.muteAllEnabled);
        QVERIFY(!model.unmuteAllEnabled);
        QVERIFY(!model.pill);
    }

    void rowsPillAndDetailsFollowTheMutes()
    {
        // The order number is the vector's size before each push, so E gets 0 and A gets 4. Manual
        // order therefore equals vector order, and spaces[i] and model.rows[i] are the same Space
        // below. The names run backwards so that sorting by name has to change the order.
        std::vector<Space> spaces;
        for (const char* name : {"E", "D", "C", "B", "A"})
            spaces.push_back(test::sampleSpace(name, "Mail", static_cast<std::int64_t>(spaces.size())));
        spaces[1].mutedUntil = kDistantFuture;                 // D
        spaces[3].mutedUntil = kNow + 1h;                      // B
        spaces[4].mutedUntil = kNow - std::chrono::seconds(1); // A: over already

        page::Model model = page::makeModel(spaces, SpaceSort::Manual, kNow);
        QCOMPARE(titlesOf(model), QStringList({"Mail \u00B7 E", "Mail \u00B7 D", "Mail \u00B7 C",
                                               "Mail \u00B7 B", "Mail \u00B7 A"}));
        // B's mute ends an hour after kNow and counts, while A's ended one second before it and
        // does not. That leaves D and B, in list order, and gives the pill its 2 of 5.
        QCOMPARE(model.muted, std::vector<Uuid>({spaces[1].id, spaces[3].id}));
        QVERIFY(model.unmuteAllEnabled);
        QCOMPARE(model.pill->text, "2 of 5 muted");
        QVERIFY(model.pill->muted);
        QCOMPARE(model.rows[1].detail, "Muted");
        QVERIFY(model.rows[3].detail.startsWith("Muted until "));
        QVERIFY(!model.rows[4].muted);
        QCOMPARE(model.rows[4].detail, "Banners on, labelled \u201CMail \u00B7 A\u201D");

        // The main window's sort reorders the rows.
        model = page::makeModel(spaces, SpaceSort::Name, kNow);
        QCOMPARE(model.rows.front().title, "Mail \u00B7 A");

        // With every date cleared the pill stays but changes its text and loses its muted look. It
        // is absent only in the test without Spaces.
        for (Space& space : spaces)
            space.mutedUntil.reset();
        model = page::makeModel(spaces, SpaceSort::Manual, kNow);
        QCOMPARE(model.pill->text, page::kAllCanAlert);
        QVERIFY(!model.pill->muted);
        QVERIFY(!model.unmuteAllEnabled);
    }

    void theSettingsButtonNamesTheCopy()
    {
        Space space = test::sampleSpace("Work");
        // A fixed id makes the bundle ID predictable: it ends in the first eight hex digits,
        // lowercased, so ABCDEF12 becomes abcdef12.
        space.id = *Uuid::parse("ABCDEF12-3456-7890-ABCD-EF1234567890");
        const page::Model model = page::makeModel({space}, SpaceSort::Manual, kNow);
        QCOMPARE(model.rows.front().settingsBundleID, "com.quillfen.Ombrivel.space.abcdef12");
        QCOMPARE(model.rows.front().settingsLabel, "Notification Settings for Slack \u00B7 Work");
        QCOMPARE(page::muteAllTitle(MuteDuration::tomorrow), "Mute All Until Tomorrow");
        QCOMPARE(page::muteTitle(MuteDuration::hour), "Mute For 1 Hour");
    }

    void muteAllAndUnmuteAllStoreTheirDates()
    {
        Space hour = test::sampleSpace("Hour", "Mail", 0);
        // One Space already has a mute running, so muteAll has to replace an earlier end date as
        // well as set a new one. The date comes from the real clock because muteAll is given no
        // moment.
        hour.mutedUntil = currentDate() + 1h;
        const Space other = test::sampleSpace("Other", "Mail", 1);
        m_state->setSpaces({hour, other});

        page::muteAll(*m_state, {hour.id, other.id}, MuteDuration::indefinitely);
        QCOMPARE(m_state->spaceWithID(hour.id)->mutedUntil, std::optional(kDistantFuture));
        QCOMPARE(m_state->spaceWithID(other.id)->mutedUntil, std::optional(kDistantFuture));

        // Unmuting the list drawn earlier skips a Space deleted since.
        page::unmuteAll(*m_state, {Uuid::random(), other.id});
        // The unknown id does not stop the ids after it from being handled. The Space left out of
        // the list keeps its mute, so unmuteAll acts on the ids it is given and not on all muted
        // Spaces.
        QVERIFY(!m_state->spaceWithID(other.id)->mutedUntil);
        QCOMPARE(m_state->spaceWithID(hour.id)->mutedUntil, std::optional(kDistantFuture));
    }

    void thePageFollowsTheState()
    {
        NotificationsPage shown(*m_state, [] {});
        // Without Spaces both buttons are still drawn, only disabled, whereas the pill is not
        // created at all.
        QVERIFY(!shown.body()->findChild<QPushButton*>("muteAll")->isEnabled());
        QVERIFY(!shown.body()->findChild<QPushButton*>("unmuteAll")->isEnabled());
        QVERIFY(!shown.body()->findChild<Pill*>("pill"));

        const Space space = test::sampleSpace("Work", "Mail");
        m_state->setSpaces({space});
        // Widgets are looked up again after each change instead of being kept, since a redraw may
        // replace them.
        QTRY_VERIFY(shown.body()->findChild<QPushButton*>("mute"));
        QCOMPARE(shown.body()->findChild<Pill*>("pill")->text(), page::kAllCanAlert);

        // Muting the row from its menu shows the Unmute button and counts it.
        QMenu* menu = shown.body()->findChild<QPushButton*>("mute")->menu();
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(2)->text(), "Mute Until I Unmute");
        // Triggering the action runs it without opening the menu, which would otherwise wait for a
        // person to choose.
        menu->actions().at(2)->trigger();
        QCOMPARE(m_state->spaceWithID(space.id)->mutedUntil, std::optional(kDistantFuture));
        QTRY_VERIFY(shown.body()->findChild<QPushButton*>("unmute"));
        QCOMPARE(shown.body()->findChild<Pill*>("pill")->text(), "1 of 1 muted");
        // The Space is read back from the state because the local copy was made before the mute.
        // Storing that copy would unmute it, and the picture and the unmuteAll step below need it
        // muted.
        m_state->setSpaces({*m_state->spaceWithID(space.id), test::sampleSpace("Home", "Mail", 1)});
        test::PageHost(AppPage::notifications, new NotificationsPage(*m_state, [] {})).shoot("notifications");

        shown.body()->findChild<QPushButton*>("unmuteAll")->click();
        QVERIFY(!m_state->spaceWithID(space.id)->mutedUntil);
        QTRY_VERIFY(shown.body()->findChild<QPushButton*>("mute"));
    }
};

QTEST_MAIN(NotificationsPageTest)
#include "NotificationsPageTest.moc"
