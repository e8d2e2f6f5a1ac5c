/*
 * Puts the support message client through its whole path: composing the text, checking the e-mail
 * address, encoding the request, sending it and reading the answer. The pure steps are tested on
 * their own with rows of data, while sending runs against an HTTP server inside the test or a port
 * that nobody listens on. A sending ends in a ticket or a SupportError, and sendCatching turns
 * both into an Outcome that a test can compare. Diagnostics are read once from the real machine
 * and then from files and variables the test sets up itself.
 */
#include "LoopbackHttpServer.h"
#include "QtTestSupport.h"

#include "services/SupportClient.h"
#include "services/SupportMessage.h"
#include "services/WebRequest.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

using namespace ovl;
using test::LoopbackHttpServer;

// Data columns pass through Qt's meta type system, so a type used in addColumn and QFETCH must be
// known to it; answersAreRead has a column of optional errors.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<SupportError>)

namespace {

// The smallest request the tests send: name, subject and diagnostics stay unset, and a test that
// needs them fills them in on its own copy. requestCarriesOnlyWhatIsSet counts on exactly these
// four fields being set.
SupportRequest question()
{
    SupportRequest request;
    request.product = "ombrivel";
    request.kind = SupportRequest::Kind::question;
    request.email = "ada@example.com";
    request.message = "How do I move a Space?";
    return request;
}

// The outcome of a sending: the ticket, or the error.
struct Outcome {
    // Empty when the sending failed; error is then set instead.
    QString ticket;
    std::optional<SupportError> error;
};

// Both parameters are taken by value so that they live in the coroutine's frame. References could
// dangle once co_await suspends and the caller goes on. Nothing but SupportError is caught, so a
// send that let another exception out would not become an Outcome.
QCoro::Task<Outcome> sendCatching(SupportClient client, SupportRequest request)
{
    try {
        QString ticket = co_await client.send(request);
        co_return Outcome{ticket, std::nullopt};
    } catch (const SupportError& error) {
        co_return Outcome{QString(), error};
    }
}

// Waiting on a task that fails would never return, so the failure is caught inside.
Outcome sendNow(const SupportClient& client, const SupportRequest& request)
{
    // waitFor runs a nested event loop until the task ends, which lets network events be handled
    // while the test stands still here.
    return QCoro::waitFor(sendCatching(client, request));
}

} // namespace

