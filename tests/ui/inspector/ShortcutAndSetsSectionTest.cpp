/*
 * Checks two inspector cards: one for a Space's keyboard shortcut and login switch, the other for
 * the Sets it belongs to. Both are made for a Space's id and follow the state and the preferences,
 * so several tests change those after making the card and expect new texts or rows at once,
 * without running the event loop. Membership clicks go from a row into the stored Set, which is
 * then read back through a fresh state. Creating a Set works differently: the button leaves a
 * request with the interface and stores nothing yet.
 */
#include "CardHarness.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "model/preferences/Preferences.h"
#include "state/BuildCommands.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/Switch.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SetsSection.h"
#include "ui/inspector/SettingSwitchRow.h"
#include "ui/inspector/ShortcutSection.h"

#include "state/SetCommands.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ovl;

namespace {

// The values are the key, its modifiers and the label shown for it. All three take part when
// combinations are compared, which one of the rows further down relies on.
const KeyCombo kOptionCommandK{40, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "K"};
const KeyCombo kOptionCommand1{18, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "1"};
const KeyCombo kOptionCommand2{19, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "2"};

// What the registry file holds, read by a state of its own.
std::unique_ptr<AppState> savedState()
{
    // The state lives as long as the returned pointer. Callers that use it as a temporary must
    // finish reading or copy the value within the same expression.
    return std::make_unique<AppState>();
}

// The names come in the order of the card's rows, so comparing the list also tests the sorting.
// The two helpers after it use the same order, which lets a position stand for the same Set in all
// three.
QStringList rowNames(const SetsSection& card)
{
    QStringList names;
    for (const SetMembershipRow* row : card.rows())
        names << row->nameLabel()->text();
    return names;
}

QList<bool> rowChecks(const SetsSection& card)
{
    QList<bool> checks;
    for (const SetMembershipRow* row : card.rows())
        checks << row->checkBox()->isChecked();
    return checks;
}

QList<bool> rowPills(const SetsSection& card)
{
    QList<bool> pills;
    // Asks for the pill's own hidden flag, so the answer doesn't change with the visibility of the
    // widgets around it.
    for (const SetMembershipRow* row : card.rows())
        pills << !row->focusedPill()->isHidden();
    return pills;
}

} // namespace

class ShortcutAndSetsSectionTest : public QObject {
    Q_OBJECT

private slots:
    void theShortcutDetailFollowsThePreference()
    {
        test::CardHarness bench;
        const Space work = test::sampleSpace("Work");
        bench.state().setSpaces({work});
        ShortcutSection* card = bench.make<ShortcutSection>(work.id, makeShortcutSection);
        // Shortcuts are expected to be on at the start; the preference is then turned off and on
        // again under the same card.
        QCOMPARE(card->shortcutText()->detail(), QStringLiteral("Jumps here from any app."));

        bench.state().prefs().setSpaceShortcutsEnabled(false);
        QCOMPARE(card->shortcutText()->detail(), QStringLiteral("Off in Settings \u203a Shortcuts."));
        bench.state().prefs().setSpaceShortcutsEnabled(true);
        QCOMPARE(card->shortcutText()->detail(), QStringLiteral("Jumps here from any app."));
    }

