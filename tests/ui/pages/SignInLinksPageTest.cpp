/*
 * Tests which Spaces can lend their sign-in links, and what the page shows while one does. The
 * model tests pass in a scheme lookup, a route and calendar settings, so no app, running lending
 * or local clock format affects the texts. The widget tests use a real AppState: one changes the
 * duration and the sort, the other lends links and gives them back through the card. State is
 * checked right after an action, and the drawn page is waited for.
 */
#include "PageHost.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"
#include "tests/state/SpaceFixture.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/MiniStep.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/pages/SignInLinksPage.h"
#include "ui/pages/SignInLinksPageModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace ovl;
namespace page = ovl::signin_links_page;

namespace {

// A fixed time zone and locale keep the end time's text the same on every machine. The moment
// 1800000000 is 28800 seconds into its UTC day, which is 8:00 in the morning.
const platform::CalendarSettings kCalendar{"UTC", "en_US"};

// The apps of the test: Mail has five schemes, Notes none, Chat is not installed.
std::optional<std::vector<std::string>> schemesOf(const Space& space)
{
    if (space.source.name == "Mail")
        return std::vector<std::string>{"mail", "mailto", "mail-auth", "mail-beta", "mail-old"};
    // An empty list and no value are different answers, but both send the Space to the footnote
    // instead of the rows.
    if (space.source.name == "Notes")
        return std::vector<std::string>{};
    return std::nullopt;
}

// Works on its own copy, so the Space passed in stays without a build.
Space built(Space space)
{
    space.build = BuildInfo{"/tmp/copy.app", "1", "1.0", test::dateAt(1700000000), 7};
    return space;
}

} // namespace

// The Sign-in links page: which Spaces can borrow links, the lending under way and
// the widget drawn from the state.
class SignInLinksPageTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;

protected:
    void setUpCase() override { m_dialogs = std::make_unique<test::ScriptedDialogs>(); }