// Each test function, and each row of its data, gets a test environment of its own through init
// and cleanup, so variables and files set up by one do not reach the next.
class SupportClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // The raw values are what goes into the JSON, so the way back must accept exactly what the way
    // out produced: another case, as in "Problem", or an empty text gives no topic.
    void topicsMatchTheirRawValuesExactly()
    {
        for (auto kind :
             {SupportRequest::Kind::problem, SupportRequest::Kind::question, SupportRequest::Kind::idea})
            QCOMPARE(SupportRequest::kindFromRawValue(SupportRequest::rawValue(kind)), kind);
        QCOMPARE(SupportRequest::rawValue(SupportRequest::Kind::idea), "idea");
        QCOMPARE(SupportRequest::kindFromRawValue(u"Problem"), std::nullopt);
        QCOMPARE(SupportRequest::kindFromRawValue(u""), std::nullopt);
    }

    // The limit is 5000 characters, and the heading above the log takes 28 of them, its line
    // breaks included. The rows walk along both edges: where the log stops fitting whole, and
    // where the room left is too small to be worth a log.
    void messageIsComposedWithinTheLimit_data()
    {
        QTest::addColumn<int>("messageLength");
        QTest::addColumn<int>("logLength");
        QTest::addColumn<int>("resultLength");
        QTest::addColumn<bool>("logCut");
        // 4700 characters leave 5000 − 4700 − 28 = 272 for the log.
        QTest::newRow("long log is cut to the room") << 4700 << 900 << 5000 << true;
        // One character over the room of 272: the result keeps an ellipsis and the last 271
        // characters, which again makes 5000.
        QTest::newRow("log of 273 is cut") << 4700 << 273 << 5000 << true;
        // 4700 + 28 + 272 is exactly 5000, so the edge itself counts as fitting and no ellipsis
        // appears.
        QTest::newRow("log of exactly the room goes along") << 4700 << 272 << 5000 << false;
        // 4700 + 28 + 50 = 4778.
        QTest::newRow("short log goes along") << 4700 << 50 << 4778 << false;
        // 5000 − 4800 − 28 = 172. A log of 400 is then dropped together with its heading instead
        // of being cut, so the result is the bare message of 4800.
        QTest::newRow("room of 172 leaves the log out") << 4800 << 400 << 4800 << false;
        QTest::newRow("long message without log") << 6000 << 0 << 5000 << false;
        // The message alone is over the limit and is cut to 5000; the log gets no share of it.
        QTest::newRow("long message with log") << 6000 << 400 << 5000 << false;
    }
    void messageIsComposedWithinTheLimit()
    {
        QFETCH(int, messageLength);
        QFETCH(int, logLength);
        QFETCH(int, resultLength);
        QFETCH(bool, logCut);
        const QString message(messageLength, 'm');
        // The letters run through the alphabet, so a tail taken from the wrong place gives a
        // different text. A log of one repeated letter would hide that.
        QString log;
        for (int i = 0; i < logLength; ++i)
            log += QChar('a' + i % 26);
        // A length of 0 stands for no log at all, not for an empty one.
        const QString text =
            composeSupportMessage(message, std::nullopt, logLength ? std::optional(log) : std::nullopt);
        QCOMPARE(text.size(), resultLength);
        // For messages within the limit left(5000) is the whole message, so the log may not push
        // out a single character of it; for longer ones it is the first 5000.
        QVERIFY(text.startsWith(message.left(5000)));
        // 28 characters, the number subtracted in the rows and in the room below. Changing this
        // wording shifts the expected lengths as well.
        const QString heading = "\n\n\u2014 Build log (last lines):\n";
        if (logCut) {
            // With a message of 4700 the room is 272: one character for the ellipsis and 271 from
            // the end of the log, where the newest lines are.
            const int room = 5000 - messageLength - 28;
            QCOMPARE(text.mid(messageLength + 28), "\u2026" + log.right(room - 1));
        } else if (resultLength > messageLength && logLength) {
            QCOMPARE(text, message + heading + log);
        } else {
            // Reached when the log was left out or there was none. Even the heading must be
            // missing then, as it would announce a log that does not follow.
            QVERIFY(!text.contains(heading));
        }
    }

    void composingCountsCharactersAsSeen()
    {
        // A family emoji is one character of several code units: 4990 of them leave
        // room for nothing, and the cut never splits one.
        const QString family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
        // One family takes 8 code units, so 5010 of them make 40080, and the expected cut after
        // 5000 families lies at 40000. Counting code units instead would keep just 625 of them.
        QString message;
        for (int i = 0; i < 5010; ++i)
            message += family;
        const QString text = composeSupportMessage(message, std::nullopt, std::nullopt);
        QCOMPARE(text.size(), 5000 * family.size());

        // Trimming, the topic line and a log of blank lines.
        QCOMPARE(composeSupportMessage("\n\n  Hello \n", QString("Work Space"), QString(" \n\n \n")),
                 "Hello\n\n\u2014 About: Work Space");
        // An empty topic counts like a missing one, so no About line is added.
        QCOMPARE(composeSupportMessage("Hi", QString(""), std::nullopt), "Hi");
    }

    void emailAddressesAreChecked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ada@example.com" << true;
        // Blanks at the ends are forgiven, as they easily come along with a pasted address; blanks
        // inside are not.
        QTest::newRow("blanks around") << "  ada@example.com \n" << true;
        QTest::newRow("several dots") << "ada@mail.example.co.uk" << true;
        // The part after the @ needs a dot, so a bare host name is refused even though it could be
        // a deliverable address in a local network.
        QTest::newRow("no dot after @") << "ada@localhost" << false;
        QTest::newRow("blank inside") << "ada lovelace@example.com" << false;
        QTest::newRow("nothing before @") << "@example.com" << false;
        QTest::newRow("two @") << "ada@@example.com" << false;
        QTest::newRow("@ in domain") << "ada@ex@ample.com" << false;
        // A no-break space looks like an ordinary one but is a different character; a check for
        // the plain space alone would let it through.
        QTest::newRow("no-break space inside") << "ada\u00A0x@example.com" << false;
        // Both halves would pass alone or nearly so, which is why the check must cover the whole
        // text and not just one line of it.
        QTest::newRow("line break inside") << "ada@example.com\nx@y.z" << false;
        QTest::newRow("empty") << "" << false;
    }
    void emailAddressesAreChecked()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmailAddress(address), valid);
    }

    // A ticket counts only as a non-empty string in a successful answer. The server's own message
    // is passed on for 400 and 429; in the other failing rows the user gets the general text of
    // unreachable.
    void answersAreRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<std::optional<SupportError>>("error");
        const auto unreachable = std::optional(SupportError::unreachable());
        QTest::newRow("201 with ticket")
            << 201 << QByteArray(R"({"ticketId":"T-42","x":1})") << "T-42" << std::optional<SupportError>();
        QTest::newRow("200 with empty ticket")
            << 200 << QByteArray(R"({"ticketId":""})") << "" << unreachable;
        QTest::newRow("200 without JSON") << 200 << QByteArray("<html>ok</html>") << "" << unreachable;
        QTest::newRow("200 with a number ticket")
            << 200 << QByteArray(R"({"ticketId":42})") << "" << unreachable;
        QTest::newRow("429 with message") << 429 << QByteArray(R"({"message":"Slow down."})") << ""
                                          << std::optional(SupportError::rejected("Slow down."));
        // The markup comes through unchanged: reading the answer neither strips nor escapes it, so
        // whoever displays the text has to treat it as plain text.
        QTest::newRow("400 with message") << 400 << QByteArray(R"({"message":"<b>Bad</b> e-mail"})") << ""
                                          << std::optional(SupportError::rejected("<b>Bad</b> e-mail"));
        QTest::newRow("429 empty body") << 429 << QByteArray() << "" << unreachable;
        // An empty message would leave the user with a blank error, so it falls back to
        // unreachable.
        QTest::newRow("400 empty message") << 400 << QByteArray(R"({"message":""})") << "" << unreachable;
        // What a server says about its own failure is not meant for the user and is dropped.
        QTest::newRow("500 with message") << 500 << QByteArray(R"({"message":"Oops"})") << "" << unreachable;
        QTest::newRow("403") << 403 << QByteArray(R"({"ticketId":"T-1"})") << "" << unreachable;
    }
    void answersAreRead()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, ticket);
        QFETCH(std::optional<SupportError>, error);
        // Both ways out are checked: a returned ticket requires that the row expects no error, and
        // a thrown error requires that it expects this very one. Without the check in the first
        // branch, a missing exception could pass unnoticed.
        try {
            QCOMPARE(SupportClient::readAnswer(body, status), ticket);
            QVERIFY(!error);
        } catch (const SupportError& thrown) {
            // Must come before the comparison, which dereferences the optional.
            QVERIFY(error);
            QVERIFY(thrown == *error);
        }
    }

    void errorsSpeakToTheUser()
    {
        QCOMPARE(
            SupportError::unreachable().localizedDescription(),
            "Your message couldn\u2019t be sent. Check your internet connection and try again, or email us "
            "instead.");
        QCOMPARE(SupportError::rejected("Too many messages").localizedDescription(), "Too many messages");
        // Equality covers the text as well as the kind. The sending tests depend on this when they
        // compare a whole error with the expected one.
        QVERIFY(!(SupportError::rejected("a") == SupportError::rejected("b")));
        QVERIFY(!(SupportError::rejected("a") == SupportError::unreachable()));
    }

    void requestCarriesOnlyWhatIsSet()
    {
        // QJsonObject hands out its keys sorted, so the expected lists are alphabetical whatever
        // order the fields are written in.
        auto keys = [](const QByteArray& body) { return QJsonDocument::fromJson(body).object().keys(); };
        SupportRequest request = question();
        QCOMPARE(keys(request.encoded()), (QStringList{"email", "kind", "message", "product"}));
        QVERIFY(!request.encoded().contains('\n'));

        request.name = "Ada";
        request.subject = "Moving";
        // The last three values, for system name, kernel and session, are empty and must not turn
        // up in the JSON, as the comparison of the whole diagnostics object below shows.
        request.diagnostics =
            SupportRequest::Diagnostics{"1.4", "27", "14.5", "Mac14,2", "en_US", "", "", ""};
        const QJsonObject object = QJsonDocument::fromJson(request.encoded()).object();
        QCOMPARE(object.keys(),
                 (QStringList{"diagnostics", "email", "kind", "message", "name", "product", "subject"}));
        QCOMPARE(object["kind"].toString(), "question");
        QCOMPARE(object["diagnostics"].toObject(), (QJsonObject{{"appVersion", "1.4"},
                                                                {"build", "27"},
                                                                {"osVersion", "14.5"},
                                                                {"model", "Mac14,2"},
                                                                {"locale", "en_US"}}));
    }

    // The summary joins its parts with middle dots: the app, the system, then kernel and session
    // if known, the model and the locale.
    void diagnosticsDescribeThisMachine()
    {
        // With a system name given, the version 12.0 does not appear in the summary, since the
        // name already tells the release.
        const SupportRequest::Diagnostics example{
            "1.4", "27", "12.0", "ThinkPad X1", "en_US", "Debian GNU/Linux 12 (bookworm)", "", ""};
        QCOMPARE(example.summary(),
                 "Ombrivel 1.4 (27) \u00B7 Debian GNU/Linux 12 (bookworm) \u00B7 ThinkPad X1 \u00B7 en_US");
        // Without a system name, "Linux" and the version number take its place.
        const SupportRequest::Diagnostics unnamed{"1.4", "27", "12.0", "ThinkPad X1", "en_US", "", "", ""};
        QCOMPARE(unnamed.summary(), "Ombrivel 1.4 (27) \u00B7 Linux 12.0 \u00B7 ThinkPad X1 \u00B7 en_US");
        const SupportRequest::Diagnostics full{"1.4",
                                               "27",
                                               "12.0",
                                               "LENOVO ThinkPad X1",
                                               "en_US",
                                               "Debian GNU/Linux 12 (bookworm)",
                                               "Linux 6.1.0-18-amd64",
                                               "GNOME on Wayland"};
        QCOMPARE(full.summary(),
                 "Ombrivel 1.4 (27) \u00B7 Debian GNU/Linux 12 (bookworm) \u00B7 Linux 6.1.0-18-amd64 "
                 "\u00B7 GNOME on Wayland \u00B7 LENOVO ThinkPad X1 \u00B7 en_US");
        // The word "on" joins desktop and session type only when both are known; a single one
        // stands alone.
        QCOMPARE(sessionText({"KDE", "X11"}), "KDE on X11");
        QCOMPARE(sessionText({"", "X11"}), "X11");
        QCOMPARE(sessionText({"GNOME", ""}), "GNOME");
        QCOMPARE(sessionText({"", ""}), "");

        // At least two parts come out: a third one is dropped when it is zero, and a missing
        // second one becomes 0. The parts stay text, as the 04 in 22.04 keeps its leading zero.
        QCOMPARE(osVersionText(u"15.0.0"), "15.0");
        QCOMPARE(osVersionText(u"14.5.1"), "14.5.1");
        QCOMPARE(osVersionText(u"12"), "12.0");
        QCOMPARE(osVersionText(u"22.04"), "22.04");
        QCOMPARE(osVersionText(u""), "0.0");

        // From here on the values come from the machine running the test, so most checks ask for a
        // filled-in value rather than a certain one.
        const auto current = SupportRequest::Diagnostics::current();
        QCOMPARE(current.appVersion, OVL_EXPECTED_VERSION);
        QVERIFY(!current.build.isEmpty());
        QVERIFY(current.osVersion.contains('.'));
        QVERIFY(!current.model.isEmpty());
        QVERIFY(current.kernel.startsWith("Linux "));
        QCOMPARE(current.locale, QLocale::system().name());
    }

    // The paths handed to current() replace the system's own files, which makes the result the
    // same on any test machine apart from kernel, locale and build.
    void diagnosticsReadTheSystemFilesGiven()
    {
        test::TestEnvironment env;
        const auto osRelease = env.writeFile(
            "etc/os-release", "NAME=\"Fedora Linux\"\nVERSION_ID=40\nPRETTY_NAME=\"Fedora Linux 40 "
                              "(Workstation Edition)\"\n");
        // The vendor and the product name are separate files ending in a line break; the model
        // below joins them with one blank and without the breaks.
        const auto dmi = env.makeFolder("dmi");
        env.writeFile(dmi / "sys_vendor", "Framework\n");
        env.writeFile(dmi / "product_name", "Laptop 13 (AMD Ryzen 7040Series)\n");
        env.setVariable("XDG_CURRENT_DESKTOP", "KDE");
        env.setVariable("XDG_SESSION_TYPE", "wayland");

        const auto details = SupportRequest::Diagnostics::current(osRelease, dmi);
        QCOMPARE(details.osName, "Fedora Linux 40 (Workstation Edition)");
        QCOMPARE(details.osVersion, "40.0");
        QCOMPARE(details.model, "Framework Laptop 13 (AMD Ryzen 7040Series)");
        QCOMPARE(details.session, "KDE on Wayland");
        // The kernel is taken from the result itself, as it differs between machines, and the
        // comparison stops before the locale for the same reason.
        QVERIFY(details.summary().contains(" \u00B7 Fedora Linux 40 (Workstation Edition) \u00B7 " +
                                           details.kernel +
                                           " \u00B7 KDE on Wayland \u00B7 Framework Laptop 13"));

        // A machine whose system and firmware say nothing.
        env.setVariable("XDG_CURRENT_DESKTOP", std::nullopt);
        env.setVariable("XDG_SESSION_TYPE", std::nullopt);
        // The display variables go too, so that a desktop running on the test machine cannot leave
        // a trace in the session text.
        env.setVariable("WAYLAND_DISPLAY", std::nullopt);
        env.setVariable("DISPLAY", std::nullopt);
        // Two kinds of absence at once: the release file does not exist, while the hardware folder
        // exists but holds nothing.
        const auto bare =
            SupportRequest::Diagnostics::current(env.root() / "none", env.makeFolder("empty-dmi"));
        QCOMPARE(bare.osName, "");
        QCOMPARE(bare.model, "Unknown model");
        QCOMPARE(bare.session, "");
        // Building the expected text from a list shows that an unknown session leaves no empty
        // part behind, that is, no two separators in a row.
        QCOMPARE(bare.summary(), QStringList({"Ombrivel " + bare.appVersion + " (" + bare.build + ")",
                                              "Linux 0.0", bare.kernel, "Unknown model", bare.locale})
                                     .join(" \u00B7 "));
    }

    void mailLinkKeepsTheTexts()
    {
        // The characters &, =, +, %, # and the quotes have a meaning of their own in a link, and
        // each would cut or change the text if it went in unescaped.
        const QString subject = "Ombrivel: A question & more = 100% + \"quotes\"";
        const QString body = "Line one\nLine two #3 ?x=y \u00E9\u4E2D";
        const auto url = SupportClient::mailtoURL(subject, body);
        QVERIFY(url);
        QCOMPARE(url->scheme(), "mailto");
        QVERIFY(url->path().contains('@'));
        const QUrlQuery query(*url);
        // An unescaped & in the subject would split it and show up here as a third item.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded)[0].first, "subject");
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), body);
    }

    void sendingPostsToTheAPI()
    {
        LoopbackHttpServer server;
        server.route("/v1/api/support", {201, R"({"ticketId":"OMB-1001"})"});
        // The base address has a path of its own, so the route above is reached only if the client
        // appends to /v1 instead of replacing it.
        const SupportClient client{&sharedWebTransport(), server.url("/v1")};
        auto request = question();
        request.diagnostics = SupportRequest::Diagnostics::current();

        const Outcome outcome = sendNow(client, request);
        QCOMPARE(outcome.ticket, "OMB-1001");
        QVERIFY(!outcome.error);
        QCOMPARE(server.requests().size(), 1);
        const auto& seen = server.requests()[0];
        QCOMPARE(seen.method, "POST");
        QCOMPARE(seen.headers.value("content-type"), "application/json");
        QCOMPARE(seen.headers.value("user-agent"), QByteArray("Ombrivel/" OVL_EXPECTED_VERSION));
        // Parsed documents are compared, not bytes, so neither key order nor spacing matters.
        QCOMPARE(QJsonDocument::fromJson(seen.body), QJsonDocument::fromJson(request.encoded()));
    }

    void sendingFailuresReachTheUser()
    {
        LoopbackHttpServer server;
        // One client serves both answers; a new route for the same path takes the place of the one
        // before.
        const SupportClient client{&sharedWebTransport(), server.url()};

        server.route("/api/support", {400, R"({"message":"Please describe the problem."})"});
        QVERIFY(sendNow(client, question()).error == SupportError::rejected("Please describe the problem."));
        server.route("/api/support", {500, R"({"message":"Internal"})"});
        QVERIFY(sendNow(client, question()).error == SupportError::unreachable());

        // Nobody listening.
        QTcpServer closed;
        // Port 0 lets the system pick a free port. Closing the socket again leaves an address
        // where a connection should be refused at once, with no wait for a timeout.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // The port has to be read before close(), since a server that is not listening reports 0.
        const QUrl gone(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        QVERIFY(sendNow(SupportClient{&sharedWebTransport(), gone}, question()).error ==
                SupportError::unreachable());
    }

    void messagesNeverTravelUnencrypted()
    {
        const SupportClient client{&sharedWebTransport(), QUrl("http://support.example")};
        // makeRequest refuses the plain http address with an exception of its own, before anything
        // is sent. The next check shows that send turns this into a SupportError, so callers have
        // one type to catch.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, client.makeRequest(question()));
        QVERIFY(sendNow(client, question()).error == SupportError::unreachable());
        const SupportClient secure{&sharedWebTransport(), QUrl("https://api.example/base/")};
        // The path of the base is kept, and its closing slash does not lead to a double one.
        QCOMPARE(secure.makeRequest(question()).request.url, QUrl("https://api.example/base/api/support"));
    }
};

// No window is needed, but the network code and waitFor need the event loop of a core application.
QTEST_GUILESS_MAIN(SupportClientTest)
#include "SupportClientTest.moc"