    void aShortcutIsRefusedOnlyForTheSwitcherOrAnotherSpace_data()
    {
        QTest::addColumn<KeyCombo>("combo");
        QTest::addColumn<QString>("message");
        QTest::newRow("the switcher's") << kOptionCommandK << "That opens the switcher.";
        // The Space under test holds this combination itself, and that must not count as a
        // conflict.
        QTest::newRow("its own") << kOptionCommand1 << QString();
        QTest::newRow("two others hold it: the first in stored order")
            << kOptionCommand2 << QStringLiteral("Mail \u00B7 Home uses it.");
        // Two other Spaces hold this key with these modifiers, but under the label "2". With "@"
        // the combination is a different one and is accepted.
        QTest::newRow("same key and modifiers, other label")
            << KeyCombo{19, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "@"} << QString();
        // A Set holds exactly this combination, and it is still accepted: Sets take no part in the
        // check.
        QTest::newRow("a Set's") << KeyCombo{20, KeyCombo::kCmdKey, "3"} << QString();
    }
    void aShortcutIsRefusedOnlyForTheSwitcherOrAnotherSpace()
    {
        QFETCH(KeyCombo, combo);
        QFETCH(QString, message);
        test::CardHarness bench;
        Space work = test::sampleSpace("Work", "Slack", 0);
        work.hotKey = kOptionCommand1;
        // Stored first although placed last: the stored order decides.
        Space home = test::sampleSpace("Home", "Mail", 5);
        home.hotKey = kOptionCommand2;
        Space play = test::sampleSpace("Play", "Slack", 1);
        play.hotKey = kOptionCommand2;
        // Home and Play share a shortcut. Home is first in this list but has the higher position,
        // 5 against 1, so the message naming Home shows that the list order decides.
        bench.state().setSpaces({home, play, work});
        SpaceSet set = test::sampleSet("Deep Work");
        set.hotKey = KeyCombo{20, KeyCombo::kCmdKey, "3"};
        bench.state().setSets({set});
        bench.state().prefs().setSwitcherShortcut(kOptionCommandK);
        ShortcutSection* card = bench.make<ShortcutSection>(work.id, makeShortcutSection);

        // No value means the shortcut is accepted. It is turned into an empty string here, so that
        // accepted and refused rows can share one comparison.
        QCOMPARE(card->validateShortcut(combo).value_or(QString()), message);
    }

    // Removing the shortcut stores and saves it without touching the copy; so does the
    // login switch.
    void shortcutAndLoginAreStoredWithoutARebuild()
    {
        test::CardHarness bench;
        Space work = test::sampleSpace("Work");
        work.hotKey = kOptionCommand1;
        bench.state().setSpaces({work});
        ShortcutSection* card = bench.make<ShortcutSection>(work.id, makeShortcutSection);
        // The recorder has to start with the stored shortcut, or its removal below would prove
        // nothing.
        QCOMPARE(card->recorder()->combo(), std::optional(kOptionCommand1));
        QVERIFY(!card->loginRow()->isOn());

        QTest::mouseClick(card->recorder()->removeButton(), Qt::LeftButton);
        QTest::mouseClick(card->loginRow()->toggle(), Qt::LeftButton);

        for (const auto& state : {&bench.state(), savedState().get()}) {
            const Space stored = *state->spaceWithID(work.id);
            QVERIFY(!stored.hotKey);
            QVERIFY(stored.launchAtLogin);
            QVERIFY(!stored.needsRebuild);
        }
        QVERIFY(!bench.state().buildCommands().hasScheduledRebuild(work.id));
        QVERIFY(!card->recorder()->combo());
        QVERIFY(card->loginRow()->isOn());

        // A second click must take the setting back, in the file as well as on the card.
        QTest::mouseClick(card->loginRow()->toggle(), Qt::LeftButton);
        QVERIFY(!savedState()->spaceWithID(work.id)->launchAtLogin);
        QVERIFY(!card->loginRow()->isOn());
    }

    void withoutSetsOnlyTheInvitationShows()
    {
        test::CardHarness bench;
        const Space work = test::sampleSpace("Work");
        bench.state().setSpaces({work});
        SetsSection* card = bench.make<SetsSection>(work.id, makeSetsSection);
        QVERIFY(card->rows().empty());
        // The invitation is asked for real visibility, so this holds only if the harness has put
        // the card on screen.
        QVERIFY(card->notInASet()->isVisible());
        QCOMPARE(card->notInASet()->title(), QStringLiteral("Not in a Set"));
        bench.shoot("sets-none");

        // A Set made elsewhere shows at once, unchecked; the invitation goes.
        bench.state().setSets({test::sampleSet("Deep Work")});
        QCOMPARE(rowNames(*card), QStringList{"Deep Work"});
        QCOMPARE(rowChecks(*card), QList<bool>{false});
        QVERIFY(!card->notInASet()->isVisible());
    }