private slots:
    void withoutSpacesOnlyTheEmptyRow()
    {
        const page::Model model = page::makeModel({}, SpaceSort::Manual, schemesOf, std::nullopt);
        QVERIFY(model.showsNoSpaces);
        QVERIFY(!model.showsNothingToLend);
        QVERIFY(!model.lending);
        QVERIFY(!model.footnote);
        QCOMPARE(page::steps().size(), std::size_t(3));
        QCOMPARE(page::minutesTitle(15), "15 minutes");
    }

    void spacesSplitIntoLendableAndTheRest()
    {
        const Space chat = test::sampleSpace("Team", "Chat", 0);
        const Space notes = test::sampleSpace("Home", "Notes", 1);
        const Space work = built(test::sampleSpace("Work", "Mail", 2));
        const Space fresh = test::sampleSpace("Fresh", "Mail", 3); // never built

        // Notes is passed first but has order 1 against Chat's 0, so the footnote names Chat
        // first.
        const page::Model none = page::makeModel({notes, chat}, SpaceSort::Manual, schemesOf, std::nullopt);
        QVERIFY(none.showsNothingToLend);
        QCOMPARE(*none.footnote,
                 "Signs in inside the app, nothing to lend: Chat \u00B7 Team, Notes \u00B7 Home.");
        // The footnote follows the list order too.
        const Space zed = test::sampleSpace("Zed", "Notes", 0);
        // Ann is passed first but ordered second, and comes first by name. The two calls below
        // differ only in the sort, and so must give opposite orders.
        const Space ann = test::sampleSpace("Ann", "Notes", 1);
        QCOMPARE(*page::makeModel({ann, zed}, SpaceSort::Manual, schemesOf, std::nullopt).footnote,
                 "Signs in inside the app, nothing to lend: Notes \u00B7 Zed, Notes \u00B7 Ann.");
        QCOMPARE(*page::makeModel({ann, zed}, SpaceSort::Name, schemesOf, std::nullopt).footnote,
                 "Signs in inside the app, nothing to lend: Notes \u00B7 Ann, Notes \u00B7 Zed.");

        // The route carries four of Mail's five schemes. The card must list these four and not the
        // five from the lookup.
        const LinkRouter::Route route{work.id,
                                      {"mail", "mailto", "mail-auth", "mail-beta"},
                                      "com.example.mail",
                                      test::dateAt(1800000000)};
        const page::Model model =
            page::makeModel({fresh, chat, work, notes}, SpaceSort::Manual, schemesOf, route, kCalendar);
        QVERIFY(!model.showsNothingToLend);
        // Both Mail Spaces become rows, the unbuilt one too. Work has order 2 and Fresh order 3,
        // so Work is rows[0] whatever the order they were passed in.
        QCOMPARE(model.rows.size(), std::size_t(2));
        QCOMPARE(model.rows[0].title, "Mail \u00B7 Work");
        // A row shows only the first three of the five schemes, while the card further down names
        // all that are lent.
        QCOMPARE(model.rows[0].detail, "mail://  mailto://  mail-auth://");
        QVERIFY(model.rows[0].lending);
        QVERIFY(!model.rows[1].lending);
        // Fresh has schemes to lend but no build, so its row is listed without being able to send.
        QVERIFY(!model.rows[1].canSend);
        QVERIFY(model.lending);
        QCOMPARE(model.lending->title, "Sign-in links open in Mail \u00B7 Work");
        QCOMPARE(model.lending->schemes,
                 "mail://, mailto://, mail-auth://, mail-beta:// links go here until ");
        // The character before AM is a narrow no-break space, not a plain one, so a retyped text
        // would not match.
        QCOMPARE(model.lending->until, "8:00\u202FAM");
        QCOMPARE(model.lending->end, ". Sign in now, in the copy.");

        // A lending whose Space is gone shows no card.
        QVERIFY(!page::makeModel({fresh, chat}, SpaceSort::Manual, schemesOf, route, kCalendar).lending);
    }

    void thePageFollowsTheStateAndStoresTheDuration()
    {
        OVL_QREQUIRE_DISPLAY();
        auto* shown = new SignInLinksPage(ActionContext{*m_state, *m_dialogs}, [] {});
        test::PageHost host(AppPage::links, shown);
        QVERIFY(shown->body()->findChild<NoSpacesRow*>());
        QCOMPARE(shown->body()->findChildren<MiniStep*>().size(), 3);

        auto* minutes = shown->body()->findChild<QComboBox*>("minutes");
        QCOMPARE(minutes->count(), 4);
        QCOMPARE(minutes->currentText(), "10 minutes");
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user. The signal is therefore emitted by hand, and index 3 stands for 30 minutes.
        minutes->setCurrentIndex(3);
        emit minutes->activated(3);
        QCOMPARE(m_state->prefs().linkRouteMinutes(), std::int64_t(30));

        // The catalogue of this test knows no apps: every Space signs in inside its app.
        m_state->setSpaces({test::sampleSpace("B", "Mail", 0), test::sampleSpace("A", "Mail", 1)});
        QTRY_VERIFY(shown->body()->findChild<QWidget*>("nothingToLend"));
        QCOMPARE(shown->body()->findChild<QLabel*>("footnote")->text(),
                 "Signs in inside the app, nothing to lend: Mail \u00B7 B, Mail \u00B7 A.");
        // Only the preference changes here, not the Spaces, so the page must redraw for a new sort
        // alone.
        m_state->prefs().setSort(SpaceSort::Name);
        QTRY_COMPARE(shown->body()->findChild<QLabel*>("footnote")->text(),
                     "Signs in inside the app, nothing to lend: Mail \u00B7 A, Mail \u00B7 B.");
        // The box is looked up again because the page has been redrawn since. Its text shows that
        // a redraw takes the duration from the stored preference.
        QCOMPARE(shown->body()->findChild<QComboBox*>("minutes")->currentText(), "30 minutes");
        host.shoot("signin-links");
    }

    // A lending under way shows its card, and giving the links back there ends it.
    void theLendingCardGivesTheLinksBack()
    {
        OVL_QREQUIRE_DISPLAY();
        // Unset before anything is lent, so that the test does not depend on the desktop it is run
        // from.
        m_env->setVariable("XDG_CURRENT_DESKTOP", std::nullopt);
        const Space work = test::builtSpace(*m_env, "Work");
        m_state->setSpaces({work});
        auto* shown = new SignInLinksPage(ActionContext{*m_state, *m_dialogs}, [] {});
        test::PageHost host(AppPage::links, shown);
        QVERIFY(!shown->body()->findChild<QWidget*>("lending"));

        m_state->links().lend(work, {"samplelogin", "sample-auth"}, 10);
        QVERIFY(m_state->links().isLending(work.id));
        QTRY_VERIFY(shown->body()->findChild<QWidget*>("lending"));
        // The labels are searched inside the card only, so the same title in a row elsewhere on
        // the page cannot satisfy the check. The pointer is used only until the links are given
        // back, which removes the card.
        const QWidget* card = shown->body()->findChild<QWidget*>("lending");
        QStringList texts;
        for (const QLabel* label : card->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Sign-in links open in Slack \u00B7 Work"));
        const QLabel* line = card->findChild<QLabel*>("lendingLine");
        // The end time comes from the real clock, so only the text on either side of it is
        // compared. The bold tags are part of the label's text.
        QVERIFY(line->text().startsWith("samplelogin://, sample-auth:// links go here until <b>"));
        QVERIFY(line->text().endsWith("</b>. Sign in now, in the copy."));
        host.shoot("signin-links-lending");

        shown->body()->findChild<QPushButton*>("giveBackNow")->click();
        // The route is gone as soon as the click returns, and the card follows with the next
        // redraw.
        QVERIFY(!m_state->links().route());
        QTRY_VERIFY(!shown->body()->findChild<QWidget*>("lending"));
    }
};

QTEST_MAIN(SignInLinksPageTest)
#include "SignInLinksPageTest.moc"
