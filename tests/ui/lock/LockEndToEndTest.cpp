/*
 * Drives one lock through real windows on an X display, from setup to the second unlock. Setup
 * keys sent with xdotool fill the sheet until the coroutine behind setLockEnabledAction finishes,
 * and the stored lock and its file are then compared. A probe program placed in the copy starts
 * next, and the window number it prints lands in m_window, which the screenshot checks and the
 * typing into the cover rely on. State from the copy flows back through AppState to the LockPage
 * at the end. Each stage needs the one before it, so the order is fixed.
 */
#include "Await.h"
#include "ChildProcess.h"
#include "FakeAuthenticator.h"
#include "QtTestSupport.h"
#include "ScriptedDialogs.h"
#include "SpaceCopy.h"
#include "XDisplayTools.h"

#include "model/lock/SpaceLock.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/LockCommands.h"
#include "ui/actions/LockActions.h"
#include "ui/lock/LockPage.h"
#include "ui/lock/LockSheet.h"
#include "ui/lock/UnlockAttempts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace ovl;
using Method = SpaceLock::Method;
namespace fs = std::filesystem;

namespace {

const std::string kSpaceID = "6A1F4E2B-93C7-4D0E-8B5A-2C9D7E1F3A40";

// Gives a task without a result the value true, so that the test can poll has_value() to learn
// that it finished. The task is taken by value and moved into the co_await, which keeps it alive
// while this coroutine is suspended.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys go to the window that has the keyboard focus, not to a chosen widget, so callers make
// sure of the active window first. An exit status other than 0 counts as failure.
bool keys(const std::vector<std::string>& arguments)
{
    return test::xdotool(arguments) == 0;
}

} // namespace

// QTest::addColumn and QFETCH carry the method through Qt's meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(ovl::SpaceLock::Method)

// A lock set up in Ombrivel's own sheet, typed as a user types, reaches a running copy:
// the copy covers itself on "Lock All Now" and opens with the secret typed into its cover.
class LockEndToEndTest : public QObject {
    Q_OBJECT

    std::uint32_t m_window = 0;

    std::optional<test::WindowBox> box() const { return test::windowBox(m_window); }
    bool covered() const
    {
        // A window without a box counts as not covered. Under 2% white is covered and over 98% is
        // uncovered, so a half-painted window with a share of 0.5 is neither, and the callers go
        // on polling.
        const auto where = box();
        test::Screenshot shot;
        return where && shot.shareOf(*where, test::kWhite) < 0.02;
    }
    bool uncovered() const
    {
        const auto where = box();
        return where && test::Screenshot().shareOf(*where, test::kWhite) > 0.98;
    }
    // Types the secret into the copy's cover.
    bool typeIntoCover(const std::string& secret)
    {
        // The chain stops at the first command that fails. --sync waits until the window is
        // active, as otherwise the first characters could go to another window.
        return keys({"windowactivate", "--sync", std::to_string(m_window)}) &&
               keys({"type", "--delay", "30", secret}) && keys({"key", "Return"});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
        test::waitForWindowManager(OVL_XCB_PROBE);
    }

