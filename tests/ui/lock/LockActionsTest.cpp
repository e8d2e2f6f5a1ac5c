/*
 * Runs the lock actions from start to finish against a real state, with scripted sheets and a fake
 * system prompt in place of the user. Each test sets the stored lock and the answers, runs an
 * action, then checks both what the user was asked and what the state holds afterwards. The common
 * thread is that changing a lock that is on needs an unlock or the system's confirmation first,
 * and that a refusal leaves the lock as it was.
 */
#include "Await.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "ScriptedDialogs.h"
#include "ScriptedLockSheets.h"
#include "StateTestCase.h"

#include "state/AppState.h"
#include "state/LockCommands.h"
#include "ui/actions/LockActions.h"
#include "ui/lock/UnlockAttempts.h"

#include <QTest>

using namespace ovl;
using Method = SpaceLock::Method;
using test::ScriptedLockSheets;

namespace {

// A Task<> yields no value for started() to keep, so this turns its end into a true that run() can
// wait for.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// The answer a user gives in the set-up sheet by choosing a PIN, with Touch ID left off unless
// asked for.
LockSetupResult pin(const char* digits, bool touchID = false)
{
    return {Method::Pin, platform::SecretText(digits), std::nullopt, touchID};
}

} // namespace

class LockActionsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    std::unique_ptr<test::FakeAuthenticator> m_auth;
    std::unique_ptr<UnlockAttempts> m_attempts;
    // Built from the authenticator and the attempts above, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<ScriptedLockSheets> m_sheets;
    // Plays the Space as a view drew it: store() changes the state only, so this copy stays
    // without a lock. Actions given it must look up the current lock themselves.
    Space m_work;

    ActionContext context()
    {
        ActionContext context{*m_state, *m_dialogs, m_sheets.get()};
        context.lockSheets = m_sheets.get();
        return context;
    }
    // Reads the lock from the state each time; the Space must be there, as setUpCase ensures.
    std::optional<SpaceLock> stored() const { return m_state->spaceWithID(m_work.id)->lock; }
    void store(std::optional<SpaceLock> lock) { m_state->lockCommands().setLock(m_work.id, std::move(lock)); }
    SpaceLock pinLock(const char* digits, bool on = true)
    {
        SpaceLock lock;
        lock.setSecret(digits, Method::Pin, std::nullopt);
        lock.enabled = on;
        return lock;
    }
    // Runs the action to its end.
    void run(QCoro::Task<> action)
    {
        // QTRY_VERIFY keeps the event loop turning while it waits, which lets an action that
        // suspends go on to its end.
        auto done = test::started(finished(std::move(action)));
        QTRY_VERIFY(done->has_value());
    }

protected:
    void setUpCase() override
    {
        m_dialogs = std::make_unique<test::ScriptedDialogs>();
        m_auth = std::make_unique<test::FakeAuthenticator>();
        // The attempts live in a file under the test's own root, so no count carries over from
        // elsewhere.
        m_attempts =
            std::make_unique<UnlockAttempts>(platform::DefaultsStore::atPath(m_env->root() / "u.plist"));
        m_sheets = std::make_unique<ScriptedLockSheets>(*m_auth, *m_attempts);
        m_work = test::sampleSpace("Work");
        m_state->setSpaces({m_work});
    }
    void tearDownCase() override { m_sheets.reset(); }

