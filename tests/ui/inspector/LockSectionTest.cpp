/*
 * Checks the lock card of a Space's inspector on two levels. The table-driven tests call the plain
 * functions behind the card (lockSectionLook, lockTimingEntries, weakensLock, checkFingerprints)
 * with made-up locks, while the rest drive a real LockSection built by showCard. There a click
 * goes through the ActionContext to scripted lock sheets, which refuse or grant the unlock, and
 * the outcome is read back from AppState with stored(). Fingerprint checks answer from another
 * thread, so the tests poll for their results, and the teardown lets held checks finish before the
 * fake reader can go away.
 */
#include "FakeAuthenticator.h"
#include "LockListener.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "ScriptedDialogs.h"
#include "ScriptedLockSheets.h"
#include "StateTestCase.h"

#include "model/lock/FingerprintState.h"
#include "state/AppState.h"
#include "state/LockCommands.h"
#include "ui/actions/LockActions.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/inspector/LockSection.h"
#include "ui/lock/UnlockAttempts.h"
#include "ui/navigation/MainUIState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <atomic>

using namespace ovl;
using Method = SpaceLock::Method;
using LockNow = LockSectionLook::LockNow;
using Minutes = std::optional<std::int64_t>;

// QTest::addColumn and QFETCH pass values through QVariant, so optional types used as table
// columns must be declared as metatypes, and that has to happen at global scope, before the first
// use.
Q_DECLARE_METATYPE(std::optional<SpaceLock>)
Q_DECLARE_METATYPE(Minutes)

namespace {

// A lock of `method` that counts as having its own secret, without the slow key
// derivation: the card only asks whether a secret is stored.
SpaceLock lockOf(Method method, bool allowsTouchID = false, std::optional<std::string> epoch = std::nullopt)
{
    SpaceLock lock;
    lock.method = method;
    // A System lock is left without a passcode because it has no secret of its own. The other
    // methods share one fixed passcode, so two locks from the same arguments compare equal, which
    // the whole-lock comparisons with stored() rely on.
    if (method != Method::System)
        lock.passcode = SpaceLock::Passcode{"c2FsdA==", "a2V5", 1};
    if (method == Method::Question)
        lock.question = "First pet?";
    lock.passcodeAllowsTouchID = allowsTouchID;
    // The epoch is the enrolment state the lock trusts. Left as nullopt, the lock has nothing to
    // compare with the reader, and the "no epoch" row expects that to count as unchanged.
    lock.touchIDEpoch = std::move(epoch);
    return lock;
}

// Keeps its PIN while switched off, so the tests can show that a stored secret alone brings none
// of the secret controls back: the card must go by `enabled`.
SpaceLock offLock()
{
    SpaceLock lock = lockOf(Method::Pin);
    lock.enabled = false;
    return lock;
}

// A reader whose answers can be held back, to see where and in which order the card
// asks it.
class HeldAuthenticator : public test::FakeAuthenticator {
public:
    // Starts with no permits, so a held check blocks its thread until a test or the teardown
    // releases it.
    QSemaphore release;
    std::atomic<int> holdCalls{0}; // the next this many checks wait for `release`
    // Counts finished fingerprintState calls, not canEvaluate calls, so a held check is missing
    // from it until it has been released and has read the fingers.
    std::atomic<int> answered{0};
    std::atomic<bool> askedOnInterfaceThread{false};

    bool canEvaluate(AuthenticationPolicy policy) override
    {
        // Only recorded here and asserted later by the test, since this runs on whichever thread
        // asks and a failed check macro off the test's thread would not stop the test.
        if (QThread::currentThread() == qApp->thread())
            askedOnInterfaceThread = true;
        // fetch_sub returns the value before the subtraction. With holdCalls at 1 the first caller
        // gets 1 and waits, the next gets 0 and passes, and later ones get negative numbers and
        // pass too. Storing a new number therefore arms exactly that many holds, whatever was
        // counted before.
        if (holdCalls.fetch_sub(1) > 0)
            release.acquire();
        return test::FakeAuthenticator::canEvaluate(policy);
    }
    std::optional<std::string> fingerprintState() override
    {
        // The state is read before the count goes up, so a test that sees `answered` rise knows
        // this answer is already fixed and that changing `fingers` afterwards cannot alter it.
        auto state = test::FakeAuthenticator::fingerprintState();
        ++answered;
        return state;
    }
};

// Locks and the fake reader both get their states from this one function, so the same fingers give
// equal strings and a different set shows up as a change.
std::string enrolled(std::vector<std::string> fingers)
{
    return fingerprintEnrolmentState(std::move(fingers));
}

} // namespace

class LockSectionTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    // Must outlive every check still running on a worker thread, and the sheets too, which are
    // built from a reference to it. It is declared before both the sheets and the card, so it is
    // also destroyed after them.
    std::unique_ptr<HeldAuthenticator> m_auth;
    std::unique_ptr<UnlockAttempts> m_attempts;
    std::unique_ptr<test::ScriptedLockSheets> m_sheets;
    std::unique_ptr<MainUIState> m_ui;
    std::unique_ptr<SpaceInspectorState> m_inspector;
    // Declared after the objects its context points to, so it is destroyed before them. showCard
    // and tearDownCase keep the same order by resetting it first.
    std::unique_ptr<LockSection> m_card;
    // The test's own copy of the Space. Its lock is what was put in at the start and does not
    // follow changes made through the card, so results have to be read with stored().
    Space m_work;

    // Looks the Space up afresh on each call, so it can be used inside the polling macros. The
    // Space must already be in the state, because the lookup result is dereferenced unchecked.
    std::optional<SpaceLock> stored() const { return m_state->spaceWithID(m_work.id)->lock; }

    // The card as the inspector shows it: drawn again with the stored Space whenever
    // the frame would draw it again.
    LockSection& showCard(std::optional<SpaceLock> lock)
    {
        // The old card goes first because it still refers to the inspector state replaced below,
        // and because setSpaces would otherwise change the state under a card from an earlier
        // call. A reference returned by a previous showCard is dead from here on.
        m_card.reset();
        m_work.lock = std::move(lock);
        m_state->setSpaces({m_work});
        m_inspector = std::make_unique<SpaceInspectorState>(m_work.id);
        ActionContext actions{*m_state, *m_dialogs, m_sheets.get()};
        actions.lockSheets = m_sheets.get();
        m_card = std::make_unique<LockSection>(InspectorContext{actions, *m_ui, *m_inspector});
        LockSection* card = m_card.get();
        // The Space is looked up on every redraw instead of being captured, so the card gets the
        // stored values of that moment. That is how a refused change puts a control back. A Space
        // that is gone from the state is skipped.
        auto redraw = [this, card] {
            if (const auto space = m_state->spaceWithID(m_work.id))
                card->showSpace(*space);
        };
        // Following starts before the first redraw, so no change falls between the two. The first
        // redraw has to be called by hand, since nothing has changed yet.
        followInspectedSpace(*m_state, m_work.id, card, redraw);
        redraw();
        card->resize(320, card->sizeHint().height());
        card->show();
        // The first fingerprint check has answered; tests that need it wait on its result.
        (void)QTest::qWaitFor([card] { return !card->isChecking(); });
        return *card;
    }

    // Saves what the card looks like when OVL_SHOT_DIR names a folder, laid out in a
    // scrolling column of the inspector's width as the inspector shows it.
    static void shoot(QWidget& card, const char* name)
    {
        // Without the variable the helper does nothing, so ordinary runs write no pictures. The
        // folder must exist already: saving a pixmap does not create it, and the check at the end
        // would fail.
        const QByteArray folder = qgetenv("OVL_SHOT_DIR");
        if (folder.isEmpty())
            return;
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(16, 16, 16, 16);
        // Adding the card to the layout makes the column its parent, and the scroll area owns the
        // column. Until the card is taken out again, destroying the scroll area would delete it as
        // well.
        layout->addWidget(&card);
        layout->addStretch(1);
        scroll.setWidget(column);
        scroll.resize(340, 560);
        scroll.show();
        QCoreApplication::processEvents();
        const bool saved = scroll.grab().save(QString::fromUtf8(folder) + "/lock-" + name + ".png");
        // The card stays the test's.
        layout->removeWidget(&card);
        // Must come before QVERIFY, which returns from the function on failure. A card still
        // parented then would be deleted with the scroll area and a second time by m_card.
        // Clearing the parent also hides the card, so later checks have to use shown() and not
        // isVisible().
        card.setParent(nullptr);
        QVERIFY(saved);
    }

    // Asks whether the widget would be visible if its window were, so the answer depends on what
    // the card has hidden itself and not on whether the card is on screen. It still works after
    // shoot() has left the card hidden.
    static bool shown(QWidget* widget) { return widget->isVisibleTo(widget->window()); }

