#include "LoopbackHttpServer.h"
#include "QtTestSupport.h"

#include "platform/ProgramFiles.h"
#include "services/SupportClient.h"
#include "services/UpdateChecker.h"
#include "services/WebRequest.h"

#include <QCoro/QCoroTask>

#include <memory>

using namespace ovl;
using namespace std::chrono_literals;
using test::LoopbackHttpServer;

// This program is built into a folder with no web module beside it (CMakeLists.txt),
// as an installation that lost it: requests fail as transfers that say why, without
// reaching the server, and each caller treats that as it treats a network that is down.
class WebModuleMissingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void requestsFailAsTransfersThatNameTheModule()
    {
        QVERIFY(!std::filesystem::exists(platform::programLibraryFolder() / kWebModuleFile));
        LoopbackHttpServer server;
        server.route("/updates.json", {200, R"({"version":"9.0"})"});
        server.route("/api/support", {201, R"({"ticketId":"OMB-1"})"});

        // Asked twice: a module that failed to open is looked for again, and fails again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const WebResponse response =
                QCoro::waitFor(sharedWebTransport().get(webRequest(server.url("/updates.json"))));
            QCOMPARE(response.status, std::nullopt);
            QVERIFY(response.transferError);
            QVERIFY2(response.transferError->contains("web module") &&
                         response.transferError->contains(kWebModuleFile),
                     qPrintable(*response.transferError));
        }
        const WebResponse posted =
            QCoro::waitFor(sharedWebTransport().post(webRequest(server.url("/api/support")), "{}"));
        QCOMPARE(posted.status, std::nullopt);
        QVERIFY(posted.transferError);

        UpdateChecker checker([&] { return UpdateChecker::Sources{server.url(), server.url()}; }, 400ms);
        QCoro::waitFor(checker.check(true));
        QCOMPARE(checker.available(), std::nullopt);
        QVERIFY(checker.lastError() && checker.lastError()->startsWith("Couldn\u2019t reach 127.0.0.1."));
        QCOMPARE(checker.lastChecked(), std::nullopt);

        SupportRequest question;
        question.product = "ombrivel";
        question.kind = SupportRequest::Kind::question;
        question.email = "ada@example.com";
        question.message = "Is anyone there?";
        const auto sending = [](SupportClient client,
                                SupportRequest request) -> QCoro::Task<std::optional<SupportError>> {
            try {
                co_await client.send(std::move(request));
            } catch (const SupportError& error) {
                co_return error;
            }
            co_return std::nullopt;
        };
        QVERIFY(QCoro::waitFor(sending(SupportClient{&sharedWebTransport(), server.url()}, question)) ==
                SupportError::unreachable());

        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(WebModuleMissingTest)
#include "WebModuleMissingTest.moc"