private slots:
    void switchingOnAskesForAMethodAndACancelLeavesNoLock()
    {
        // No result is queued, which the scripted sheet treats as the user cancelling.
        run(setLockEnabledAction(context(), m_work, true));
        QCOMPARE(m_sheets->setUps.size(), std::size_t(1));
        QCOMPARE(m_sheets->setUps[0].initial, Method::Pin);
        QVERIFY(!m_sheets->setUps[0].fixed);
        QVERIFY(!stored());

        m_sheets->results.push_back(pin("2580"));
        run(setLockEnabledAction(context(), m_work, true));
        QVERIFY(stored() && stored()->enabled);
        QCOMPARE(stored()->method, Method::Pin);
        QVERIFY(SpaceLock::verify("2580", *stored()->passcode));
        // Nothing here sets a timing: five minutes is what a newly set lock comes with.
        QCOMPARE(stored()->afterMinutes, std::optional<std::int64_t>(5));
        QVERIFY(m_sheets->unlocked.empty()); // switching on asks no unlock
    }

    void switchingOnAnOffLockStartsFromItsMethodAndTiming()
    {
        SpaceLock off = pinLock("2580", false);
        off.method = Method::Passcode;
        off.setSecret("hunter22", Method::Passcode, std::nullopt);
        // No time limit differs from the five minutes of a new lock, so finding it again below
        // shows that the old timing was kept.
        off.afterMinutes = std::nullopt;
        off.onSleep = false;
        store(off);
        m_sheets->results.push_back(pin("1397"));
        run(setLockEnabledAction(context(), m_work, true));
        QCOMPARE(m_sheets->setUps.at(0).initial, Method::Passcode);
        QVERIFY(stored()->enabled);
        QVERIFY(!stored()->afterMinutes);
        QVERIFY(!stored()->onSleep);
    }

    // A lock that is on keeps its secret: switching it "on" again (a stale switch, a
    // second window) must not let anyone replace it without the unlock.
    void switchingOnALockThatIsOnChangesNothing()
    {
        const SpaceLock on = pinLock("2580");
        store(on);
        // Had the set-up sheet opened, this PIN would have been there to replace 2580, and the
        // comparison at the end would notice.
        m_sheets->results.push_back(pin("1111"));
        Space stale = m_work; // as a view drawn before the lock was set shows it
        run(setLockEnabledAction(context(), stale, true));
        QVERIFY(m_sheets->setUps.empty());
        QCOMPARE(stored(), std::optional<SpaceLock>(on));
    }

    void switchingOffAsksForTheUnlockOnlyWhenTheLockIsOn()
    {
        run(setLockEnabledAction(context(), m_work, false));
        QVERIFY(m_sheets->unlocked.empty());
        // Switching off where no lock exists asks nothing, yet leaves a lock on record: disabled,
        // with the System method.
        QVERIFY(stored() && !stored()->enabled && stored()->method == Method::System);

        const SpaceLock on = pinLock("2580");
        store(on);
        // The scripted unlock refuses until unlocks is set, so the first try must leave the lock
        // untouched.
        run(setLockEnabledAction(context(), m_work, false));
        QCOMPARE(m_sheets->unlocked.size(), std::size_t(1));
        QCOMPARE(m_sheets->unlocked[0].reason, std::string("turn off the lock on Slack \u00b7 Work"));
        QCOMPARE(stored(), std::optional<SpaceLock>(on)); // refused

        m_sheets->unlocks = true;
        run(setLockEnabledAction(context(), m_work, false));
        SpaceLock expected = on;
        expected.enabled = false;
        QCOMPARE(stored(), std::optional<SpaceLock>(expected)); // the secret stays for later
    }

    void changingTheMethodRereadsTheLockAfterTheSheet()
    {
        store(pinLock("2580"));
        // The unlock comes before the set-up sheet, so a refusal means the sheet is never shown.
        run(changeUnlockMethodAction(context(), m_work)); // refused
        QVERIFY(m_sheets->setUps.empty());
        QCOMPARE(m_sheets->unlocked.at(0).reason, std::string("change how Slack \u00b7 Work unlocks"));

        m_sheets->unlocks = true;
        m_sheets->results.push_back(LockSetupResult{Method::System, {}, std::nullopt, false});
        SpaceLock changed = pinLock("2580");
        // Sixty is neither the five minutes of a new lock nor anything m_work knows, so finding it
        // after the change proves it was taken from the state.
        changed.afterMinutes = 60;
        store(changed); // the timing changed after the view was drawn
        run(changeUnlockMethodAction(context(), m_work));
        QCOMPARE(m_sheets->setUps.at(0).initial, Method::Pin);
        QCOMPARE(stored()->method, Method::System);
        // The System method has no secret of its own, so the old PIN must not stay behind.
        QVERIFY(!stored()->passcode);
        QCOMPARE(stored()->afterMinutes, std::optional<std::int64_t>(60));

        // Emptied so that the last check counts only what follows. Unlocks are still granted, so
        // the lock can be switched off first.
        m_sheets->setUps.clear();
        m_sheets->unlocked.clear();
        run(setLockEnabledAction(context(), m_work, false));
        run(changeUnlockMethodAction(context(), m_work)); // a lock that is off: nothing
        QVERIFY(m_sheets->setUps.empty());
    }

    void changingThePinKeepsTouchIDAndItsTrust()
    {
        SpaceLock lock = pinLock("2580");
        lock.passcodeAllowsTouchID = true;
        lock.touchIDEpoch = "trusted";
        store(lock);
        m_sheets->unlocks = true;
        // This result says no to Touch ID, while the lock says yes. The action may take only the
        // new secret from it and must leave the permission alone.
        m_sheets->results.push_back(pin("1397"));
        run(changeSecretAction(context(), m_work));
        QCOMPARE(m_sheets->unlocked.at(0).reason, std::string("change the PIN of Slack \u00b7 Work"));
        QCOMPARE(m_sheets->setUps.at(0).initial, Method::Pin);
        // Changing the secret ties the sheet to the current method, unlike changing the method or
        // resetting.
        QVERIFY(m_sheets->setUps.at(0).fixed);
        QVERIFY(SpaceLock::verify("1397", *stored()->passcode));
        QVERIFY(stored()->passcodeAllowsTouchID);
        // The fake has no fingerprint state to offer here, so "trusted" can only have come from
        // the old lock.
        QCOMPARE(stored()->touchIDEpoch, std::optional<std::string>("trusted"));
    }

    void resettingAForgottenSecretAsksTheSystemNotTheSecret()
    {
        store(pinLock("2580"));
        run(resetSecretAction(context(), m_work)); // the system refused
        // Without biometrics the prompt falls back to the device owner policy; once they are
        // available, the second run below asks for biometrics instead.
        QCOMPARE(m_auth->prompts.at(0).first, AuthenticationPolicy::deviceOwner);
        QCOMPARE(m_auth->prompts.at(0).second, QString::fromUtf8("reset the PIN of Slack \u00b7 Work"));
        QVERIFY(m_sheets->setUps.empty());

        m_auth->confirms = true;
        m_auth->biometricsAvailable = true;
        m_sheets->results.push_back(pin("1397"));
        run(resetSecretAction(context(), m_work));
        QCOMPARE(m_auth->prompts.at(1).first, AuthenticationPolicy::biometrics);
        // The secret is the very thing forgotten, so the unlock sheet must stay out of this path.
        QVERIFY(m_sheets->unlocked.empty());
        QVERIFY(!m_sheets->setUps.at(0).fixed);
        QVERIFY(SpaceLock::verify("1397", *stored()->passcode));
    }

    void allowingTouchIDAsksForTheSecretNeverAFinger()
    {
        store(pinLock("2580"));
        m_auth->biometricsAvailable = true;
        m_auth->fingers = "fingers";
        m_sheets->unlocks = true;
        run(setTouchIDAllowedAction(context(), m_work, true));
        QCOMPARE(m_sheets->unlocked.at(0).reason, std::string("let your fingerprint open Slack \u00b7 Work"));
        // The sheet gets a copy of the Space with Touch ID off, so a finger cannot approve its own
        // admission.
        QVERIFY(!m_sheets->unlocked.at(0).space.lock->passcodeAllowsTouchID);
        QVERIFY(stored()->passcodeAllowsTouchID);
        // The fingerprint state at the time of consent is stored with the permission. A later
        // difference, as with "changed" below, calls for a new unlock.
        QCOMPARE(stored()->touchIDEpoch, std::optional<std::string>("fingers"));

        run(setTouchIDAllowedAction(context(), m_work, true)); // unchanged fingers: nothing
        QCOMPARE(m_sheets->unlocked.size(), std::size_t(1));
        m_auth->fingers = "changed"; // changed fingers: the trust is renewed
        run(setTouchIDAllowedAction(context(), m_work, true));
        QCOMPARE(m_sheets->unlocked.size(), std::size_t(2));
        QCOMPARE(stored()->touchIDEpoch, std::optional<std::string>("changed"));

        m_sheets->unlocks = false;
        run(setTouchIDAllowedAction(context(), m_work, false));
        QVERIFY(stored()->passcodeAllowsTouchID); // the unlock was refused
        m_sheets->unlocks = true;
        run(setTouchIDAllowedAction(context(), m_work, false));
        QVERIFY(!stored()->passcodeAllowsTouchID);
        // Withdrawing the permission also drops the trusted state, so nothing of the earlier
        // consent remains.
        QVERIFY(!stored()->touchIDEpoch);
    }

    void trustingTheFingersOfATouchIDLockAsksForTheBackupPin()
    {
        SpaceLock lock;
        // With the Touch ID method the secret serves as the backup PIN.
        lock.setSecret("2580", Method::TouchID, std::nullopt);
        lock.touchIDEpoch = "old";
        store(lock);
        m_sheets->unlocks = true;
        run(setTouchIDAllowedAction(context(), m_work, false)); // no switch for this method
        QVERIFY(m_sheets->unlocked.empty());
        run(trustCurrentFingerprintsAction(context(), m_work));
        const auto& asked = m_sheets->unlocked.at(0);
        QCOMPARE(asked.reason, std::string("let the fingerprints on this computer open Slack \u00b7 Work"));
        // The stored state is "old", but the sheet's copy carries one that matches no fingers,
        // which leaves the backup PIN as the way through.
        QCOMPARE(asked.space.lock->touchIDEpoch, std::optional<std::string>("untrusted"));
        // Biometrics are unavailable in this test, so the fake reports no fingerprint state and a
        // UUID is stored in its place.
        QVERIFY(Uuid::parse(stored()->touchIDEpoch.value_or(""))); // unreadable here: never matches
    }
};

QTEST_MAIN(LockActionsTest)
#include "LockActionsTest.moc"
