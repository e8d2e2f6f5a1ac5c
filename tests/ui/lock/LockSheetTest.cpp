/*
 * Exercises the sheet that asks for a secret before a guarded action, and the one that sets a new
 * lock up. unlock() and setUp() are coroutines: a test starts one, waits for the panel, acts on
 * the view inside it and then waits for the answer. The fake authenticator plays the fingerprint
 * reader and the system prompt and records each request. Attempts are counted in a file under the
 * test's own folder against a clock the test moves by hand, so waiting times and restarts can be
 * tested at once.
 */
#include "Await.h"
#include "FakeAuthenticator.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "ui/lock/LockEntryView.h"
#include "ui/lock/LockSetupView.h"
#include "ui/lock/LockSheet.h"
#include "ui/lock/PatternPad.h"
#include "ui/lock/PinEntry.h"
#include "ui/lock/UnlockAttempts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ovl;
using Method = SpaceLock::Method;

namespace {

// Makes a Space with a lock of the given method. System gets no secret at all, and a Touch ID lock
// stores the given secret as its backup. The enabled flag keeps its default, and the test that
// needs it off clears it itself.
Space lockedSpace(Method method, const std::string& secret, bool allowsTouchID = false)
{
    Space space = test::sampleSpace("Work");
    SpaceLock lock;
    if (method != Method::System)
        lock.setSecret(secret, method,
                       method == Method::Question ? std::optional<std::string>("First pet?") : std::nullopt);
    // A Touch ID lock allows the finger whatever the caller passes; for other methods it depends
    // on the argument.
    lock.passcodeAllowsTouchID = allowsTouchID || method == Method::TouchID;
    space.lock = lock;
    return space;
}

} // namespace

class LockSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<test::FakeAuthenticator> m_auth;
    // The attempts read this through a callback, so moving it forward lets a waiting time pass
    // without a pause. The starting value just has to stay fixed.
    std::chrono::system_clock::time_point m_now{std::chrono::seconds(1800000000)};
    std::unique_ptr<UnlockAttempts> m_attempts;
    std::unique_ptr<LockSheet> m_sheet;

    // A fresh count of attempts over the same file, as after a restart.
    void restart()
    {
        // Only the file carries over: misses counted in memory alone would be lost here. The sheet
        // is made anew as well, because it works with the attempts object it was given.
        m_attempts = std::make_unique<UnlockAttempts>(
            platform::DefaultsStore::atPath(m_env->root() / "unlock.plist"), [this] { return m_now; });
        m_sheet = std::make_unique<LockSheet>(*m_auth, *m_attempts, [] { return nullptr; });
    }

    LockEntryView* entryView() const
    {
        QDialog* panel = m_sheet->currentPanel();
        // Null stands for no panel, a hidden one, or one without an entry view. Tests can
        // therefore wait for the sheet to open with entryView() and to close with its negation.
        return panel && panel->isVisible() ? panel->findChild<LockEntryView*>() : nullptr;
    }

    // Types a PIN into the entry sheet and waits until it was checked.
    void typePin(const QString& pin)
    {
        LockEntryView* view = entryView();
        QVERIFY(view);
        // Nothing is pressed afterwards, as the field submits by itself when the stored PIN length
        // is reached.
        view->pinEntry()->field()->insert(pin);
        // A right PIN closes the sheet and a wrong one ends the checking, so either stops the
        // wait. The view is looked up anew because the old pointer may be gone by then.
        QTRY_VERIFY(!entryView() || !entryView()->isChecking());
    }

