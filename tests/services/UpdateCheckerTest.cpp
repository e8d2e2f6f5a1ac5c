/*
 * Tests how the app learns of a newer release from two sources, a web site and an API, both played
 * by HTTP servers inside the test. The first part feeds rows of data to the pure steps: comparing
 * versions, deciding whether a check is due, decoding answers and resolving links. The rest drives
 * whole checks and looks at the offer, the error, the date of the last check and the requests the
 * servers saw. That date also lives in the defaults store and is read when a checker is created,
 * so tests that change it store it first and create the checker afterwards.
 */
#include "LoopbackHttpServer.h"
#include "OpenedLinks.h"
#include "QtTestSupport.h"

#include "model/preferences/Preferences.h"
#include "platform/BundleInfo.h"
#include "platform/DefaultsStore.h"
#include "services/UpdateChecker.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <memory>

using namespace ovl;
using namespace std::chrono_literals;
using test::LoopbackHttpServer;

// Lets a data row carry an optional text, in which no value (an answer refused, a link absent)
// stays distinct from an empty text.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Bound from both sides by the tests below: the answer delayed by 300 ms must still arrive in
// time, and the one delayed by 3000 ms must not.
constexpr auto kShortTimeout = 400ms;

QByteArray json(const char* text)
{
    return QByteArray(text);
}

// Opens the store of the app's own domain anew on each call, so the tests read and write the same
// values as the checker.
platform::DefaultsStore defaults()
{
    return platform::DefaultsStore(Preferences::kDefaultsDomain);
}

} // namespace