    void rowsShowMembershipAndTheFocusInDisplayOrder()
    {
        test::CardHarness bench;
        const Space work = test::sampleSpace("Work");
        const Space home = test::sampleSpace("Home");
        bench.state().setSpaces({work, home});
        // Sets are listed by position, and equal positions by the time given last. First leads
        // with position 0 although its time is the latest; Early and Late both have 1, so
        // 1600000000 comes before 1700000000. They are stored in another order below, so showing
        // them as stored would fail.
        SpaceSet late = test::sampleSet("Late", 1, 1700000000);
        late.spaceIDs = {home.id, work.id};
        SpaceSet early = test::sampleSet("Early", 1, 1600000000);
        SpaceSet first = test::sampleSet("First", 0, 1800000000);
        first.spaceIDs = {work.id};
        bench.state().setSets({late, early, first});
        SetsSection* card = bench.make<SetsSection>(work.id, makeSetsSection);

        QCOMPARE(rowNames(*card), (QStringList{"First", "Early", "Late"}));
        // Early was given no Spaces, so its box is the one left unchecked.
        QCOMPARE(rowChecks(*card), (QList<bool>{true, false, true}));
        QCOMPARE(rowPills(*card), (QList<bool>{false, false, false}));

        // The focused Set is the one this Space is not in, which shows that the pill follows the
        // focus and not the membership.
        bench.state().setSetFocus(
            SetFocus{early.id, SetFocus::Source::FocusMode, test::dateAt(1700000000), {}});
        QCOMPARE(rowPills(*card), (QList<bool>{false, true, false}));
        QCOMPARE(card->rows()[1]->focusedPill()->text(), QStringLiteral("Focused"));
        bench.shoot("sets");
        bench.state().setSetFocus(std::nullopt);
        QCOMPARE(rowPills(*card), (QList<bool>{false, false, false}));
    }

    // Checking appends the Space at the end; unchecking takes it out wherever it stands.
    // Clicking the Set's name does what clicking its box does.
    void checkingAndUncheckingChangeTheStoredSet()
    {
        test::CardHarness bench;
        const Space work = test::sampleSpace("Work");
        const Space home = test::sampleSpace("Home");
        const Space play = test::sampleSpace("Play");
        bench.state().setSpaces({work, home, play});
        SpaceSet set = test::sampleSet("Deep Work");
        set.spaceIDs = {home.id, play.id};
        bench.state().setSets({set});
        SetsSection* card = bench.make<SetsSection>(work.id, makeSetsSection);

        // The Set starts with Home and Play, so Work has to come out third.
        QTest::mouseClick(card->rows()[0]->checkBox(), Qt::LeftButton);
        QCOMPARE(savedState()->setWithID(set.id)->spaceIDs, (std::vector<Uuid>{home.id, play.id, work.id}));
        QCOMPARE(rowChecks(*card), QList<bool>{true});

        // The Set is copied from the state, reordered and handed back as an update. With Work now
        // first, an uncheck that merely dropped the last entry would leave Work and Home and be
        // caught.
        bench.state().setCommands().updateSet([&] {
            SpaceSet moved = *bench.state().setWithID(set.id);
            moved.spaceIDs = {work.id, home.id, play.id};
            return moved;
        }());
        QTest::mouseClick(card->rows()[0]->nameLabel(), Qt::LeftButton);
        QCOMPARE(savedState()->setWithID(set.id)->spaceIDs, (std::vector<Uuid>{home.id, play.id}));
        QCOMPARE(rowChecks(*card), QList<bool>{false});
        // Membership is kept in the Set, so neither click may mark the Space for a rebuild.
        QVERIFY(!savedState()->spaceWithID(work.id)->needsRebuild);
    }

    void aNewSetStartsWithThisSpaceAndItsName()
    {
        test::CardHarness bench;
        const Space work = test::sampleSpace("Work");
        bench.state().setSpaces({work});
        bench.state().setSets({test::sampleSet("Deep Work")});
        SetsSection* card = bench.make<SetsSection>(work.id, makeSetsSection);
        QCOMPARE(card->newSetButton()->text(), QStringLiteral("New Set with This Space\u2026"));

        QTest::mouseClick(card->newSetButton(), Qt::LeftButton);
        const auto& request = bench.ui().editSet();
        QVERIFY(request);
        // No Set id means that the request is for a new Set and not for changing an existing one.
        QVERIFY(!request->setID);
        QCOMPARE(request->spaceIDs, std::vector<Uuid>{work.id});
        QCOMPARE(request->name, std::optional<std::string>("Work"));
        // The count is still one: the click has only asked for the editor, and the new Set is not
        // in the state yet.
        QCOMPARE(bench.state().sets().size(), std::size_t(1));
    }
};

QTEST_MAIN(ShortcutAndSetsSectionTest)
#include "ShortcutAndSetsSectionTest.moc"
