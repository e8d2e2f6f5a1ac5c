/*
 * Runs DesktopAuthenticator against real outside parties: PAM services written for the test, and a
 * fake fingerprint reader on a private D-Bus daemon. An authenticator is given an optional PAM
 * service name and an optional bus connection, and what is absent cannot be asked. authenticate()
 * puts up its prompt before it returns a task; the test acts on that prompt and then lets
 * QCoro::waitFor run the event loop until the answer is there. Where there is nothing to ask, the
 * task is ready at once and no prompt appears.
 */
#include "ChildProcess.h"

#include "model/lock/FingerprintState.h"
#include "ui/foundation/AuthenticationPrompt.h"
#include "ui/foundation/DesktopAuthenticator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace ovl;
using Policy = AuthenticationPolicy;
namespace fs = std::filesystem;

namespace {

// A PAM service of this test's own, so that it never touches the rules Ombrivel or
// the runtime library's tests use.
class TestPamService {
public:
    // The process id keeps test programs that run side by side apart, and the counter keeps the
    // services within one run apart.
    explicit TestPamService(const std::string& authRule)
        : m_name("ombrivel-test-" + std::to_string(getpid()) + "-" + std::to_string(++s_count))
    {
        std::ofstream file(path());
        // The account line passes whatever happens, so the auth rule alone decides the outcome.
        file << "auth required " << authRule << "\naccount required pam_permit.so\n";
        // False when the file could not be opened, as for a user without write access to
        // /etc/pam.d. The test that needs the service is then skipped.
        m_written = file.good();
    }
    ~TestPamService() { fs::remove(path()); }

    // Any password passes, but only while this test program runs: a run killed before
    // it removes the file leaves a service that refuses.
    static std::string permitWhileThisTestRuns()
    {
        // pam_exec passes when its command exits with 0, and the directory under /proc exists just
        // as long as this process.
        return "pam_exec.so quiet /usr/bin/test -d /proc/" + std::to_string(getpid());
    }

    const std::string& name() const { return m_name; }
    bool written() const { return m_written; }

private:
    fs::path path() const { return fs::path("/etc/pam.d") / m_name; }

    static inline std::atomic<int> s_count = 0;
    std::string m_name;
    bool m_written = false;
};

// A bus standing in for the system bus, with a fake fingerprint reader on it.
class FakeFingerprintReader {
public:
    // The steps depend on each other: the daemon prints its address, the reader is started with
    // it, and then the test connects. A step that times out returns early with ready still false,
    // so callers must check ready before anything else.
    FakeFingerprintReader(const std::string& fingers, const std::string& result)
        : m_bus({"dbus-daemon", "--session", "--nofork", "--print-address"})
    {
        // Waits for the line break and not just for some output, so that a half-printed address is
        // never used.
        if (!QTest::qWaitFor([&] { return m_bus.output().find('\n') != std::string::npos; }, 10000))
            return;
        std::string address = m_bus.output().substr(0, m_bus.output().find('\n'));
        m_reader = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{OVL_FAKE_FPRINTD, fingers, result},
            std::map<std::string, std::string>{{"DBUS_SYSTEM_BUS_ADDRESS", address}});
        if (!QTest::qWaitFor([&] { return m_reader->output().find("ready") != std::string::npos; }, 10000))
            return;
        static int connections = 0;
        // Qt keeps connections by name and returns the existing one for a name already in use. The
        // counter stops a second reader from getting the connection to an earlier bus.
        bus = QDBusConnection::connectToBus(QString::fromStdString(address),
                                            QStringLiteral("fake-system-%1").arg(++connections));
        ready = bus.isConnected();
    }

    // The calls the reader received, one a line.
    QString calls() const { return QString::fromStdString(m_reader->output()); }

    QDBusConnection bus{QString()};
    bool ready = false;

private:
    // Declared before m_reader so that it is destroyed after it: the reader goes while its bus
    // still exists.
    test::ChildProcess m_bus;
    std::unique_ptr<test::ChildProcess> m_reader;
};