// The two servers and the environment are created anew for each test and each row. Checkers are
// local to the tests and so are gone before cleanup takes the servers away.
class UpdateCheckerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    // Plays the web site, which publishes its release as a file below /ombrivel.
    std::unique_ptr<LoopbackHttpServer> m_site;
    // Plays the API, whose address has no path of its own.
    std::unique_ptr<LoopbackHttpServer> m_api;

    // The site lives under a path of its own, so path handling shows.
    QUrl siteURL() const { return m_site->url(QStringLiteral("/ombrivel")); }

    // The addresses are handed over as a function reading the servers of this fixture, so both
    // must exist for as long as the checker may ask for them.
    std::unique_ptr<UpdateChecker> makeChecker()
    {
        return std::make_unique<UpdateChecker>(
            [this] {
                return UpdateChecker::Sources{siteURL(), m_api->url()};
            },
            kShortTimeout);
    }

    // A later call replaces the earlier answer, which lets a test change the release, or break the
    // site, between two checks.
    void serveSite(LoopbackHttpServer::Response response)
    {
        m_site->route("/ombrivel/updates.json", response);
    }
    // Several tests leave this out, and the API then counts as a source that fails.
    void serveAPI(LoopbackHttpServer::Response response) { m_api->route("/api/app/latest", response); }

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_site = std::make_unique<LoopbackHttpServer>();
        m_api = std::make_unique<LoopbackHttpServer>();
    }
    void cleanup()
    {
        // Reverse order of creation: the servers go while their environment still stands.
        m_api.reset();
        m_site.reset();
        m_env.reset();
    }

    // Versions are split at the dots and compared part by part as whole numbers. Missing parts
    // count as 0, empty parts are dropped, and a part that is not a number counts as 0.
    void versionComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        // As text "1.10" would come before "1.9"; as numbers 10 beats 9.
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << true;
        QTest::newRow("1.9 < 1.10") << "1.9"
                                    << "1.10" << false;
        QTest::newRow("1.0.1 > 1.0") << "1.0.1"
                                     << "1.0" << true;
        // The missing second part counts as 0, so neither of the two is newer, whichever way round
        // they are compared.
        QTest::newRow("1.0 = 1") << "1.0"
                                 << "1" << false;
        QTest::newRow("1 = 1.0") << "1"
                                 << "1.0" << false;
        // The first parts, 2 and 1, decide it; what "0-beta" is worth does not matter here.
        QTest::newRow("2.0-beta > 1.9") << "2.0-beta"
                                        << "1.9" << true;
        QTest::newRow("1.2b = 1.2.0") << "1.2b"
                                      << "1.2" << false;
        // "2b" is not a whole number and counts as 0, so this compares 1.2 with 1.0.
        QTest::newRow("1.2 > 1.2b") << "1.2"
                                    << "1.2b" << true;
        QTest::newRow("empty = 0") << ""
                                   << "0" << false;
        // The empty part between the dots is dropped, not read as 0. The row with the sides
        // swapped is what proves it: read as 1.0.2, the right side would make 1.2 the newer one.
        QTest::newRow("1..2 = 1.2") << "1..2"
                                    << "1.2" << false;
        QTest::newRow("1.2 = 1..2") << "1.2"
                                    << "1..2" << false;
        // A sign is accepted as part of the number, so this is minus one and not an unreadable
        // part worth 0. The swapped row tells the two readings apart, as 0 is newer than -1 but
        // not newer than 0.
        QTest::newRow("-1 < 0") << "-1"
                                << "0" << false;
        QTest::newRow("0 > -1") << "0"
                                << "-1" << true;
        QTest::newRow("+2 > 1") << "+2"
                                << "1" << true;
        // Twenty digits are more than 64 bits can hold. The part becomes 0 instead of a huge or
        // wrapped number, so such a version is not offered as newer than 1.
        QTest::newRow("overflow counts as 0") << "99999999999999999999"
                                              << "1" << false;
        // Dropping the empty first part leaves a plain 2, which beats 1.9; read as 0.2 it would
        // lose.
        QTest::newRow("leading dot dropped") << ".2"
                                             << "1.9" << true;
        // The part is " 5" with its blank, which is not accepted as a number, so 1.0 meets 1.0.
        QTest::newRow("blank inside is 0") << "1. 5"
                                           << "1.0" << false;
    }
    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(a, b), newer);
    }

    // Twenty hours are 72000 seconds, and the check is due only once more than that has passed.
    void launchCheckIsDueAfterTwentyHours_data()
    {
        QTest::addColumn<std::optional<qint64>>("secondsAgo");
        QTest::addColumn<bool>("due");
        QTest::newRow("never checked") << std::optional<qint64>() << true;
        QTest::newRow("19 hours") << std::optional<qint64>(19 * 3600) << false;
        QTest::newRow("exactly 72000 s") << std::optional<qint64>(72000) << false;
        QTest::newRow("72001 s") << std::optional<qint64>(72001) << true;
        // A date ahead of the clock, as after the clock was set back, does not make a check due.
        QTest::newRow("in the future") << std::optional<qint64>(-3600) << false;
    }
    void launchCheckIsDueAfterTwentyHours()
    {
        QFETCH(std::optional<qint64>, secondsAgo);
        QFETCH(bool, due);
        // The current time is read once and used for both dates. A second reading could add a
        // moment and tip the row of exactly 72000 seconds.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::optional<QDateTime> last;
        if (secondsAgo)
            last = now.addSecs(-*secondsAgo);
        QCOMPARE(UpdateChecker::isDue(last, now), due);
    }

    // Each row gives one answer in the form of the site and one in the form of the API, which call
    // the link "url" and "downloadUrl". No expected version means that the whole answer is
    // refused.
    void answersDecodeStrictly_data()
    {
        QTest::addColumn<QByteArray>("site");
        QTest::addColumn<QByteArray>("api");
        QTest::addColumn<std::optional<QString>>("siteVersion");
        QTest::addColumn<std::optional<QString>>("apiVersion");
        // The unknown key "x" does no harm, so a source can add keys later without cutting off
        // older apps.
        QTest::newRow("all keys")
            << json(R"({"version":"2.1","url":"/d","notes":"n","minimumOS":"14.0","x":1})")
            << json(R"({"product":"ombrivel","version":"2.2","downloadUrl":"/d","notes":null})")
            << std::optional<QString>("2.1") << std::optional<QString>("2.2");
        QTest::newRow("null optionals are absent")
            << json(R"({"version":"2.1","url":null,"minimumOS":null})")
            << json(R"({"product":"ombrivel","version":"2.2","downloadUrl":null,"minimumOS":null})")
            << std::optional<QString>("2.1") << std::optional<QString>("2.2");
        // The version is the one key without which a release means nothing; null counts as
        // missing.
        QTest::newRow("version missing or null")
            << json(R"({"url":"/d"})") << json(R"({"product":"ombrivel","version":null})")
            << std::optional<QString>() << std::optional<QString>();
        // The site's version is fine here, but the notes are a number, and that alone spoils the
        // answer. On the API's side 2.2 is a number where a text is required.
        QTest::newRow("wrong type spoils the answer")
            << json(R"({"version":"2.1","notes":3})") << json(R"({"product":"ombrivel","version":2.2})")
            << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("not an object")
            << json(R"(["2.1"])") << json("<html>") << std::optional<QString>() << std::optional<QString>();
    }
    void answersDecodeStrictly()
    {
        QFETCH(QByteArray, site);
        QFETCH(QByteArray, api);
        QFETCH(std::optional<QString>, siteVersion);
        QFETCH(std::optional<QString>, apiVersion);
        auto website = AppRelease::Website::decode(site);
        auto server = AppRelease::Server::decode(api);
        // Just the version is compared; whether there is one at all tells if decoding succeeded.
        QCOMPARE(website ? std::optional(website->version) : std::nullopt, siteVersion);
        QCOMPARE(server ? std::optional(server->version) : std::nullopt, apiVersion);
    }

    void linksResolveAgainstTheWebSite_data()
    {
        QTest::addColumn<std::optional<QString>>("link");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("absent") << std::optional<QString>() << "https://site.example/ombrivel";
        QTest::newRow("empty") << std::optional<QString>("") << "https://site.example/ombrivel";
        // A leading slash starts at the root of the host, so /ombrivel is gone from the result.
        QTest::newRow("path") << std::optional<QString>("/dl/2.0") << "https://site.example/dl/2.0";
        // The base has no closing slash, so "ombrivel" counts as its last segment and is replaced.
        // With a slash at its end the result would be /ombrivel/dl/2.0.
        QTest::newRow("relative") << std::optional<QString>("dl/2.0") << "https://site.example/dl/2.0";
        QTest::newRow("absolute") << std::optional<QString>("https://cdn.example/x.zip")
                                  << "https://cdn.example/x.zip";
        // The blank in the host name makes the link invalid, and the web site stands in for it, as
        // it does for an absent link.
        QTest::newRow("unparsable") << std::optional<QString>("http://exa mple.com/%zz")
                                    << "https://site.example/ombrivel";
    }
    void linksResolveAgainstTheWebSite()
    {
        QFETCH(std::optional<QString>, link);
        QFETCH(QString, resolved);
        QCOMPARE(AppRelease::resolveLink(link, QUrl("https://site.example/ombrivel")).toString(), resolved);
    }

    void newerReleaseOfEitherSourceIsOffered()
    {
        // A comparison as text would take 1.4 for the newer release and offer the site's link and
        // notes instead.
        serveSite({200, json(R"({"version":"1.4","url":"/site-download","notes":"<b>site</b>"})")});
        serveAPI({200, json(R"({"product":"ombrivel","version":"1.10","downloadUrl":"/api-download",
                                "notes":"api notes","minimumOS":"12"})")});
        auto checker = makeChecker();
        // Nothing is stored yet in the fresh environment, so there is no last check.
        QCOMPARE(checker->lastChecked(), std::nullopt);

        // One millisecond of slack, so that rounding of the check's own time cannot put it before
        // this moment.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        QCoro::waitFor(checker->check(true));

        // 1.10 beats 1.4; its link resolves against the web site, not the API.
        const AppRelease expected{"1.10", m_site->url("/api-download"), QString("api notes"), QString("12")};
        QCOMPARE(checker->available(), std::optional(expected));
        // The check is over by the time its task has finished, so the state seen here is the final
        // one.
        QVERIFY(!checker->isChecking());
        QCOMPARE(checker->lastError(), std::nullopt);
        QVERIFY(checker->lastChecked() && *checker->lastChecked() >= before);
        auto stored = defaults().value(UpdateChecker::kDefaultsKey);
        // The value has to be stored as a date; a text or a number would count as no date when it
        // is read back.
        QVERIFY(stored && stored->as<platform::PropertyDate>());

        // Both sources were asked, each request identifying Ombrivel and asking past
        // any cache on the way.
        QCOMPARE(m_site->requests().size(), 1);
        QCOMPARE(m_api->requests().size(), 1);
        QCOMPARE(m_site->requests()[0].method, "GET");
        // The API is asked for one product by name, and its answer has to repeat that name, as the
        // rows of failingSourceIsIgnored show.
        QCOMPARE(m_api->requests()[0].query, "product=ombrivel");
        for (const auto* server : {m_site.get(), m_api.get()}) {
            QCOMPARE(server->requests()[0].headers.value("user-agent"),
                     QByteArray("Ombrivel/" OVL_EXPECTED_VERSION));
            QCOMPARE(server->requests()[0].headers.value("cache-control"), "no-cache");
        }

        // A later check creates the checker anew from the stored date.
        UpdateChecker reread([] { return UpdateChecker::Sources{}; }, kShortTimeout);
        QVERIFY(reread.lastChecked());
        // Compared with a tolerance of a second, so the test does not depend on how finely the
        // stored date keeps fractions.
        QVERIFY(qAbs(reread.lastChecked()->msecsTo(*checker->lastChecked())) < 1000);
    }

    // "2.0" and "2" are equal, since the missing part counts as 0. The tie goes to the API, which
    // the two different links make visible.
    void equalVersionsOfferTheAPIsRelease()
    {
        serveSite({200, json("{\"version\":\"2.0\",\"url\":\"https://site.example/a\"}")});
        serveAPI(
            {200,
             json("{\"product\":\"ombrivel\",\"version\":\"2\",\"downloadUrl\":\"https://api.example/b\"}")});
        auto checker = makeChecker();
        QCoro::waitFor(checker->check(false));
        QVERIFY(checker->available());
        QCOMPARE(checker->available()->url, QUrl("https://api.example/b"));
    }

    // Each failure of the API leaves the web site's release; every status but 200 fails.
    void failingSourceIsIgnored_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        // Version 9.0 would beat the site's 1.5, so an answer accepted by mistake shows up in the
        // offer.
        const QByteArray good = R"({"product":"ombrivel","version":"9.0"})";
        // The body is a good one, so the status alone must make the source fail. A check for any
        // status of success would accept it.
        QTest::newRow("201") << 201 << good << 0;
        QTest::newRow("204") << 204 << QByteArray() << 0;
        QTest::newRow("404") << 404 << good << 0;
        QTest::newRow("500") << 500 << good << 0;
        QTest::newRow("malformed JSON") << 200 << json(R"({"product":"ombrivel","version":)") << 0;
        // The product is compared exactly, capital letters included.
        QTest::newRow("product in another case")
            << 200 << json(R"({"product":"Ombrivel","version":"9.0"})") << 0;
        QTest::newRow("no product") << 200 << json(R"({"version":"9.0"})") << 0;
        // The answer itself is good but comes after 3000 ms, long past the timeout of 400 ms.
        QTest::newRow("too slow") << 200 << good << 3000;
    }
    void failingSourceIsIgnored()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        serveSite({200, json(R"({"version":"1.5"})")});
        serveAPI({status, body, std::chrono::milliseconds(delayMs)});
        auto checker = makeChecker();
        QCoro::waitFor(checker->check(true));
        QVERIFY(checker->available());
        QCOMPARE(checker->available()->version, "1.5");
        // The site's answer has no link, so the offer points to the address of the site itself,
        // path included.
        QCOMPARE(checker->available()->url, siteURL());
        // The check was a manual one, yet one source that answered is enough for it to end without
        // an error.
        QCOMPARE(checker->lastError(), std::nullopt);
    }

    void failedChecksKeepWhatWasKnown()
    {
        // A version that has to be newer than the running app, just as the 0.9 further down must
        // not be; the test loses its meaning if the app's own version leaves that range.
        serveSite({200, json(R"({"version":"3.0"})")});
        auto checker = makeChecker();
        QCoro::waitFor(checker->check(false));
        QVERIFY(checker->available());
        // The state after a good check, kept to show that the failed ones below leave the offer,
        // the date and the stored value alone.
        const auto offered = checker->available();
        const auto checkedAt = checker->lastChecked();
        const auto stored = defaults().value(UpdateChecker::kDefaultsKey);

        // Both sources fail: an automatic check says nothing, a manual one names the
        // site it asked; neither touches the offer or the last check.
        serveSite({404, {}});
        // The spies are set up after the first check, so they count just the signals of what
        // follows.
        QSignalSpy offerChanges(checker.get(), &UpdateChecker::availableChanged);
        QSignalSpy checkChanges(checker.get(), &UpdateChecker::lastCheckedChanged);
        QSignalSpy errorChanges(checker.get(), &UpdateChecker::lastErrorChanged);
        QCoro::waitFor(checker->check(false));
        QCOMPARE(checker->lastError(), std::nullopt);
        QCOMPARE(errorChanges.size(), 0);
        QCoro::waitFor(checker->check(true));
        // A manual check has a user waiting for an answer, so it reports the failure. The host in
        // the text is taken from the address that was asked, which is why the expected text is
        // built from siteURL().
        QCOMPARE(checker->lastError(),
                 std::optional<QString>("Couldn\u2019t reach " + siteURL().host() +
                                        ". Check your internet connection and try again. Ombrivel works fine "
                                        "offline."));
        QCOMPARE(errorChanges.size(), 1);
        // Guards the comparison above: if the two hosts were the same, it could not tell which of
        // them the message names.
        QVERIFY(siteURL().host() != UpdateChecker::builtInWebsiteURL().host());
        QCOMPARE(checker->available(), offered);
        QCOMPARE(checker->lastChecked(), checkedAt);
        QCOMPARE(offerChanges.size(), 0);
        QCOMPARE(checkChanges.size(), 0);
        QCOMPARE(defaults().value(UpdateChecker::kDefaultsKey), stored);
        QVERIFY(!checker->isChecking());

        // A release that is not newer clears the offer and the error.
        serveSite({200, json(R"({"version":"0.9"})")});
        // An automatic check is enough to clear the error that a manual one left behind.
        QCoro::waitFor(checker->check(false));
        QCOMPARE(checker->available(), std::nullopt);
        QCOMPARE(checker->lastError(), std::nullopt);
        // A check that finds nothing newer still counts as done and moves the date on; a failed
        // one does not.
        QVERIFY(checker->lastChecked() > checkedAt);
    }

    void launchCheckFollowsTheStoredDate()
    {
        serveSite({200, json(R"({"version":"0.1"})")});
        // Cut to whole microseconds by an explicit cast, as the clock may tick more finely and
        // chrono does not drop precision by itself.
        const auto now =
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());

        defaults().setValue(UpdateChecker::kDefaultsKey,
                            platform::PropertyDate(now - std::chrono::hours(19)));
        auto checker = makeChecker();
        checker->checkIfDue(true);
        // Nineteen hours are less than the twenty required, so even the allowed check does not
        // start.
        QVERIFY(!checker->isChecking());

        defaults().setValue(UpdateChecker::kDefaultsKey,
                            platform::PropertyDate(now - std::chrono::seconds(72001)));
        // The checker reads the date when it is created, so the changed value needs a new one.
        checker = makeChecker();
        // With false the check does not start although 72001 seconds make it due; the same call
        // with true does start it.
        checker->checkIfDue(false);
        QVERIFY(!checker->isChecking());
        checker->checkIfDue(true);
        // The check counts as running as soon as the call returns, before the event loop has
        // delivered an answer.
        QVERIFY(checker->isChecking());
        QTRY_VERIFY(!checker->isChecking());
        // One request in the whole test so far, which shows that the two calls before it did not
        // reach the site.
        QCOMPARE(m_site->requests().size(), 1);

        // A stored value that is not a date counts as none.
        defaults().setValue(UpdateChecker::kDefaultsKey, platform::PropertyValue("yesterday"));
        checker = makeChecker();
        QCOMPARE(checker->lastChecked(), std::nullopt);
        // Without a usable date the app counts as never having checked, so the check is due.
        checker->checkIfDue(true);
        QVERIFY(checker->isChecking());
        QTRY_VERIFY(!checker->isChecking());
    }

    void checkNowDuringACheckOnlyShowsThePage()
    {
        auto checker = makeChecker();
        // No answers are set up yet, so both sources fail and the manual check leaves an error for
        // the steps below. It stores no date either, which is why checkIfDue can start a check
        // afterwards.
        QCoro::waitFor(checker->check(true));
        QVERIFY(checker->lastError());

        // The delay keeps the check running while checkNow is called, and stays below the timeout
        // of 400 ms so that the answer still counts.
        serveSite({200, json(R"({"version":"5.0"})"), 300ms});
        // Drops the request of the failed check, so the count at the end covers the running one
        // alone.
        m_site->clearRequests();
        int pagesShown = 0;
        checker->setShowUpdatesPage([&] { ++pagesShown; });
        checker->checkIfDue(true);
        QVERIFY(checker->isChecking());
        checker->checkNow();
        // The page is shown at once, without waiting for the running check to end.
        QCOMPARE(pagesShown, 1);
        // The dropped manual check did not clear the error of the last one.
        QVERIFY(checker->lastError());
        QTRY_VERIFY(!checker->isChecking());
        // Still one request: checkNow joined no second check to the running one.
        QCOMPARE(m_site->requests().size(), 1);
        QCOMPARE(checker->lastError(), std::nullopt);
        QCOMPARE(checker->available()->version, "5.0");
    }

    // The link comes from an answer over the network, so just https is handed to the desktop. In
    // the other rows the web site opens in its place, and so a file path or another scheme cannot
    // start a program.
    void onlyHttpsReleaseLinksAreOpened_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QByteArray("https://downloads.example/Ombrivel-9.dmg") << true;
        QTest::newRow("http") << QByteArray("http://downloads.example/Ombrivel-9.dmg") << false;
        QTest::newRow("file") << QByteArray("file:///usr/bin/xterm") << false;
        QTest::newRow("other scheme") << QByteArray("mailto:someone@example.com") << false;
    }
    void onlyHttpsReleaseLinksAreOpened()
    {
        QFETCH(QByteArray, link);
        QFETCH(bool, opened);
        test::OpenedLinks links;
        auto checker = makeChecker();
        // Without an offer there is no link yet, and the web site opens.
        checker->openDownload();
        QCOMPARE(links.links, QList<QUrl>{UpdateChecker::websiteURL()});

        // The link is pasted into the JSON as it is, so a row with a quote or a backslash in it
        // would break the answer.
        serveSite({200, R"({"version":"9.0","url":")" + link + R"("})"});
        QCoro::waitFor(checker->check(true));
        // The release is offered whatever its link looks like; the scheme matters only when the
        // link is opened.
        QVERIFY(checker->available());
        // Forgets the web site opened above, so the comparison covers the second call alone.
        links.links.clear();
        checker->openDownload();
        QCOMPARE(links.links,
                 QList<QUrl>{opened ? QUrl(QString::fromLatin1(link)) : UpdateChecker::websiteURL()});
    }

    void webSiteComesFromInfoPlist()
    {
        QCOMPARE(UpdateChecker::websiteURL().scheme(), "https");
        QVERIFY(!UpdateChecker::builtInWebsiteURL().host().isEmpty());
        // Writes a property list with this single key and reads it back as bundle information. The
        // result is dereferenced without a check, so the value must be one that a property list
        // can hold.
        auto info = [](platform::PropertyValue value) {
            return *platform::BundleInfo::fromBytes(
                platform::propertyListXml(platform::PropertyDictionary{{"OVLWebsiteURL", value}}));
        };
        const QUrl builtIn = UpdateChecker::builtInWebsiteURL();
        QCOMPARE(UpdateChecker::websiteURL(info("https://mirror.example/ombrivel")),
                 QUrl("https://mirror.example/ombrivel"));
        // An address without encryption is ignored and the built-in one stays in force, as it does
        // for an empty text and for a value that is not a text.
        QCOMPARE(UpdateChecker::websiteURL(info("http://mirror.example")), builtIn);
        QCOMPARE(UpdateChecker::websiteURL(info("")), builtIn);
        QCOMPARE(UpdateChecker::websiteURL(info(std::int64_t{1})), builtIn);
    }
};

// Creates the application object whose event loop delivers the answers, the timeouts and the
// waiting of QTRY_VERIFY.
QTEST_MAIN(UpdateCheckerTest)
#include "UpdateCheckerTest.moc"
