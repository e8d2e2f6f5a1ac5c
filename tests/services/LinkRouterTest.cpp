/*
 * Lends URL schemes to fixture copies through a real LinkRouter and checks who the desktop then
 * names as handler, what is stored in the defaults and when the lending ends. Before each test,
 * init() writes a registered source app and two copies with the same two schemes into a fresh
 * environment. Handlers are mostly read through a separate tool and the stored route through the
 * defaults store, so what the router merely remembers is not enough to pass. Time moves either by
 * rescheduling the expiry or by giving the router a clock of the test's own.
 */
#include "services/LinkRouter.h"

#include "builder/AppInfo.h"
#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "FixtureCopy.h"
#include "model/preferences/Preferences.h"
#include "platform/AppRegistration.h"
#include "platform/DefaultHandlers.h"
#include "platform/DefaultsStore.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace ovl;
using namespace std::chrono_literals;
using ovl::test::FixtureBundle;
using ovl::test::FixtureCopy;

namespace {

// Has to equal the bundle ID that FixtureBundle and sampleSpace use by default, since it is not
// passed to them.
const std::string kSourceID = "com.example.sample";
const std::string kSourceEntry = kSourceID + ".desktop";

// The handler as the desktop's own tool reports it.
std::string handler(const std::string& scheme)
{
    auto result = ovl::test::runCommand({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme});
    std::string out = result.output;
    // The tool ends its answer with a newline, which would spoil the comparisons. With no handler
    // the output is empty and stays so.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string entryOf(const Space& space)
{
    return space.copyBundleID() + ".desktop";
}

platform::DefaultsStore defaults()
{
    return platform::DefaultsStore(Preferences::kDefaultsDomain);
}

// Empty when the key is missing, when the value is not raw data and when the bytes are no valid
// route. Tests that must tell these apart ask contains() as well.
std::optional<LinkRouter::Route> storedRoute()
{
    auto value = defaults().value(LinkRouter::kDefaultsKey);
    if (!value || !value->as<platform::PropertyData>())
        return std::nullopt;
    const auto& data = *value->as<platform::PropertyData>();
    return LinkRouter::Route::fromJson(std::string(data.begin(), data.end()));
}

} // namespace

class LinkRouterTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Comes first: the files and the registration below go into this environment's folders.
        m_env = std::make_unique<ovl::test::TestEnvironment>();
        // With no desktop named, lists that belong to one desktop play no part in the lookup, so
        // the answer does not depend on the session the test runs in.
        m_env->setVariable("XDG_CURRENT_DESKTOP", std::nullopt);
        // The original app, known to the desktop as installed apps are.
        FixtureBundle source;
        source.urlSchemes = {"samplelogin", "sample-auth"};
        m_source = source.write(m_env->ovlRoot() / "Applications");
        QCOMPARE(platform::registerApplication(m_source), 0);
        // The copies are only written, not registered; a test below relies on the second having no
        // desktop entry until it is lent to.
        m_copyA = FixtureCopy::write(test::sampleSpace("Work", "Sample"), m_env->root() / "A", "/bin/true",
                                     {"samplelogin", "sample-auth"});
        m_copyB = FixtureCopy::write(test::sampleSpace("Home", "Sample"), m_env->root() / "B", "/bin/true",
                                     {"samplelogin", "sample-auth"});
    }
    void cleanup() { m_env.reset(); }

    void aLendingHandsTheSchemesToTheCopyUntilItEnds()
    {
        LinkRouter router;
        QSignalSpy routeChanged(&router, &LinkRouter::routeChanged);
        // The router reads the clock at some moment between this one and the check below, so the
        // end must lie between the two readings plus 10 minutes, or 600 s.
        const Date before = currentDate();
        router.lend(m_copyA.space, {"samplelogin", "sample-auth"}, 10);

        QCOMPARE(handler("samplelogin"), entryOf(m_copyA.space));
        QCOMPARE(handler("sample-auth"), entryOf(m_copyA.space));
        QVERIFY(router.isLending(m_copyA.space.id));
        QVERIFY(!router.isLending(m_copyB.space.id));
        // One signal for the whole lending, not one for each scheme.
        QCOMPARE(routeChanged.count(), 1);
        const auto route = *router.route();
        QCOMPARE(route.schemes, (std::vector<std::string>{"samplelogin", "sample-auth"}));
        QCOMPARE(route.sourceBundleID, kSourceID);
        QVERIFY(route.until >= before + 600s && route.until <= currentDate() + 600s);
        QCOMPARE(storedRoute(), router.route());
        QVERIFY(router.isExpiryArmed());

        // The end, brought forward.
        router.scheduleExpiry(currentDate() + 300ms);
        QTRY_VERIFY_WITH_TIMEOUT(!router.route(), 10000);
        QCOMPARE(handler("samplelogin"), kSourceEntry);
        QCOMPARE(handler("sample-auth"), kSourceEntry);
        QVERIFY(!defaults().contains(LinkRouter::kDefaultsKey));
        QCOMPARE(routeChanged.count(), 2);
        QVERIFY(!router.isExpiryArmed());
    }

    void lendingToAnotherSpaceGivesTheLinksBackFirst()
    {
        // The router reads this variable by reference. It stands still until the test moves it, so
        // ends can be compared exactly.
        Date now = currentDate();
        LinkRouter router([&] { return now; });
        router.lend(m_copyA.space, {"samplelogin"}, 10);
        QCOMPARE(router.route()->until, now + 10min);
        // The second Space's copy is not registered yet: lending makes it known.
        QVERIFY(!platform::DefaultHandlers::findDesktopEntry(entryOf(m_copyB.space)));
        router.lend(m_copyB.space, {"samplelogin", "sample-auth"}, 10);
        QCOMPARE(handler("samplelogin"), entryOf(m_copyB.space));
        QCOMPARE(handler("sample-auth"), entryOf(m_copyB.space));
        QVERIFY(router.isLending(m_copyB.space.id));
        QVERIFY(!router.isLending(m_copyA.space.id));

        // Tells the new lending from the old: the first ended at start + 10 min, this one must end
        // at start + 11 min.
        now += 1min;
        router.lend(m_copyB.space, {"samplelogin"}, 10);
        QCOMPARE(router.route()->until, now + 10min);
        QCOMPARE(handler("sample-auth"), kSourceEntry); // given back before the new lending
        QCOMPARE(handler("samplelogin"), entryOf(m_copyB.space));
    }

    void aLendingThatFailsPartWayGivesBackWhatItTook()
    {
        LinkRouter router;
        router.lend(m_copyB.space, {"four"}, 10); // a lending before, ended by the next one
        // Created after the first lending so that its signal is not counted. The single signal
        // expected covers the failing call, in which the route goes from the earlier lending to
        // none.
        QSignalSpy routeChanged(&router, &LinkRouter::routeChanged);
        bool failed = false;
        try {
            // The bad scheme stands third: two good ones come before it and have to be given back.
            router.lend(m_copyA.space, {"samplelogin", "sample-auth", "not a scheme", "four"}, 10);
        } catch (const std::exception& error) {
            failed = true;
            QVERIFY(std::string(error.what()).find("not a scheme") != std::string::npos);
        }
        QVERIFY(failed);
        QCOMPARE(handler("samplelogin"), kSourceEntry);
        QCOMPARE(handler("sample-auth"), kSourceEntry);
        QCOMPARE(handler("four"), kSourceEntry); // the earlier lending stays ended; untouched since
        QVERIFY(!router.route());
        QVERIFY(!router.isExpiryArmed());
        QVERIFY(!defaults().contains(LinkRouter::kDefaultsKey));
        QCOMPARE(routeChanged.count(), 1);
    }

    void nothingHappensWithoutSchemesOrWithoutABuild()
    {
        LinkRouter router;
        Space unbuilt = m_copyA.space;
        unbuilt.build.reset();
        router.lend(unbuilt, {"samplelogin"}, 10);
        router.lend(m_copyA.space, {}, 10);
        QVERIFY(!router.route());
        // The file with the user's choices does not even exist, so neither call wrote a handler.
        // Registering the source in init() does not create it either.
        QVERIFY(!std::filesystem::exists(platform::DefaultHandlers::userListFile()));
    }

    void aLendingOutlivesTheProgram()
    {
        const Date lentAt = currentDate();
        {
            // The inner block destroys the router while its lending is still running, as the
            // program's exit would.
            LinkRouter router;
            router.lend(m_copyA.space, {"samplelogin"}, 1);
        }
        QCOMPARE(handler("samplelogin"), entryOf(m_copyA.space));

        // Started again before the end: shown as current, ended at its time, at
        // least a second from the start. The clock starts 400 ms before the stored
        // end, however long the lines above took.
        {
            const Date until = storedRoute()->until;
            QVERIFY(until >= lentAt + 60s);
            const Date started = currentDate();
            // Runs at normal speed from 400 ms before the stored end. Without the minimum of one
            // second the lending would end after about 400 ms, which the elapsed time checked
            // below would show.
            LinkRouter router([=] { return until - 400ms + (currentDate() - started); });
            QElapsedTimer clock;
            clock.start();
            QVERIFY(router.isLending(m_copyA.space.id));
            QVERIFY(router.route()->until >= lentAt + 60s);
            QTRY_VERIFY_WITH_TIMEOUT(!router.route(), 10000);
            // The stopwatch starts after the constructor, so the limit lies 50 ms under the full
            // second.
            QVERIFY2(clock.elapsed() >= 950, std::to_string(clock.elapsed()).c_str());
            QCOMPARE(handler("samplelogin"), kSourceEntry);
            QVERIFY(!defaults().contains(LinkRouter::kDefaultsKey));
        }

        // Started again after the end: given back right after the start.
        {
            LinkRouter router;
            router.lend(m_copyA.space, {"samplelogin"}, 1);
        }
        // The lending lasts 60 s and this clock is 61 s ahead, so the end has already passed when
        // the router starts.
        LinkRouter router([] { return currentDate() + 61s; });
        QTRY_VERIFY_WITH_TIMEOUT(!router.route(), 5000);
        QCOMPARE(handler("samplelogin"), kSourceEntry);
        QVERIFY(!defaults().contains(LinkRouter::kDefaultsKey));
    }

    void whenTheOriginalAppIsGoneTheSchemesStayWithTheCopy()
    {
        LinkRouter router;
        router.lend(m_copyA.space, {"samplelogin"}, 10);
        // Deleted, as users delete apps: its desktop entry stays behind.
        std::filesystem::remove_all(m_source);
        // The lending still ends in full, with route and stored key gone. Only the handler is left
        // alone, since the remaining entry names an app that no longer exists.
        router.giveBack();
        QVERIFY(!router.route());
        QVERIFY(!defaults().contains(LinkRouter::kDefaultsKey));
        QCOMPARE(handler("samplelogin"), entryOf(m_copyA.space));
    }

    void anInstalledProgramThatIsNoBundleGetsItsSchemesBack()
    {
        m_env->writeFile(m_env->dataHome() / "applications/org.example.chat.desktop",
                         "[Desktop Entry]\nType=Application\nName=Chat\nExec=/bin/true %U\n"
                         "MimeType=x-scheme-handler/chatlogin;\n");
        Space space = m_copyA.space;
        // This ID plus ".desktop" is the name of the entry written above, which is all there is to
        // find the program by.
        space.source.bundleID = "org.example.chat";
        LinkRouter router;
        router.lend(space, {"chatlogin"}, 10);
        QCOMPARE(handler("chatlogin"), entryOf(space));
        router.giveBack();
        QCOMPARE(handler("chatlogin"), std::string("org.example.chat.desktop"));
    }

    void aLendingWithNoJsonFormIsNotStored()
    {
        Space space = m_copyA.space;
        // The byte 0xff never occurs in UTF-8, and JSON text cannot carry it. The lending still
        // works, but only this router knows of it.
        space.source.bundleID = "com.example.\xff"; // not UTF-8
        LinkRouter router;
        router.lend(space, {"samplelogin"}, 10);
        QVERIFY(router.isLending(space.id));
        QVERIFY(!defaults().contains(LinkRouter::kDefaultsKey));
    }

    void anUnreadableStoredRouteIsIgnoredAndKept()
    {
        const std::string text = R"({"spaceID":"not-a-uuid","schemes":[],"sourceBundleID":"x","until":1})";
        // Stored as raw data, the type a real route has, so it is the content that fails: good
        // JSON, but no valid space ID.
        defaults().setValue(LinkRouter::kDefaultsKey, platform::PropertyData(text.begin(), text.end()));
        LinkRouter router;
        QVERIFY(!router.route());
        // With no current route, giving back must not touch the stored value.
        router.giveBack();
        QVERIFY(defaults().contains(LinkRouter::kDefaultsKey));
    }

    void aBuildTakesTheAppsSchemesBackFromEveryCopy()
    {
        // Another app (neither a copy nor the original) holds one scheme.
        m_env->writeFile(m_env->dataHome() / "applications/other.desktop",
                         "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %U\n");
        LinkRouter router;
        router.lend(m_copyA.space, {"samplelogin"}, 10);
        // The lending took only the other scheme, so this one can go to the other app without
        // disturbing it.
        platform::DefaultHandlers::setHandlerForScheme("sample-auth", "other.desktop");

        AppInfo app;
        app.url = m_source;
        app.bundleID = kSourceID;
        // One scheme held by a copy, one by another app and one by nobody; only the first may
        // change hands.
        app.urlSchemes = {"samplelogin", "sample-auth", "unclaimed"};
        LinkRouter::reclaimSchemes(app);
        QCOMPARE(handler("samplelogin"), kSourceEntry);
        QCOMPARE(handler("sample-auth"), std::string("other.desktop"));
        QVERIFY(!platform::DefaultHandlers::handlerForScheme("unclaimed"));
        QVERIFY(router.isLending(m_copyA.space.id)); // the recorded lending ends at its time
    }

    void theStoredFormIsCompactJsonWithSecondsSince2001()
    {
        LinkRouter::Route route;
        route.spaceID = *Uuid::parse("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
        route.schemes = {"a", "b+c"};
        route.sourceBundleID = kSourceID;
        // 978307200 is the start of 2001 (UTC) in Unix time, so this is 100.25 s after it. A
        // quarter second is exact in binary, so it survives the round trip unchanged.
        route.until = Date(std::chrono::seconds(978307200 + 100)) + 250ms;
        const std::string json = route.toJson();
        QVERIFY(json.find("\"spaceID\":\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"") != std::string::npos);
        QVERIFY(json.find("\"until\":100.25") != std::string::npos);
        QVERIFY(json.find(' ') == std::string::npos);
        QCOMPARE(LinkRouter::Route::fromJson(json), std::optional(route));

        const std::string valid = R"("spaceID":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","schemes":["a"],)"
                                  R"("sourceBundleID":"s")";
        // A whole number is accepted as the end, and unknown keys are ignored.
        QVERIFY(LinkRouter::Route::fromJson("{" + valid + R"(,"until":5,"extra":1})"));
        // In order: no end, an end that is text, an end too large for a date, JSON that is no
        // object, and text that is no JSON.
        for (const std::string& bad :
             {"{" + valid + "}", "{" + valid + R"(,"until":"5"})", "{" + valid + R"(,"until":1e300})",
              std::string("[]"), std::string("x")})
            QVERIFY2(!LinkRouter::Route::fromJson(bad), bad.c_str());
    }

private:
    std::unique_ptr<ovl::test::TestEnvironment> m_env;
    // One test deletes this bundle; init() writes it again for the next.
    std::filesystem::path m_source;
    FixtureCopy m_copyA, m_copyB;
};

// Needs no display, yet still has the event loop that timers and the QTRY waits depend on.
QTEST_GUILESS_MAIN(LinkRouterTest)
#include "LinkRouterTest.moc"