// Finds the prompt among the application's windows, since authenticate() returns only the task. A
// closed prompt may still exist for a while, so only a visible one counts.
AuthenticationPrompt* shownPrompt()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<AuthenticationPrompt*>(window); prompt && prompt->isVisible())
            return prompt;
    return nullptr;
}

// Needs a prompt with an enabled password field: a prompt for the fingerprint alone has none, and
// a disabled field takes no keys.
void typePassword(AuthenticationPrompt& prompt, const QString& password)
{
    QTest::keyClicks(prompt.passwordField(), password);
    QTest::keyClick(prompt.passwordField(), Qt::Key_Return);
}

} // namespace

class SystemAuthenticationTest : public QObject {
    Q_OBJECT

private slots:
    void withNothingToAskItAnswersNoWithoutAPrompt()
    {
        DesktopAuthenticator none({std::nullopt, std::nullopt});
        QVERIFY(!none.canEvaluate(Policy::biometrics));
        QVERIFY(!none.canEvaluate(Policy::deviceOwner));
        QVERIFY(!none.fingerprintState());
        for (Policy policy : {Policy::biometrics, Policy::deviceOwner}) {
            // Ready at once means the task ended without suspending, so the caller is never left
            // waiting for a prompt that will not come.
            auto answer = none.authenticate(policy, QStringLiteral("back up Claude · Work"));
            QVERIFY2(answer.isReady(), "answered at once");
            QVERIFY(!shownPrompt());
            QVERIFY(!QCoro::waitFor(std::move(answer)));
        }

        // The password is no way to pass the fingerprint alone.
        DesktopAuthenticator passwordOnly({"other", std::nullopt});
        QVERIFY(passwordOnly.canEvaluate(Policy::deviceOwner));
        QVERIFY(!passwordOnly.canEvaluate(Policy::biometrics));
        auto answer =
            passwordOnly.authenticate(Policy::biometrics, QStringLiteral("reset the PIN of Claude · Work"));
        QVERIFY(answer.isReady());
        QVERIFY(!QCoro::waitFor(std::move(answer)));
    }

    void aClosedPromptIsNoConfirmation()
    {
        DesktopAuthenticator authenticator({"other", std::nullopt});
        // The task runs up to its first wait inside this call, so the prompt can be looked up on
        // the next line.
        auto answer = authenticator.authenticate(Policy::deviceOwner,
                                                 QStringLiteral("turn off the lock on Slack · Client"));
        AuthenticationPrompt* prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(prompt->passwordField());
        QVERIFY(prompt->isModal());
        QTest::keyClicks(prompt->passwordField(), QStringLiteral("half typed"));
        prompt->close();
        // Closing ends the task with a no, and the half-typed password is not tried.
        QVERIFY(!QCoro::waitFor(std::move(answer)));
        QVERIFY(!shownPrompt());

        auto escaped =
            authenticator.authenticate(Policy::deviceOwner, QStringLiteral("reset the PIN of Claude · Work"));
        QVERIFY(shownPrompt());
        QTest::keyClick(shownPrompt(), Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(std::move(escaped)));
    }

    void thePasswordIsWhatPamSays()
    {
        TestPamService refuse("pam_deny.so");
        TestPamService permit(TestPamService::permitWhileThisTestRuns());
        if (!refuse.written() || !permit.written())
            QSKIP("a PAM service of the test's own needs write access to /etc/pam.d");

        DesktopAuthenticator refusing({refuse.name(), std::nullopt});
        auto refused =
            refusing.authenticate(Policy::deviceOwner, QStringLiteral("reset the PIN of Claude · Work"));
        AuthenticationPrompt* prompt = shownPrompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QStringLiteral("Authentication Required"));
        // Stops one try short of the limit, because the last wrong password gets no new chance.
        // With a limit of 3 the loop runs twice and the third try follows below.
        for (int attempt = 1; attempt < AuthenticationPrompt::kTries; ++attempt) {
            typePassword(*prompt, QStringLiteral("not it"));
            // What was typed leaves the field as soon as it is handed over.
            QCOMPARE(prompt->passwordField()->text(), QString());
            QTRY_COMPARE(prompt->message(), QStringLiteral("Wrong password. Try again."));
            // The field is disabled while PAM is asked. Typing the next password before it is
            // enabled again would lose the keys.
            QTRY_VERIFY(prompt->passwordField()->isEnabled());
        }
        typePassword(*prompt, QStringLiteral("still not it"));
        QVERIFY(!QCoro::waitFor(std::move(refused)));

