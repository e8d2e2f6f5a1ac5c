/*
 * Takes the setup model through its steps without any window: choose a method, enter a secret,
 * confirm it. setEntry supplies what a user would type, and advance() either moves on, refuses
 * with a problem, or returns the finished result. Since an empty return stands for both moving on
 * and refusing, the tests read step() and problem() as well. goBack() goes the other way and drops
 * the entry.
 */
#include "QtTestSupport.h"

#include "ui/lock/LockSetupModel.h"

#include <QTest>

using namespace ovl;
using Method = SpaceLock::Method;
using Step = LockSetupModel::Step;

Q_DECLARE_METATYPE(ovl::SpaceLock::Method)

namespace {

// The name holds a character outside ASCII, so the titles built from it are checked for that too.
const QString kName = QString::fromUtf8("Slack \u00b7 Work");

// Types `first`, moves on, types `again` and moves on: the result when it finished.
std::optional<LockSetupResult> enterTwice(LockSetupModel& model, const QString& first, const QString& again)
{
    model.setEntry(first);
    // A method without a secret finishes here, and the second text is then not used. If the first
    // text is refused, the model stays on the enter step and the second counts as a new first
    // entry.
    if (auto done = model.advance())
        return done;
    model.setEntry(again);
    return model.advance();
}

} // namespace

class LockSetupModelTest : public QObject {
    Q_OBJECT

private slots:
    void theMethodIsPreselectedAsAsked()
    {
        // The third argument says whether the method is fixed: false starts at the choice, true at
        // the entry. The fourth says whether there is a fingerprint reader. Asking for System
        // while the choice is open preselects the PIN.
        LockSetupModel open(kName, Method::System, false, true);
        QCOMPARE(open.method(), Method::Pin);
        QCOMPARE(open.step(), Step::choose);
        QCOMPARE(open.title(), "How should " + kName + " unlock?");
        QVERIFY(!open.showsBack());

        LockSetupModel fixed(kName, Method::Passcode, true, true);
        QCOMPARE(fixed.step(), Step::enter);
        QCOMPARE(fixed.title(), QString("Choose a password"));
        // With the method fixed there is no earlier step, so Back stays hidden on the enter step
        // too.
        QVERIFY(!fixed.showsBack());
        QVERIFY(!fixed.defaultButtonEnabled()); // nothing typed yet
    }

    void systemFinishesAtOnceWithoutASecret()
    {
        LockSetupModel model(kName, Method::Pin, false, true);
        // System can still be picked by hand although it is not preselected. It needs no secret,
        // so the button reads Done and one advance() ends the setup.
        model.selectMethod(Method::System);
        QCOMPARE(model.defaultButtonTitle(), QString("Done"));
        auto result = model.advance();
        QVERIFY(result);
        QCOMPARE(result->method, Method::System);
        QVERIFY(result->secret.empty());
        QVERIFY(!result->question);
        QVERIFY(!result->allowsTouchID);
    }

    void touchIDOnlyNeedsAReader()
    {
        LockSetupModel model(kName, Method::TouchID, false, false);
        // The method stays selected although its card is disabled, so advance() itself has to
        // refuse it.
        QCOMPARE(model.method(), Method::TouchID);
        QVERIFY(!model.methodCardEnabled(Method::TouchID));
        QVERIFY(!model.advance());
        QCOMPARE(model.step(), Step::choose);
    }

