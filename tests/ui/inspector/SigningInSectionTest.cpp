#include "CardHarness.h"
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "StateTestCase.h"
#include "tests/state/SpaceFixture.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "platform/Environment.h"
#include "services/LinkRouter.h"
#include "state/AppState.h"
#include "ui/foundation/RowText.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SigningInSection.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ovl;
namespace section = ovl::signing_in_section;

namespace {

const platform::CalendarSettings kCalendar{"UTC", "en_US"};

} // namespace

// The Signing In card: the offer to lend the original app's sign-in links, the lending
// while it lasts, and the hand-over between two Spaces through the real link router.
class SigningInSectionTest : public test::StateTestCase {
    Q_OBJECT

protected:
    void prepareEnvironment() override { m_env->setVariable("XDG_CURRENT_DESKTOP", std::nullopt); }

private slots:
    void theOfferNamesAtMostTwoSchemes()
    {
        const std::pair<std::vector<std::string>, QString> cases[] = {
            {{},
             "Sign in right inside the copy. If the browser hands you back to the original app, send sign-in "
             "links here first."},
            {{"slack"},
             "Your browser hands logins back with slack:// links, which open the original. Send them here "
             "while you sign in."},
            {{"a", "b", "c"},
             "Your browser hands logins back with a:// and b:// links, which open the original. Send them "
             "here "
             "while you sign in."},
        };
        for (const auto& [schemes, detail] : cases)
            QCOMPARE(section::schemesDetail(schemes), detail);
    }

    void theLendingShowsOnlyOnTheSpaceThatHasIt()
    {
        Space work = test::sampleSpace("Work", "Chat");
        const Space other = test::sampleSpace("Other", "Chat");
        const LinkRouter::Route route{work.id, {"chatlogin"}, "com.example.chat", test::dateAt(1800000000)};

        section::Model model = section::makeModel(work, {"chatlogin"}, std::nullopt, 10, kCalendar);
        QVERIFY(!model.lending);
        QVERIFY(!model.canSend); // never built
        QCOMPARE(model.sendTitle, "Send Sign-in Links Here for 10 Minutes");

        model = section::makeModel(work, {}, route, 15, kCalendar);
        QVERIFY(model.lending);
        QCOMPARE(model.until, "8:00\u202FAM");
        QCOMPARE(model.giveBackTitle, "Give Links Back to Chat");

        work.build = BuildInfo{"/tmp/copy.app", "1", "1.0", test::dateAt(1700000000), 7};
        model = section::makeModel(other, {}, route, 15, kCalendar);
        QVERIFY(!model.lending);
        QCOMPARE(model.sendTitle, "Send Sign-in Links Here for 15 Minutes");
        QVERIFY(section::makeModel(work, {}, std::nullopt, 15).canSend);
    }

    // Two built Spaces of an app with sign-in links in the catalogue: sending from one
    // takes the links from the other, giving back ends the lending everywhere.
    void sendingMovesTheLinksBetweenSpaces()
    {
        OVL_QREQUIRE_DISPLAY();
        test::FixtureBundle chat;
        chat.bundleName = "Chat";
        chat.bundleID = "com.example.chat";
        chat.urlSchemes = {"chatlogin", "chat-auth", "chat-old"};
        const std::string chatPath = chat.write(platform::homeFolder() / "Applications").string();
        const auto ofChat = [&chatPath](Space space) {
            space.source = {"com.example.chat", "Chat", chatPath, "1.0"};
            return space;
        };
        const Space x = ofChat(test::builtSpace(*m_env, "X", 0));
        Space y = ofChat(test::builtSpace(*m_env, "Y", 1));
        Space fresh = ofChat(test::sampleSpace("Fresh", "Chat", 2));
        m_state->setSpaces({x, y, fresh});
        QSignalSpy scanned(&m_state->catalog(), &AppCatalog::appsChanged);
        m_state->catalog().refresh();
        // A scan of the app folders runs in the background; a busy machine can take
        // longer than QTRY's five seconds over it.
        QTRY_VERIFY_WITH_TIMEOUT(!scanned.isEmpty(), 20000);

        test::CardHarness onX(*m_state);
        onX.make(x.id, makeSigningInSection);
        test::CardHarness onY(*m_state);
        onY.make(y.id, makeSigningInSection);
        test::CardHarness onFresh(*m_state);
        onFresh.make(fresh.id, makeSigningInSection);
        const auto lending = [](const test::CardHarness& card) {
            return !card.find<QWidget>("lending")->isHidden();
        };
        QVERIFY(!lending(onX) && !lending(onY));
        QCOMPARE(onX.find<RowText>("offer")->title(), "Signing in through your browser?");
        QCOMPARE(*onX.find<RowText>("offer")->detail(),
                 "Your browser hands logins back with chatlogin:// and chat-auth:// links, which open the "
                 "original. Send them here while you sign in.");
        QVERIFY(onX.find<QPushButton>("sendLinks")->isEnabled());
        QVERIFY(!onFresh.find<QPushButton>("sendLinks")->isEnabled());
        onX.shoot("inspector-signing-in");

        // The length follows the preference at once.
        m_state->prefs().setLinkRouteMinutes(5);
        QCOMPARE(onY.find<QPushButton>("sendLinks")->text(), "Send Sign-in Links Here for 5 Minutes");

        // The copy is registered with the desktop in the background; the lending follows.
        onX.find<QPushButton>("sendLinks")->click();
        QTRY_VERIFY(m_state->links().isLending(x.id));
        QVERIFY(!m_state->alert());
        QCOMPARE(m_state->links().route()->schemes,
                 (std::vector<std::string>{"chatlogin", "chat-auth", "chat-old"}));
        QVERIFY(lending(onX) && !lending(onY));
        QVERIFY(onX.find<QPushButton>("sendLinks")->isHidden());
        QCOMPARE(onX.find<QPushButton>("giveBack")->text(), "Give Links Back to Chat");
        const QString line = onX.find<QLabel>("lendingLine")->text();
        QVERIFY2(line.startsWith("Links go to this Space until <span style=\"font-weight:600\">") &&
                     line.endsWith("</span>"),
                 qPrintable(line));
        onX.shoot("inspector-signing-in-lending");

        onY.find<QPushButton>("sendLinks")->click();
        QTRY_VERIFY(m_state->links().isLending(y.id));
        QVERIFY(!lending(onX) && lending(onY));

        onY.find<QPushButton>("giveBack")->click();
        QVERIFY(!m_state->links().route());
        QVERIFY(!lending(onX) && !lending(onY));

        // Out of the catalogue the card explains signing in inside the copy, yet the
        // button still asks the app itself, and here the app has links to lend.
        y.source.bundleID = "com.example.unlisted";
        m_state->setSpaces({x, y, fresh});
        QCOMPARE(*onY.find<RowText>("offer")->detail(),
                 "Sign in right inside the copy. If the browser hands you back to the original app, send "
                 "sign-in links here first.");
        onY.find<QPushButton>("sendLinks")->click();
        QTRY_VERIFY(m_state->links().isLending(y.id));
        m_state->links().giveBack();
    }
};

QTEST_MAIN(SigningInSectionTest)
#include "SigningInSectionTest.moc"