private slots:
    // Runs before each test, so misses and prompts from one test do not reach the next. The folder
    // has to exist before restart() builds a path in it.
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_auth = std::make_unique<test::FakeAuthenticator>();
        restart();
    }
    void cleanup()
    {
        // The sheet goes first because it uses the attempts, and these go before the folder that
        // holds their file.
        m_sheet.reset();
        m_attempts.reset();
        m_env.reset();
    }

    void locksThatAreOffOrHaveNoSecretShowNoSheet()
    {
        Space open = test::sampleSpace("Open");
        // The answer is read at once, without polling: a Space without a lock, or with its lock
        // off, must be let through straight away.
        QCOMPARE(test::started(m_sheet->unlock(open, "back up it"))->value_or(false), true);
        Space off = lockedSpace(Method::Pin, "2580");
        off.lock->enabled = false;
        QCOMPARE(test::started(m_sheet->unlock(off, "back up it"))->value_or(false), true);

        // Without an own secret the system asks; its refusal is the answer.
        const Space system = lockedSpace(Method::System, "");
        auto answer = test::started(m_sheet->unlock(system, "turn off the lock on Slack \u00b7 Work"));
        QTRY_VERIFY(answer->has_value());
        // The first star reaches the optional and the second its value, which is why has_value()
        // is awaited first.
        QCOMPARE(**answer, false);
        // One prompt and no more, under the policy that also takes the login password, with the
        // reason passed on word for word.
        QCOMPARE(m_auth->prompts.size(), std::size_t(1));
        QCOMPARE(m_auth->prompts[0].first, AuthenticationPolicy::deviceOwner);
        QCOMPARE(m_auth->prompts[0].second, QString::fromUtf8("turn off the lock on Slack \u00b7 Work"));
        QVERIFY(!m_sheet->currentPanel());
    }

    void touchIDOnlyAsksForAFingerFirstThenTheBackupPin()
    {
        m_auth->biometricsAvailable = true;
        m_auth->fingers = "enrolled";
        Space space = lockedSpace(Method::TouchID, "2580");
        // The lock remembers which fingerprints it was made with. As this equals what the reader
        // reports now, the finger may be asked for.
        space.lock->touchIDEpoch = "enrolled";
        m_auth->confirms = true;
        auto finger = test::started(m_sheet->unlock(space, "back up it"));
        // The fallback given to value_or is the opposite of the expected answer, so an answer
        // still missing cannot pass as the right one. The later checks do the same.
        QTRY_COMPARE(finger->value_or(false), true);
        QVERIFY(!m_sheet->currentPanel());

        m_auth->confirms = false; // the finger failed: the backup PIN is asked
        auto pin = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        QCOMPARE(entryView()->titleLabel()->text(),
                 QString::fromUtf8("Enter the backup PIN for Slack \u00b7 Work"));
        typePin("2580");
        QTRY_COMPARE(pin->value_or(false), true);

        // Fingerprints changed since: straight to the sheet, no Touch ID offered.
        m_auth->prompts.clear();
        m_auth->fingers = "changed";
        auto changed = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        // Checked only once the sheet is up, because a prompt for a finger would have come before
        // it.
        QVERIFY(m_auth->prompts.empty());
        QVERIFY(entryView()->touchIDButton()->isHidden());
        QVERIFY(entryView()->messageLabel()->text().startsWith("Fingerprints on this computer changed"));
        entryView()->cancel();
        QTRY_COMPARE(changed->value_or(true), false);

        // No reader now: nothing is known to have changed, so no warning either.
        m_auth->biometricsAvailable = false;
        auto noReader = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        QVERIFY(entryView()->touchIDButton()->isHidden());
        QVERIFY(entryView()->messageLabel()->text().isEmpty());
        entryView()->cancel();
        QTRY_COMPARE(noReader->value_or(true), false);
    }

    void aPinLockWithTouchIDOffersItInTheSheetOnly()
    {
        m_auth->biometricsAvailable = true;
        m_auth->confirms = true;
        const Space space = lockedSpace(Method::Pin, "2580", true);
        auto answer = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        // For a PIN lock the finger is an extra, so no prompt appears until the button is clicked.
        // A Touch ID lock asks before the sheet opens.
        QVERIFY(m_auth->prompts.empty());
        QVERIFY(!entryView()->touchIDButton()->isHidden());
        QTest::mouseClick(entryView()->touchIDButton(), Qt::LeftButton);
        QTRY_COMPARE(answer->value_or(false), true);
        // This policy accepts a finger only; the login password is not offered in place of the
        // PIN.
        QCOMPARE(m_auth->prompts.at(0).first, AuthenticationPolicy::biometrics);
    }

    void fiveWrongPinsEndTheSheetAndTheNextTryWaitsAfterARestart()
    {
        const Space space = lockedSpace(Method::Pin, "2580");
        auto answer = test::started(m_sheet->unlock(space, "turn off the lock on Slack \u00b7 Work"));
        QTRY_VERIFY(entryView());
        QCOMPARE(entryView()->titleLabel()->text(), QString::fromUtf8("Enter the PIN for Slack \u00b7 Work"));
        // The first four misses keep the same sheet open, each with the message and an empty field
        // for the next try.
        for (int miss = 1; miss <= 4; ++miss) {
            typePin("1357");
            QCOMPARE(entryView()->problem(), QString::fromUtf8("That isn\u2019t the PIN. Try again."));
            QVERIFY(entryView()->entry().isEmpty());
        }
        // The fifth miss ends the sheet with a refusal. typePin copes with that, as its wait also
        // ends when the view is gone.
        typePin("1357");
        QTRY_COMPARE(answer->value_or(true), false);

        restart();
        auto again = test::started(m_sheet->unlock(space, "turn off the lock on Slack \u00b7 Work"));
        QTRY_VERIFY(entryView());
        // typePin is not used, because the refusal has to be there at once, without a check of the
        // PIN.
        entryView()->pinEntry()->field()->insert("2580"); // right, but too soon
        QCOMPARE(entryView()->problem(), QString("Too many tries. Try again in 30 seconds."));
        QVERIFY(!again->has_value());

        // One second more than the wait that was announced.
        m_now += std::chrono::seconds(31);
        // typePin adds to what the field holds, so any digits left from the early try have to go
        // first.
        entryView()->pinEntry()->clear();
        typePin("2580");
        QTRY_COMPARE(again->value_or(false), true);
        // The right PIN also clears the count, so the next unlock starts without a wait.
        QCOMPARE(m_attempts->secondsUntilRetry(space.id), 0.0);
    }

    void secretsAreCheckedAsTheirMethodNormalisesThem_data()
    {
        // The method travels as a plain int and is cast back in the test, as the enum is not
        // declared as a meta-type here.
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        // Passwords are compared to the last character: a trailing space makes a different one.
        QTest::newRow("password with a trailing space") << int(Method::Passcode) << "hunter22"
                                                        << "hunter22 " << false;
        QTest::newRow("password") << int(Method::Passcode) << "hunter22"
                                  << "hunter22" << true;
        // Answers are compared more loosely: case, accents and extra spaces do not count, so both
        // texts come down to the same words.
        QTest::newRow("answer in another case and spacing")
            << int(Method::Question) << QString::fromUtf8("Mister Réx") << "  mister   rex" << true;
    }
    void secretsAreCheckedAsTheirMethodNormalisesThem()
    {
        QFETCH(int, method);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        const Space space = lockedSpace(Method(method), stored.toStdString());
        auto answer = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        LockEntryView* view = entryView();
        view->secretField()->setText(typed);
        QTest::mouseClick(view->okButton(), Qt::LeftButton);
        // The check started by the first press is still under way. If this press started another,
        // a wrong password would count as two misses instead of the one expected below.
        QTest::mouseClick(view->okButton(), Qt::LeftButton); // a second press checks nothing more
        if (opens) {
            QTRY_COMPARE(answer->value_or(false), true);
        } else {
            QTRY_COMPARE(view->misses(), 1);
            // A single miss leaves the sheet open and the question unanswered, so the test has to
            // cancel it.
            QVERIFY(!answer->has_value());
            view->cancel();
            QTRY_COMPARE(answer->value_or(true), false);
        }
    }

    void aPatternSheetHasNoOkAndClearsAWrongPattern()
    {
        const Space space = lockedSpace(Method::Pattern, "0-1-2-5");
        auto answer = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        LockEntryView* view = entryView();
        // Lifting the finger ends a pattern, so there is nothing for an OK button to do.
        QVERIFY(view->okButton()->isHidden());
        QCOMPARE(view->titleLabel()->text(), QString::fromUtf8("Draw the pattern for Slack \u00b7 Work"));
        // Sends the pad's own signal in place of a drawing. The pattern differs from the stored
        // one in its last dot only.
        emit view->patternPad()->finished("0-1-2-4");
        QTRY_COMPARE(view->misses(), 1);
        QCOMPARE(view->problem(), QString::fromUtf8("That isn\u2019t the pattern. Try again."));
        emit view->patternPad()->finished("0-1-2-5");
        QTRY_COMPARE(answer->value_or(false), true);
    }

    void closingTheSheetFromOutsideCancelsIt()
    {
        const Space space = lockedSpace(Method::Pin, "2580");
        auto answer = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        // Escape and closing the window must both answer with a refusal, or the caller would wait
        // for ever.
        QTest::keyClick(m_sheet->currentPanel(), Qt::Key_Escape);
        QTRY_COMPARE(answer->value_or(true), false);

        auto closed = test::started(m_sheet->unlock(space, "back up it"));
        QTRY_VERIFY(entryView());
        m_sheet->currentPanel()->close(); // as the window manager does
        QTRY_COMPARE(closed->value_or(true), false);

        auto setUp = test::started(m_sheet->setUp(space, Method::Pin, false));
        QTRY_VERIFY(m_sheet->currentPanel() && m_sheet->currentPanel()->isVisible());
        m_sheet->currentPanel()->close();
        // There are two layers here: the outer one says that setUp ended, and the empty inner one
        // that it ended without a new lock.
        QTRY_VERIFY(setUp->has_value());
        QVERIFY(!setUp->value());
    }

    void theSetupSheetHandsBackWhatWasTyped()
    {
        const Space space = test::sampleSpace("Work");
        auto answer = test::started(m_sheet->setUp(space, Method::Passcode, true));
        QDialog* panel = nullptr;
        // The assignment is part of the polled condition, so panel holds the newest dialog once it
        // is visible.
        QTRY_VERIFY((panel = m_sheet->currentPanel()) && panel->isVisible());
        auto* view = panel->findChild<LockSetupView*>();
        QVERIFY(view->backButton()->isHidden());
        view->secretField()->setText("hunter22");
        QTest::mouseClick(view->defaultButton(), Qt::LeftButton);
        // Waits for the confirm step before typing again, as otherwise the second text could go
        // into the first step's field. The field is fetched anew in case the step brought another
        // one.
        QTRY_VERIFY(view->secretField() && view->secretField()->placeholderText() == "Password again");
        view->secretField()->setText("hunter22");
        QTest::mouseClick(view->defaultButton(), Qt::LeftButton);
        QTRY_VERIFY(answer->has_value());
        QVERIFY(answer->value());
        QCOMPARE((*answer)->value().secret.view(), std::string_view("hunter22"));
    }

    void makeLockKeepsTheTimingAndTrustsTheFingersOnlyWhenAllowed()
    {
        // The timing values, the old epoch and the allowed finger are set so that the checks can
        // tell what is kept from what is dropped.
        SpaceLock base;
        base.enabled = true;
        base.afterMinutes = 15;
        base.onSleep = false;
        base.hideAlerts = false;
        base.setSecret("2580", Method::Pin, std::nullopt);
        base.touchIDEpoch = "old";
        base.passcodeAllowsTouchID = true;

        const SpaceLock system = LockSheet::systemLock(base);
        QCOMPARE(system.method, Method::System);
        // Going over to the system's own prompt removes all that belonged to the PIN, while the
        // timing and the other settings stay.
        QVERIFY(!system.passcode && !system.pinLength && !system.touchIDEpoch &&
                !system.passcodeAllowsTouchID);
        QCOMPARE(system.afterMinutes, std::optional<std::int64_t>(15));
        QVERIFY(!system.onSleep && !system.hideAlerts && system.enabled);

        m_auth->biometricsAvailable = true;
        m_auth->fingers = "now";
        // The braces hold the method, the secret, no question and whether Touch ID is allowed.
        auto allowed =
            test::started(m_sheet->makeLock({Method::Pin, platform::SecretText("1397"), {}, true}, base));
        QTRY_VERIFY(allowed->has_value());
        // The epoch is read from the reader at this moment and replaces "old". The length comes
        // from the new PIN: 1397 has four digits.
        QCOMPARE((*allowed)->touchIDEpoch, std::optional<std::string>("now"));
        QCOMPARE((*allowed)->pinLength, std::optional<std::int64_t>(4));
        QVERIFY(SpaceLock::verify("1397", *(*allowed)->passcode));
        QCOMPARE((*allowed)->afterMinutes, std::optional<std::int64_t>(15));

        auto refused =
            test::started(m_sheet->makeLock({Method::Pin, platform::SecretText("1397"), {}, false}, base));
        QTRY_VERIFY(refused->has_value());
        // The base had both an epoch and the permission, so this shows that neither is carried
        // over when Touch ID is not allowed.
        QVERIFY(!(*refused)->touchIDEpoch);
        QVERIFY(!(*refused)->passcodeAllowsTouchID);

        m_auth->biometricsAvailable = false; // nothing readable: an epoch that never matches
        auto unreadable =
            test::started(m_sheet->makeLock({Method::Pin, platform::SecretText("1397"), {}, true}, base));
        QTRY_VERIFY(unreadable->has_value());
        // A UUID made up for the purpose stands in for the epoch. It will not equal what a reader
        // later reports, so the lock treats the fingers as changed and asks for the PIN.
        QVERIFY(Uuid::parse((*unreadable)->touchIDEpoch.value_or("")));
    }
};

QTEST_MAIN(LockSheetTest)
#include "LockSheetTest.moc"