    void aLockSetUpInTheSheetCoversAndOpensTheCopy_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("secret");
        QTest::newRow("PIN") << Method::Pin << "2580";
        // The space inside the password shows that it survives both the typing and the check.
        QTest::newRow("password") << Method::Passcode << "hunter 22";
    }
    void aLockSetUpInTheSheetCoversAndOpensTheCopy()
    {
        QFETCH(Method, method);
        QFETCH(QString, secret);
        test::TestEnvironment env;
        test::SpaceCopy copy(kSpaceID);
        // Run from inside the copy, the probe is the copy whose lock reports count.
        const auto probeProgram = copy.holdProgram(OVL_XCB_PROBE);
        AppState state;
        state.setSpaces({copy.space});
        test::ScriptedDialogs dialogs;
        test::FakeAuthenticator auth;
        UnlockAttempts attempts(platform::DefaultsStore::atPath(env.root() / "unlock.plist"));
        LockSheet sheet(auth, attempts, [] { return nullptr; });
        ActionContext context{state, dialogs, &sheet};
        context.lockSheets = &sheet;

        // The lock switch, then the setup sheet answered from the keyboard.
        auto done = test::started(finished(setLockEnabledAction(context, copy.space, true)));
        QTRY_VERIFY(sheet.currentPanel() && sheet.currentPanel()->isVisible());
        // Visible is not enough: the sheet must also be the active window before the keys are
        // sent.
        QTRY_VERIFY(QApplication::activeWindow() == sheet.currentPanel());
        if (method == Method::Passcode) {
            // Picking the card is a click; everything typed goes through the keyboard.
            auto cards = sheet.currentPanel()->findChildren<QAbstractButton*>();
            for (QAbstractButton* card : cards)
                if (card->text() == "Password")
                    QTest::mouseClick(card, Qt::LeftButton);
        }
        // This Return leaves the choice of method. The secret, a Return and the secret again then
        // answer the enter and confirm steps.
        QVERIFY(keys({"key", "Return"}));
        QVERIFY(keys({"type", "--delay", "40", secret.toStdString()}));
        QVERIFY(keys({"key", "Return"}));
        QVERIFY(keys({"type", "--delay", "40", secret.toStdString()}));
        if (method != Method::Pin)
            QVERIFY(keys({"key", "Return"})); // a PIN of known length goes on by itself
        QTRY_VERIFY_WITH_TIMEOUT(done->has_value(), 15000);

        const auto lock = state.spaceWithID(copy.space.id)->lock;
        QVERIFY(lock && lock->enabled);
        QCOMPARE(lock->method, method);
        // The typed secret is normalized for its method before it is checked, because the lock
        // keeps a passcode record to verify against and not text to compare.
        QVERIFY(
            SpaceLock::verify(SpaceLock::normalizedSecret(secret.toStdString(), method), *lock->passcode));
        QCOMPARE(contents(copy.lockFile()), SpaceLock::lockFileData(*lock));
        struct stat info {};
        QCOMPARE(::stat(copy.lockFile().c_str(), &info), 0);
        // The mask drops the file type bits from st_mode, leaving the permissions: 0600 lets the
        // owner alone read and write.
        QCOMPARE(info.st_mode & 0777, 0600u);

        // The copy starts covered and says so; the right secret opens it.
        auto probe = copy.start(probeProgram, {"normal:600x500:Notes"});
        // The probe prints its window number some time after the start, so the whole output is
        // searched again on each poll. sscanf returns 1 once it has stored a number in m_window.
        QVERIFY(test::eventually([&] {
            const auto at = probe->output().find("window normal 0x");
            return at != std::string::npos &&
                   std::sscanf(probe->output().c_str() + at, "window normal 0x%x", &m_window) == 1;
        }));
        // The comma expression refreshes the running list before each look, so that every poll
        // sees a new reading.
        QTRY_VERIFY_WITH_TIMEOUT((state.running().refresh(), state.running().isRunning(copy.space.id)),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(covered(), 10000);
        // The pixels show that the cover is there, while lockedSpaces shows that the copy's report
        // has arrived. One can come before the other, so both are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(state.lockCommands().lockedSpaces().count(copy.space.id) == 1, 10000);
        QVERIFY(typeIntoCover(secret.toStdString()));
        QTRY_VERIFY_WITH_TIMEOUT(uncovered(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state.lockCommands().lockedSpaces().empty(), 10000);

        // "Lock All Now" covers it again, and the page counts it.
        LockPage page(context, [] {});
        // The copy is running and open at this point, which is what gives the button something to
        // lock.
        QTRY_VERIFY(page.lockAllButton()->isEnabled());
        QTest::mouseClick(page.lockAllButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(covered(), 10000);
        QTRY_COMPARE(page.subtitleLabel()->text(), QString("1 locked right now."));
        QVERIFY(!page.lockAllButton()->isEnabled());
        QVERIFY(typeIntoCover(secret.toStdString()));
        QTRY_VERIFY_WITH_TIMEOUT(uncovered(), 10000);
        QTRY_COMPARE(page.subtitleLabel()->text(),
                     QString("Turn a lock on below, or when you make a Space."));
        // Locals are destroyed in reverse order, so without this the page would go before the copy
        // does.
        probe.reset();
    }
};

QTEST_MAIN(LockEndToEndTest)
#include "LockEndToEndTest.moc"