    void unfitSecretsStayOnTheEnterStep_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("problem");
        // Four digits are long enough, so this row gets past the length check and fails on the
        // repeated digit. The next row fails on length alone.
        QTest::newRow("four equal digits") << Method::Pin << "1111"
                                           << "That PIN is too easy to guess.";
        QTest::newRow("short PIN") << Method::Pin << "123"
                                   << "Use at least 4 digits.";
        QTest::newRow("short password") << Method::Passcode << "abc"
                                        << "Use at least 4 characters.";
        QTest::newRow("three dots") << Method::Pattern << "0-1-2"
                                    << "Join at least 4 dots.";
        // The spaces around the answer do not count towards its length.
        QTest::newRow("short answer") << Method::Question << "  a "
                                      << "That answer is too short.";
    }
    void unfitSecretsStayOnTheEnterStep()
    {
        QFETCH(Method, method);
        QFETCH(QString, entry);
        QFETCH(QString, problem);
        LockSetupModel model(kName, method, true, true);
        // The count is compared with its own starting value, so the test does not rely on where it
        // begins. It goes up by one on a refusal for every method in the rows, not just for
        // patterns.
        const int attempt = model.patternAttempt();
        model.setEntry(entry);
        QVERIFY(!model.advance());
        QCOMPARE(model.step(), Step::enter);
        // value_or turns a missing problem into empty text, which fails the comparison instead of
        // reading an empty optional.
        QCOMPARE(model.problem().value_or(""), problem);
        QVERIFY(model.entry().isEmpty());
        QCOMPARE(model.patternAttempt(), attempt + 1);
    }

    void aBlankQuestionKeepsTheAnswer()
    {
        LockSetupModel model(kName, Method::Question, true, true);
        model.setQuestion("   ");
        model.setEntry("Rex");
        QVERIFY(!model.advance());
        QCOMPARE(model.problem().value_or(""), QString("Write a question first."));
        // The fault lies with the question, so the answer stays and need not be typed again. An
        // unfit secret is emptied instead.
        QCOMPARE(model.entry(), QString("Rex"));
    }

    void answersMatchWhateverTheirCaseAndSpacingAndKeepTheFirstTyping()
    {
        LockSetupModel model(kName, Method::Question, true, true);
        model.setQuestion("  First pet? ");
        // The two answers differ in case and in the number of spaces, yet they match. The secret
        // handed back is the first text unchanged, not a normalized form.
        auto result = enterTwice(model, "Mister  Rex", "mister rex");
        QVERIFY(result);
        QCOMPARE(result->secret.view(), std::string_view("Mister  Rex"));
        QCOMPARE(result->question.value_or(""), std::string("  First pet? ")); // as typed
        QVERIFY(!result->allowsTouchID);
    }

    void secretsThatDifferStartAgain_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("problem");
        // Unlike answers, passwords must agree in case: Secret and secret differ.
        QTest::newRow("password case") << Method::Passcode << "Secret"
                                       << "secret"
                                       << "They didn\u2019t match. Start again.";
        QTest::newRow("pattern") << Method::Pattern << "0-1-2-5"
                                 << "0-1-2-4"
                                 << "That wasn\u2019t the same pattern. Draw the first one again.";
    }
    void secretsThatDifferStartAgain()
    {
        QFETCH(Method, method);
        QFETCH(QString, first);
        QFETCH(QString, again);
        QFETCH(QString, problem);
        LockSetupModel model(kName, method, true, true);
        QVERIFY(!enterTwice(model, first, again));
        QCOMPARE(model.step(), Step::enter);
        QCOMPARE(model.problem().value_or(""), problem);
        QVERIFY(model.entry().isEmpty());
        // The first entry is gone too: matching it now is a new first entry.
        QVERIFY(!enterTwice(model, again, first));
        QCOMPARE(model.step(), Step::enter);
    }

    void thePinIsConfirmedAndTouchIDFollowsTheCheckbox()
    {
        LockSetupModel model(kName, Method::Pin, false, true);
        // The empty result here means moved on, not refused; the step tells the two apart.
        QVERIFY(!model.advance()); // Continue on the choose step
        QCOMPARE(model.step(), Step::enter);
        QVERIFY(model.showsTouchIDCheckbox());
        // The choice is made on the enter step, where the checkbox shows, and has to last through
        // the confirm step, where it is hidden.
        model.setAllowsTouchID(true);
        model.setEntry("2580");
        QVERIFY(!model.advance());
        QCOMPARE(model.step(), Step::confirm);
        QCOMPARE(model.firstEntryLength(), 4);
        QCOMPARE(model.title(), QString("Enter the PIN again"));
        QCOMPARE(model.defaultButtonTitle(), QString("Done"));
        QVERIFY(!model.showsTouchIDCheckbox());
        model.setEntry("2580");
        auto result = model.advance();
        QVERIFY(result);
        QCOMPARE(result->method, Method::Pin);
        QCOMPARE(result->secret.view(), std::string_view("2580"));
        QVERIFY(result->allowsTouchID);
    }

    void touchIDOnlyAlwaysAllowsTouchIDAndShowsNoCheckbox()
    {
        LockSetupModel model(kName, Method::TouchID, true, true);
        QVERIFY(!model.showsTouchIDCheckbox());
        QVERIFY(model.subtitle().startsWith("Your fingerprint opens " + kName));
        // A Touch ID lock still takes a secret, typed twice like a PIN. Touch ID is allowed in the
        // result although setAllowsTouchID is not called.
        auto result = enterTwice(model, "2580", "2580");
        QVERIFY(result && result->allowsTouchID);
    }

    void backReturnsStepByStepKeepingTheMethod()
    {
        LockSetupModel model(kName, Method::Passcode, false, true);
        // The first advance() leaves the choice and the next, with an entry, reaches the confirm
        // step.
        model.advance();
        model.setEntry("hunter22");
        model.advance();
        QCOMPARE(model.step(), Step::confirm);
        model.goBack();
        QCOMPARE(model.step(), Step::enter);
        // The password is not shown again on the way back; it has to be typed anew.
        QVERIFY(model.entry().isEmpty());
        model.goBack();
        QCOMPARE(model.step(), Step::choose);
        QCOMPARE(model.method(), Method::Passcode);
    }

    void patternsMoveOnByThemselves()
    {
        LockSetupModel model(kName, Method::Pattern, false, true);
        // Choosing the method still needs the button. On the enter step it goes away, because
        // finishing the drawing is what moves on.
        QVERIFY(model.showsDefaultButton());
        model.advance();
        QVERIFY(!model.showsDefaultButton());
        QCOMPARE(model.title(), QString("Draw a pattern"));
    }
};

// The model needs no widgets, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(LockSetupModelTest)
#include "LockSetupModelTest.moc"