protected:
    void setUpCase() override
    {
        m_dialogs = std::make_unique<test::ScriptedDialogs>();
        m_auth = std::make_unique<HeldAuthenticator>();
        // The reader and the attempts store come before the sheets, which take references to both.
        // The store lives in a file under the test's own root, which keeps it apart from the
        // user's settings.
        m_attempts =
            std::make_unique<UnlockAttempts>(platform::DefaultsStore::atPath(m_env->root() / "u.plist"));
        m_sheets = std::make_unique<test::ScriptedLockSheets>(*m_auth, *m_attempts);
        m_ui = std::make_unique<MainUIState>();
        m_work = test::sampleSpace("Work");
    }
    void tearDownCase() override
    {
        m_card.reset();
        // A check still asking the reader must not outlive it.
        m_auth->release.release(100);
        // The permits have to be released before this wait, or a worker still blocked in
        // canEvaluate would keep it from ever returning. The 100 permits are far more than the
        // single hold a test here sets, and the spare ones vanish when setUpCase makes a new
        // reader.
        QThreadPool::globalInstance()->waitForDone();
        m_inspector.reset();
        m_sheets.reset();
    }

private slots:
    void textsAndVisibilityFollowTheLock_data()
    {
        QTest::addColumn<std::optional<SpaceLock>>("lock");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("methodSymbol");
        QTest::addColumn<bool>("toggle"); // "Touch ID works too" shown
        QTest::addColumn<bool>("toggleEnabled");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("changeTitle"); // empty: no secret controls
        QTest::addColumn<QString>("note");        // the no-Touch-ID note, or empty

        const QString never = ". Never the login password.";
        const QString system =
            "Its windows stay covered until you use your fingerprint or your login password.";
        // The lock has a passcode, but its question is only white space. The row expects the
        // System wording and no secret controls, so a secret whose question cannot be read out
        // counts as no secret.
        SpaceLock blankQuestion = lockOf(Method::Question);
        blankQuestion.question = "  \n";

        QTest::newRow("no lock") << std::optional<SpaceLock>() << true << false
                                 << "Its windows stay covered until you unlock it."
                                 << "lock.laptopcomputer" << false << false << false << ""
                                 << "";
        QTest::newRow("lock off") << std::optional(offLock()) << true << false
                                  << "Its windows stay covered until you unlock it."
                                  << "lock.laptopcomputer" << false << false << false << ""
                                  << "";
        QTest::newRow("system") << std::optional(lockOf(Method::System)) << true << true << system
                                << "lock.laptopcomputer" << false << false << false << ""
                                << "";
        QTest::newRow("blank question is no secret")
            << std::optional(blankQuestion) << true << false << system << "lock.laptopcomputer" << false
            << false << false << ""
            << "";
        QTest::newRow("touch ID, fingers changed")
            << std::optional(lockOf(Method::TouchID, true, "old")) << true << true
            << "Its windows stay covered until your fingerprint (or its backup PIN)" + never << "touchid"
            << false << false << true << QString::fromUtf8("Change Backup PIN\u2026") << "";
        // The rows without a reader show the rule for the toggle: it is enabled when there is a
        // reader or when Touch ID is already allowed. With neither it is still shown but disabled,
        // as there is nothing to turn on or off.
        QTest::newRow("PIN, no reader, Touch ID not allowed")
            << std::optional(lockOf(Method::Pin)) << false << false
            << "Its windows stay covered until you enter its PIN" + never << "circle.grid.3x3.fill" << true
            << false << false << QString::fromUtf8("Change PIN\u2026")
            << "No fingerprint reader on this computer right now, so if you forget the PIN, your login "
               "password can reset it.";
        // Touch ID can still be turned off; a reader that cannot be read proves no change.
        QTest::newRow("PIN, no reader, Touch ID allowed")
            << std::optional(lockOf(Method::Pin, true, "old")) << false << true
            << "Its windows stay covered until you enter its PIN" + never << "circle.grid.3x3.fill" << true
            << true << false << QString::fromUtf8("Change PIN\u2026")
            << "No fingerprint reader on this computer right now, so if you forget the PIN, your login "
               "password can reset it.";
        QTest::newRow("password, Touch ID allowed, fingers changed")
            << std::optional(lockOf(Method::Passcode, true, "old")) << true << true
            << "Its windows stay covered until you enter its password" + never << "character.cursor.ibeam"
            << true << true << true << QString::fromUtf8("Change Password\u2026") << "";
        // `changed` is true here, yet no warning is expected, because this lock does not allow
        // Touch ID and a new finger therefore cannot open it.
        QTest::newRow("pattern, Touch ID not in play")
            << std::optional(lockOf(Method::Pattern)) << true << true
            << "Its windows stay covered until you draw its pattern" + never
            << "point.3.connected.trianglepath.dotted" << true << true << false
            << QString::fromUtf8("Change Pattern\u2026") << "";
        QTest::newRow("question, no reader")
            << std::optional(lockOf(Method::Question)) << false << false
            << "Its windows stay covered until you answer its question" + never << "questionmark.bubble"
            << true << false << false << QString::fromUtf8("Change Question\u2026")
            << "No fingerprint reader on this computer right now, so if you forget the answer, your login "
               "password can reset "
               "it.";
    }
    void textsAndVisibilityFollowTheLock()
    {
        QFETCH(std::optional<SpaceLock>, lock);
        QFETCH(bool, available);
        QFETCH(bool, changed);
        QFETCH(QString, explanation);
        QFETCH(QString, methodSymbol);
        QFETCH(bool, toggle);
        QFETCH(bool, toggleEnabled);
        QFETCH(bool, warning);
        QFETCH(QString, changeTitle);
        QFETCH(QString, note);

        const LockSectionLook look = lockSectionLook(lock, available, changed, false, false);
        const bool on = lock && lock->enabled;
        QCOMPARE(look.on, on);
        QCOMPARE(QString(look.headerSymbol), QString(on ? "lock.fill" : "lock.open"));
        QCOMPARE(look.explanation, explanation);
        QCOMPARE(look.footnote.startsWith(on ? "Ombrivel asks the same way" : "Good for a Space you share"),
                 true);
        QCOMPARE(QString(look.methodSymbol), methodSymbol);
        QCOMPARE(look.ownSecret, !changeTitle.isEmpty());
        QCOMPARE(look.showsTouchIDToggle, toggle);
        // The enabled state is compared only when the toggle is shown, so the false in the other
        // rows is a filler and not an expectation.
        if (toggle)
            QCOMPARE(look.touchIDToggleEnabled, toggleEnabled);
        QCOMPARE(look.showsFingerprintWarning, warning);
        QCOMPARE(look.changeSecretTitle, changeTitle);
        // An absent note and an empty one compare the same here, which lets the table write "no
        // note" as an empty string.
        QCOMPARE(look.noTouchIDNote.value_or(QString()), note);
        if (look.ownSecret)
            QCOMPARE(look.forgotHelp,
                     available ? QString("Reset it with your fingerprint")
                               : QString::fromUtf8("This computer can\u2019t read fingerprints now, "
                                                   "so its login password resets it"));
    }

    void lockNowRowFollowsTheCopy()
    {
        // The last two arguments say whether a copy runs and whether it is locked. Running and
        // unlocked gives the button, running and locked gives the mark, and a lock that is off
        // hides the row even while a copy runs.
        const auto on = std::optional(lockOf(Method::System));
        QCOMPARE(lockSectionLook(on, true, false, false, false).lockNow, LockNow::hidden);
        QCOMPARE(lockSectionLook(on, true, false, true, false).lockNow, LockNow::button);
        QCOMPARE(lockSectionLook(on, true, false, true, true).lockNow, LockNow::lockedMark);
        QCOMPARE(lockSectionLook(offLock(), true, false, true, false).lockNow, LockNow::hidden);
    }

    void timingPickerOffersTheSixChoices_data()
    {
        QTest::addColumn<Minutes>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("label");
        QTest::newRow("at once") << Minutes(0) << 6 << 0 << "As soon as you switch away";
        QTest::newRow("five minutes") << Minutes(5) << 6 << 2 << "After 5 minutes away";
        // An absent time means the lock does not close by itself. It is the last entry, index 5 of
        // the six, and is expected to stay last when an extra entry is added.
        QTest::newRow("by hand only") << Minutes() << 6 << 5 << "Only when you lock it";
        // A time from elsewhere keeps its own entry rather than showing another.
        QTest::newRow("ten minutes") << Minutes(10) << 7 << 0 << "After 10 minutes away";
    }
    void timingPickerOffersTheSixChoices()
    {
        QFETCH(Minutes, stored);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QString, label);
        SpaceLock lock;
        lock.afterMinutes = stored;
        const LockTimingEntries timing = lockTimingEntries(lock);
        QCOMPARE(int(timing.entries.size()), count);
        QCOMPARE(timing.current, current);
        QCOMPARE(timing.entries[std::size_t(current)].label, label);
        QCOMPARE(timing.entries[std::size_t(current)].minutes, stored);
        QCOMPARE(timing.entries.back().label, QString("Only when you lock it"));
    }

    void weakeningIsJudgedPerSetting_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Minutes>("minutesBefore");
        QTest::addColumn<Minutes>("minutesAfter");
        QTest::addColumn<bool>("sleepAfter");
        QTest::addColumn<bool>("hideAfter");
        QTest::addColumn<bool>("weakens");
        // Before: five minutes, on sleep, alerts hidden.
        QTest::newRow("unchanged") << true << Minutes(5) << Minutes(5) << true << true << false;
        QTest::newRow("alerts shown") << true << Minutes(5) << Minutes(5) << true << false << true;
        QTest::newRow("no lock on sleep") << true << Minutes(5) << Minutes(5) << false << true << true;
        QTest::newRow("longer") << true << Minutes(5) << Minutes(15) << true << true << true;
        QTest::newRow("by hand only") << true << Minutes(5) << Minutes() << true << true << true;
        QTest::newRow("shorter") << true << Minutes(5) << Minutes(0) << true << true << false;
        // An absent time ranks as longer than any number of minutes, so going from none to 60
        // tightens the lock, while the row from 5 to none loosens it.
        QTest::newRow("from by hand to a time") << true << Minutes() << Minutes(60) << true << true << false;
        // All three settings get looser, but a lock that is off protects nothing, so no change to
        // it counts as weakening.
        QTest::newRow("lock off") << false << Minutes(5) << Minutes() << false << false << false;
    }
    void weakeningIsJudgedPerSetting()
    {
        QFETCH(bool, enabled);
        QFETCH(Minutes, minutesBefore);
        QFETCH(Minutes, minutesAfter);
        QFETCH(bool, sleepAfter);
        QFETCH(bool, hideAfter);
        QFETCH(bool, weakens);
        SpaceLock before;
        before.enabled = enabled;
        before.afterMinutes = minutesBefore;
        // `before` leaves onSleep and hideAlerts at their defaults. The rows count on both being
        // true: with other defaults, turning them off in `after` would be no change and the
        // expected results would not hold.
        SpaceLock after = before;
        after.afterMinutes = minutesAfter;
        after.onSleep = sleepAfter;
        after.hideAlerts = hideAfter;
        QCOMPARE(weakensLock(before, after), weakens);
    }

    void fingerprintCheckComparesTheEnrolledFingers_data()
    {
        QTest::addColumn<std::optional<SpaceLock>>("lock");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("changed");
        const std::string now = enrolled({"right-index-finger"});
        const std::string before = enrolled({"left-thumb"});
        QTest::newRow("same fingers")
            << std::optional(lockOf(Method::Pin, true, now)) << true << true << false;
        QTest::newRow("other fingers")
            << std::optional(lockOf(Method::Pin, true, before)) << true << true << true;
        QTest::newRow("touch ID method")
            << std::optional(lockOf(Method::TouchID, false, before)) << true << true << true;
        // With no epoch there is nothing to compare, so the result is "unchanged" and the user
        // gets no warning that could not be backed up.
        QTest::newRow("no epoch") << std::optional(lockOf(Method::TouchID)) << true << true << false;
        QTest::newRow("touch ID not allowed")
            << std::optional(lockOf(Method::Pin, false, before)) << true << true << false;
        // A System lock has no secret of its own, so a differing epoch does not matter to it, even
        // with Touch ID marked as allowed.
        QTest::newRow("system lock") << std::optional(lockOf(Method::System, true, before)) << true << true
                                     << false;
        QTest::newRow("no lock") << std::optional<SpaceLock>() << true << true << false;
        // Nothing readable: no Touch ID now, and nothing known to have changed.
        QTest::newRow("no reader") << std::optional(lockOf(Method::Pin, true, before)) << false << false
                                   << false;
    }
    void fingerprintCheckComparesTheEnrolledFingers()
    {
        QFETCH(std::optional<SpaceLock>, lock);
        QFETCH(bool, reader);
        QFETCH(bool, available);
        QFETCH(bool, changed);
        test::FakeAuthenticator system;
        system.biometricsAvailable = reader;
        // Matches the `now` state of the data function. Rows whose epoch was made from the left
        // thumb therefore differ from the reader, and the row with `now` does not.
        system.fingers = enrolled({"right-index-finger"});
        QCOMPARE(checkFingerprints(system, lock), (FingerprintCheck{available, changed}));

        // A reader that answers but cannot list the fingers counts as none.
        system.fingers.reset();
        QCOMPARE(checkFingerprints(system, lock).touchIDAvailable, false);
    }

    void anOffLockShowsOnlyTheHeaderAndTheFootnote()
    {
        // Both the missing lock and the switched-off one must look the same. Each round replaces
        // the card, so `card` is taken anew inside the loop.
        for (const auto& lock : {std::optional<SpaceLock>(), std::optional(offLock())}) {
            LockSection& card = showCard(lock);
            QVERIFY(!card.lockSwitch()->isChecked());
            QCOMPARE(QString(card.headerSymbol()), QString("lock.open"));
            QCOMPARE(card.headerText()->detail(), QString("Its windows stay covered until you unlock it."));
            QVERIFY(!shown(card.methodBox()) && !shown(card.timingPicker()) &&
                    !shown(card.hideAlertsToggle()));
            QVERIFY(card.footnote()->text().startsWith("Good for a Space you share a screen near"));
            shoot(card, lock ? "off" : "none");
        }
    }

    void anOnLockShowsItsControls()
    {
        // The reader is set up before showCard, because the first check starts while the card is
        // drawn. The epoch equals the enrolled state, so Touch ID is available and no warning is
        // due.
        m_auth->biometricsAvailable = true;
        m_auth->fingers = enrolled({"right-index-finger"});
        SpaceLock lock = lockOf(Method::Pin, true, enrolled({"right-index-finger"}));
        lock.afterMinutes = 15;
        lock.onSleep = false;
        LockSection& card = showCard(lock);
        QVERIFY(card.lockSwitch()->isChecked());
        QCOMPARE(QString(card.headerSymbol()), QString("lock.fill"));
        QCOMPARE(card.summaryLabel()->text(), QString::fromStdString(lock.summary()));
        QVERIFY(shown(card.touchIDToggle()) && card.touchIDToggle()->isChecked());
        QVERIFY(!shown(card.fingerprintWarning()));
        QVERIFY(!shown(card.noTouchIDNote()));
        QCOMPARE(card.changeSecretButton()->text(), QString::fromUtf8("Change PIN\u2026"));
        QCOMPARE(card.forgotButton()->toolTip(), QString("Reset it with your fingerprint"));
        QCOMPARE(card.timingPicker()->currentText(), QString("After 15 minutes away"));
        QVERIFY(!card.onSleepToggle()->isChecked());
        QVERIFY(card.hideAlertsToggle()->isChecked());
        QVERIFY(!shown(card.lockNowButton()) && !shown(card.lockedMark())); // no copy runs
        shoot(card, "pin");
    }

    void settingsThatStrengthenTheLockAreStoredAtOnce()
    {
        // Starts from the loosest values, by hand only, no lock on sleep and alerts shown, so that
        // each control below can only tighten the lock.
        SpaceLock lock = lockOf(Method::Pin);
        lock.afterMinutes = std::nullopt;
        lock.onSleep = false;
        lock.hideAlerts = false;
        LockSection& card = showCard(lock);

        card.hideAlertsToggle()->click();
        card.onSleepToggle()->click();
        card.timingPicker()->setCurrentIndex(0);
        // QComboBox emits activated only when a user picks an entry. setCurrentIndex alone does
        // not, so the signal is sent by hand to act as a real choice.
        emit card.timingPicker()->activated(0);

        SpaceLock expected = lock;
        expected.hideAlerts = true;
        expected.onSleep = true;
        expected.afterMinutes = 0;
        QCOMPARE(stored(), std::optional(expected)); // and nothing else of the lock
        // No unlock may have been asked for, since tightening needs none. The stored lock was
        // compared just above without waiting, so these changes must take effect within the click
        // itself.
        QVERIFY(m_sheets->unlocked.empty());
        QVERIFY(card.hideAlertsToggle()->isChecked() && card.onSleepToggle()->isChecked());
        QCOMPARE(card.timingPicker()->currentText(), QString("As soon as you switch away"));

        // Saved, not only held in memory.
        AppState reloaded;
        // A second AppState loads from the saved data, so a change that stayed in memory would
        // show up here as the old lock.
        QCOMPARE(reloaded.spaceWithID(m_work.id)->lock, std::optional(expected));
    }

    void settingsThatWeakenAnOnLockNeedTheUnlock_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("reason");
        const QString work = QString::fromUtf8("Slack \u00b7 Work");
        QTest::newRow("alerts shown")
            << "hideAlerts"
            << QString::fromUtf8("show the alerts of ") + work + QString::fromUtf8(" while it\u2019s locked");
        QTest::newRow("no lock on sleep") << "onSleep"
                                          << "keep " + work + " open when this computer sleeps";
        QTest::newRow("longer") << "longer"
                                << "let " + work + " stay open longer";
        QTest::newRow("by hand only") << "byHand"
                                      << "let " + work + " stay open longer";
    }
    void settingsThatWeakenAnOnLockNeedTheUnlock()
    {
        QFETCH(QString, control);
        QFETCH(QString, reason);
        const SpaceLock lock = lockOf(Method::Pattern); // five minutes, on sleep, alerts hidden
        LockSection& card = showCard(lock);
        // Runs twice, first refused and then granted. The second run works only because the
        // refusal has put the control back: a check box left switched off would be switched on by
        // the second click and weaken nothing.
        auto use = [&] {
            if (control == "hideAlerts")
                card.hideAlertsToggle()->click();
            else if (control == "onSleep")
                card.onSleepToggle()->click();
            else {
                // In the list of six, index 3 is 15 minutes and index 5 is by hand only. Both are
                // looser than the stored five minutes at index 2.
                const int index = control == "longer" ? 3 : 5;
                card.timingPicker()->setCurrentIndex(index);
                emit card.timingPicker()->activated(index);
            }
        };

        // Refused: nothing changes, and the control shows the stored value again.
        use();
        // The scripted sheets refuse until `unlocks` is set, so this first request is recorded and
        // turned down.
        QTRY_COMPARE(m_sheets->unlocked.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_sheets->unlocked[0].reason), reason);
        QCOMPARE(m_sheets->unlocked[0].space.id, m_work.id);
        QCOMPARE(stored(), std::optional(lock));
        QVERIFY(card.hideAlertsToggle()->isChecked() && card.onSleepToggle()->isChecked());
        QCOMPARE(card.timingPicker()->currentText(), QString("After 5 minutes away"));

        // Unlocked: stored.
        m_sheets->unlocks = true;
        use();
        QTRY_VERIFY(stored() != std::optional(lock));
        SpaceLock expected = lock;
        if (control == "hideAlerts")
            expected.hideAlerts = false;
        else if (control == "onSleep")
            expected.onSleep = false;
        else
            expected.afterMinutes = control == "longer" ? Minutes(15) : Minutes();
        QCOMPARE(stored(), std::optional(expected));
    }

    void withoutAnUnlockerAWeakeningChangeIsRefused()
    {
        showCard(lockOf(Method::System));
        // Built without lock sheets, so there is nobody to ask for the unlock. The calls bypass
        // the card, and showCard serves here to store the Space.
        ActionContext bare{*m_state, *m_dialogs};
        changeLockSetting(bare, m_work.id, LockSettingChange::hideAlerts(false));
        changeLockSetting(bare, m_work.id, LockSettingChange::lockAgain(0)); // strengthens: stored
        // That something does not happen cannot be polled for, so the test gives a late change a
        // fixed time to arrive before it looks.
        QTest::qWait(50);
        QCOMPARE(stored()->hideAlerts, true);
        QCOMPARE(stored()->afterMinutes, Minutes(0));
    }

    void switchingOffAsksFirstAndARefusalKeepsItOn()
    {
        LockSection& card = showCard(lockOf(Method::Pin));
        card.lockSwitch()->click();
        QTRY_COMPARE(m_sheets->unlocked.size(), std::size_t(1));
        QCOMPARE(m_sheets->unlocked[0].reason, turnOffReason(m_work));
        // The lock is read through the optional both here and after the switch-off, so turning it
        // off must keep the lock stored with `enabled` false and not remove it.
        QVERIFY(stored()->enabled);
        QVERIFY(card.lockSwitch()->isChecked());

        m_sheets->unlocks = true;
        // The refusal has left the switch on, so this click asks to turn it off again, and this
        // time the sheets grant it.
        card.lockSwitch()->click();
        QTRY_VERIFY(!stored()->enabled);
        QVERIFY(!card.lockSwitch()->isChecked());
        QVERIFY(!shown(card.methodBox()));
    }

    void changedFingersWarnUntilTheCurrentOnesAreAllowed()
    {
        m_auth->biometricsAvailable = true;
        m_auth->fingers = enrolled({"right-index-finger", "left-thumb"});
        // The lock trusts one finger and the reader now lists two. An added finger is a change
        // just as a replaced one is, since it could open the Space.
        LockSection& card = showCard(lockOf(Method::Passcode, true, enrolled({"right-index-finger"})));
        QTRY_VERIFY(m_inspector->fingersChanged());
        QVERIFY(shown(card.fingerprintWarning()) && shown(card.allowFingerprintsButton()));
        shoot(card, "fingers-changed");

        m_sheets->unlocks = true;
        card.allowFingerprintsButton()->click();
        // Allowing the fingers must store the reader's present state as the new epoch, not merely
        // hide the warning; otherwise the next check would find the same difference again.
        QTRY_COMPARE(stored()->touchIDEpoch, m_auth->fingers);
        // The new lock value runs the check again, which finds nothing changed.
        QTRY_VERIFY(!m_inspector->fingersChanged());
        QVERIFY(!shown(card.fingerprintWarning()));
    }

    void withoutAReaderTheNoteShowsAndNoFingersCanBeAllowed()
    {
        // No reader: the allowed Touch ID stays as it was, and can be turned off.
        LockSection& card = showCard(lockOf(Method::Pin, true, enrolled({"right-index-finger"})));
        QTRY_VERIFY(!m_inspector->touchIDAvailable());
        QVERIFY(!m_inspector->fingersChanged());
        QVERIFY(shown(card.noTouchIDNote()));
        QVERIFY(!shown(card.fingerprintWarning()) && !shown(card.allowFingerprintsButton()));
        QVERIFY(card.touchIDToggle()->isEnabled() && card.touchIDToggle()->isChecked());
        QCOMPARE(card.forgotButton()->toolTip(),
                 QString::fromUtf8(
                     "This computer can\u2019t read fingerprints now, so its login password resets it"));
        shoot(card, "no-reader");
    }

    void theFingerprintCheckRunsAwayFromTheInterfaceAndTheLatestWins()
    {
        m_auth->biometricsAvailable = true;
        m_auth->fingers = enrolled({"right-index-finger"});
        // Set just before the first draw, so the first canEvaluate call is the one held. showCard
        // is not used, as it would wait for a check that cannot finish yet.
        m_auth->holdCalls = 1;
        // The first check, for a lock trusting other fingers, is held back...
        const SpaceLock stale = lockOf(Method::Pin, true, enrolled({"left-thumb"}));
        m_work.lock = stale;
        m_state->setSpaces({m_work});
        m_inspector = std::make_unique<SpaceInspectorState>(m_work.id);
        ActionContext actions{*m_state, *m_dialogs, m_sheets.get()};
        actions.lockSheets = m_sheets.get();
        // A local card, so it is destroyed before the inspector state and the sheets it refers to.
        // It does not follow the state, which is why every redraw below is called by hand.
        LockSection card(InspectorContext{actions, *m_ui, *m_inspector});
        card.showSpace(*m_state->spaceWithID(m_work.id));
        QVERIFY(card.isChecking());

        // ...while the lock changes to the fingers enrolled now: a new check starts.
        m_state->lockCommands().setLock(m_work.id, lockOf(Method::Pin, true, *m_auth->fingers));
        card.showSpace(*m_state->spaceWithID(m_work.id));
        // This one answer belongs to the second check, as the first is still blocked. The card
        // must stop checking all the same, so isChecking goes by the latest check and not by all
        // that are running.
        QTRY_COMPARE(m_auth->answered.load(), 1);
        QTRY_VERIFY(!card.isChecking());
        QVERIFY(!m_inspector->fingersChanged());

        // The first check's answer, come late, is not taken.
        m_auth->release.release();
        // The late answer compares the left thumb with the right index finger and so says
        // "changed". If the card took it, fingersChanged would turn true, which is what makes the
        // check below meaningful. The count rises on the worker thread, so the short wait lets the
        // result reach the interface first.
        QTRY_COMPARE(m_auth->answered.load(), 2);
        QTest::qWait(50);
        QVERIFY(!m_inspector->fingersChanged());
        QVERIFY(!m_auth->askedOnInterfaceThread);

        // The same lock drawn again asks nothing more.
        card.showSpace(*m_state->spaceWithID(m_work.id));
        // Looking at once is enough: showSpace marks the card as checking before it returns, as
        // the test saw after the first draw.
        QVERIFY(!card.isChecking());
    }

    void lockNowLocksARunningCopyAndTheMarkFollowsItsReport()
    {
        test::LockListener listener;
        // The listener has to be in place before the button is clicked, or the message to the copy
        // would go by unseen.
        QVERIFY(listener.listen());
        LockSection& card = showCard(lockOf(Method::System));
        QVERIFY(!shown(card.lockNowButton()));

        auto copy = test::startRunningCopy(*m_state, m_work);
        QVERIFY(copy);
        QTRY_VERIFY(shown(card.lockNowButton()));
        QVERIFY(!shown(card.lockedMark()));
        card.lockNowButton()->click();
        // The message carries the Space's id, so that only the copy of this Space is addressed.
        // Sending it does not yet show the mark; that waits for the report applied next.
        QTRY_COMPARE(listener.objects, QStringList{QString::fromStdString(m_work.id.toString())});

        m_state->lockCommands().applyLockState(m_work.id, true);
        // Checked without waiting, so the card has to redraw during applyLockState itself. The
        // button and the mark take turns in one place and must not show together.
        QVERIFY(shown(card.lockedMark()) && !shown(card.lockNowButton()));
        QCOMPARE(card.lockedMark()->text(), QString("Locked"));
        shoot(card, "locked");
    }
};

// Supplies main() with the application object that widgets and qApp need. The moc output is
// included after the class because a Q_OBJECT class defined in a .cpp file has no header through
// which its generated code could be built.
QTEST_MAIN(LockSectionTest)
#include "LockSectionTest.moc"