        DesktopAuthenticator permitting({permit.name(), std::nullopt});
        auto confirmed =
            permitting.authenticate(Policy::deviceOwner, QStringLiteral("reset the PIN of Claude · Work"));
        QVERIFY(shownPrompt());
        // An empty field is no answer.
        QTest::keyClick(shownPrompt()->passwordField(), Qt::Key_Return);
        QVERIFY(shownPrompt());
        typePassword(*shownPrompt(), QStringLiteral("anything"));
        QVERIFY(QCoro::waitFor(std::move(confirmed)));
    }

    void aFingerOfTheUserConfirms()
    {
        FakeFingerprintReader reader("right-index-finger,left-thumb", "match");
        QVERIFY(reader.ready);
        DesktopAuthenticator authenticator({std::nullopt, reader.bus});
        QVERIFY(authenticator.canEvaluate(Policy::biometrics));
        QVERIFY(authenticator.canEvaluate(Policy::deviceOwner));
        // The fingers are listed here in the opposite order from the reader's, so the state must
        // not depend on the order in which they are reported.
        QCOMPARE(authenticator.fingerprintState(),
                 std::optional(fingerprintEnrolmentState({"left-thumb", "right-index-finger"})));

        auto answer = authenticator.authenticate(Policy::biometrics, QStringLiteral("back up Claude · Work"));
        AuthenticationPrompt* prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY2(!prompt->passwordField(), "no password to fall back on");
        QVERIFY(QCoro::waitFor(std::move(answer)));
        // The reader is given back.
        QTRY_VERIFY(reader.calls().contains(QStringLiteral("Release")));
        QVERIFY(reader.calls().contains(QStringLiteral("VerifyStart")));
    }

    void anUnknownFingerIsRefusedAfterThreeTries()
    {
        FakeFingerprintReader reader("right-index-finger", "no-match");
        QVERIFY(reader.ready);
        DesktopAuthenticator authenticator({"other", reader.bus});
        auto answer =
            authenticator.authenticate(Policy::deviceOwner, QStringLiteral("back up Claude · Work"));
        AuthenticationPrompt* prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY2(prompt->passwordField(), "the password is offered beside the finger");
        // Has to be seen before waitFor, which runs until the tries are used up and the prompt is
        // done.
        QTRY_COMPARE(prompt->message(), QStringLiteral("Fingerprint not recognised. Try again."));
        QVERIFY(!QCoro::waitFor(std::move(answer)));
        // Each refused finger starts a new verification, and none follows the last try, although
        // the password was on offer too.
        QCOMPARE(reader.calls().count(QStringLiteral("VerifyStart")), AuthenticationPrompt::kTries);
    }

    void aReaderWithoutFingersIsNoReader()
    {
        FakeFingerprintReader reader("", "match");
        QVERIFY(reader.ready);
        DesktopAuthenticator authenticator({std::nullopt, reader.bus});
        QVERIFY(!authenticator.canEvaluate(Policy::biometrics));
        auto answer = authenticator.authenticate(Policy::biometrics, QStringLiteral("back up Claude · Work"));
        QVERIFY(answer.isReady());
        QVERIFY(!QCoro::waitFor(std::move(answer)));
        // A reader without enrolled fingers is passed over before it is claimed, so it is not held
        // for nothing.
        QVERIFY(!reader.calls().contains(QStringLiteral("Claim")));
    }
};

QTEST_MAIN(SystemAuthenticationTest)
#include "SystemAuthenticationTest.moc"
