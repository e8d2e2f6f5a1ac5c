/*
 * Covers the page from its rules to its widgets. Model and conflict checks are called as plain
 * functions on vectors built here, numbering runs on a real AppState and is read back through a
 * second one, and the last test clicks the drawn page. Key combos compare by code, modifiers and
 * label together, so the expected values must have all three right. In the widget test a change
 * goes from click to state to redraw, and the redraw is waited for before rows are used again.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"
#include "TestEnvironment.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/pages/ShortcutsPage.h"
#include "ui/pages/ShortcutsPageModel.h"

#include <QPushButton>
#include <QToolButton>

using namespace ovl;
namespace page = ovl::shortcuts_page;

namespace {

// Digit and key code are passed separately because the codes do not follow the digits: 5 has code
// 23 and 6 has code 22.
KeyCombo optionCommand(const std::string& digit, std::uint32_t keyCode)
{
    return KeyCombo{keyCode, KeyCombo::kOptionKey | KeyCombo::kCmdKey, digit};
}

QStringList titlesOf(const std::vector<page::SpaceRow>& rows)
{
    QStringList titles;
    for (const page::SpaceRow& row : rows)
        titles << row.title;
    return titles;
}

// All rows share one object name, so the Space's id, kept as a property on the row, tells them
// apart. The result is null when the page has no such row, and the callers use it unchecked, so
// wait until the row is drawn before calling this.
QWidget* spaceRow(const RedrawnPage& page, const Space& space)
{
    for (QWidget* row : page.body()->findChildren<QWidget*>("spaceRow"))
        if (row->property("spaceID").toString() == QString::fromStdString(space.id.toString()))
            return row;
    return nullptr;
}

} // namespace

// The Shortcuts page: its rows and checks as plain functions, its actions on a real
// state, and the widget drawn from them.
class ShortcutsPageTest : public test::StateTestCase {
    Q_OBJECT

private slots:
    void withoutSpacesOrSetsOnlyTheEmptyRowShows()
    {
        const page::Model model = page::makeModel({}, {}, std::nullopt, true, false);
        QVERIFY(model.showsNoSpaces);
        QVERIFY(!model.showsNumberInOrder);
        QVERIFY(!model.showsSets);
        QVERIFY(!model.showsWarning);
        QVERIFY(model.spaces.empty());
    }

    void spacesAreListedInManualOrderTiesInRegistryOrder()
    {
        // B and A tie at 1 and keep their vector order, B first. By name A would come first, so
        // this shows that the name does not break ties. C with 0 leads and D with 2 ends the list.
        const std::vector<Space> spaces = {
            test::sampleSpace("B", "Mail", 1), test::sampleSpace("C", "Mail", 0),
            test::sampleSpace("A", "Mail", 1), test::sampleSpace("D", "Mail", 2)};
        const page::Model model = page::makeModel(spaces, {}, std::nullopt, true, true);
        QCOMPARE(titlesOf(model.spaces),
                 QStringList({"Mail \u00B7 C", "Mail \u00B7 B", "Mail \u00B7 A", "Mail \u00B7 D"}));
        QVERIFY(model.showsNumberInOrder);
        QVERIFY(!model.showsNoSpaces);
        QVERIFY(model.showsWarning);
        QVERIFY(!model.spaces.front().canMoveUp);
        QVERIFY(model.spaces.front().canMoveDown);
        QVERIFY(model.spaces.back().canMoveUp);
        QVERIFY(!model.spaces.back().canMoveDown);
        QCOMPARE(model.spaces[1].moveUpLabel, "Move Mail \u00B7 B up");
        QCOMPARE(model.spaces[1].moveDownLabel, "Move Mail \u00B7 B down");

        // A lone row is first and last at once, so it can move neither way.
        const page::Model single = page::makeModel({spaces.front()}, {}, std::nullopt, true, false);
        QVERIFY(!single.spaces.front().canMoveUp);
        QVERIFY(!single.spaces.front().canMoveDown);
    }

    void setsAreListedInSetOrderWithTheirEmoji()
    {
        // First and Later share order 0, and the smaller third number puts First ahead. Last has
        // the smallest third number of all but order 1, so the order is compared before it. The
        // Sets are passed in exactly reversed, so returning them unsorted would fail.
        SpaceSet later = test::sampleSet("Later", 0, 1700000500);
        SpaceSet first = test::sampleSet("First", 0, 1700000000);
        SpaceSet last = test::sampleSet("Last", 1, 1600000000);
        const page::Model model = page::makeModel({}, {last, later, first}, std::nullopt, true, false);
        QVERIFY(model.showsSets);
        QStringList titles;
        for (const page::SetRow& row : model.sets)
            titles << row.title;
        QCOMPARE(titles, QStringList({"\U0001F4BC First", "\U0001F4BC Later", "\U0001F4BC Last"}));
    }

    void conflictsAreTheFirstThatApply()
    {
        Space work = test::sampleSpace("Work", "Claude");
        work.hotKey = optionCommand("1", 18);
        Space home = test::sampleSpace("Home", "Claude");
        home.hotKey = optionCommand("2", 19);
        SpaceSet set = test::sampleSet("Deep");
        set.hotKey = optionCommand("3", 20);
        // This Set has no shortcut of its own. It stands for the Set being recorded in the
        // setConflict calls below.
        SpaceSet other = test::sampleSet("Calls");
        const std::vector<Space> spaces = {work, home};
        const std::vector<SpaceSet> sets = {set, other};
        const KeyCombo switcher{40, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "K"};
        const std::optional<QString> none;

        // The switcher's recorder looks at the Spaces only.
        QCOMPARE(page::switcherConflict(*work.hotKey, spaces), QString("Claude \u00B7 Work uses it."));
        // The Deep Set has this combo, yet nothing is reported, since switcherConflict is given no
        // Sets to look at.
        QCOMPARE(page::switcherConflict(*set.hotKey, spaces), none);

        // A Space's: the switcher, then the other Spaces; its own combo and Sets' pass.
        QCOMPARE(page::spaceConflict(switcher, home.id, spaces, switcher),
                 QString("That opens the switcher."));
        QCOMPARE(page::spaceConflict(*work.hotKey, home.id, spaces, switcher),
                 QString("Claude \u00B7 Work uses it."));
        // The id names the Space being recorded and leaves it out of the search. Without that,
        // recording Home's present shortcut again would be refused as used by Home.
        QCOMPARE(page::spaceConflict(*home.hotKey, home.id, spaces, switcher), none);
        QCOMPARE(page::spaceConflict(*set.hotKey, home.id, spaces, switcher), none);
        // Equal means key code, modifiers and label all equal.
        KeyCombo otherLabel = *work.hotKey;
        otherLabel.keyLabel = "!";
        QCOMPARE(page::spaceConflict(otherLabel, home.id, spaces, switcher), none);

        // A Set's: the switcher, the Spaces only while their shortcuts are on, other Sets.
        QCOMPARE(page::setConflict(switcher, other.id, spaces, sets, switcher, false),
                 QString("That opens the switcher."));
        QCOMPARE(page::setConflict(*work.hotKey, other.id, spaces, sets, switcher, true),
                 QString("Claude \u00B7 Work uses it."));
        // The same call as above with only the last flag changed: a Space's combo is free for a
        // Set while the Spaces' shortcuts are off.
        QCOMPARE(page::setConflict(*work.hotKey, other.id, spaces, sets, switcher, false), none);
        QCOMPARE(page::setConflict(*set.hotKey, other.id, spaces, sets, switcher, true),
                 QString("\U0001F4BC Deep uses it."));
        QCOMPARE(page::setConflict(*set.hotKey, set.id, spaces, sets, switcher, true), none);
    }

    void numberingGivesTheFirstNineDigitsAndTakesTheRest()
    {
        std::vector<Space> spaces;
        // The Spaces are stored highest order number first, so spaces[0] has order 11 and
        // spaces[11] has order 0. Numbering by vector position instead of by order would give the
        // digits to the wrong Spaces.
        for (int index = 11; index >= 0; --index) {
            Space space = test::sampleSpace("S" + std::to_string(index), "Mail", index);
            // Each Space starts with a shortcut outside the digits, so the test sees both effects:
            // the first nine are overwritten and the last three are cleared.
            space.hotKey = KeyCombo{122, KeyCombo::kCmdKey, "F1"};
            spaces.push_back(space);
        }
        SpaceSet set = test::sampleSet("Deep");
        // This is the very combo the third Space will get. Numbering neither skips the digit for
        // it nor takes it from the Set.
        set.hotKey = optionCommand("3", 20);
        m_state->setSpaces(spaces);
        m_state->setSets({set});
        // Numbering is run with the Spaces' shortcuts switched off, to show that it still assigns
        // them and does not switch them on.
        m_state->prefs().setSpaceShortcutsEnabled(false);

        m_state->numberHotKeysInOrder();

        // Entry i is the key code of digit i + 1, so entry 4 is 23 for digit 5.
        const std::vector<std::uint32_t> codes = {18, 19, 20, 21, 23, 22, 26, 28, 25};
        for (int index = 0; index < 12; ++index) {
            // Turns an order number into a vector position: order 0 is at 11 and gets digit 1,
            // order 8 is at 3 and gets digit 9, and order 9 at 2 is the first to lose its
            // shortcut.
            const Space stored = *m_state->spaceWithID(spaces[static_cast<std::size_t>(11 - index)].id);
            if (index < 9)
                QCOMPARE(stored.hotKey,
                         optionCommand(std::to_string(index + 1), codes[static_cast<std::size_t>(index)]));
            else
                QCOMPARE(stored.hotKey, std::optional<KeyCombo>());
        }
        QCOMPARE(m_state->sets().front().hotKey, set.hotKey);
        QVERIFY(!m_state->prefs().spaceShortcutsEnabled());
        // Saved: a new state reads the numbers back.
        AppState reloaded;
        // Nothing is waited for between numbering and loading, so the new shortcuts must already
        // be stored when numberHotKeysInOrder returns.
        reloaded.load();
        QCOMPARE(reloaded.spaceWithID(spaces.back().id)->hotKey, optionCommand("1", 18));
    }

    void thePageFollowsTheState()
    {
        int newSpaceCalls = 0;
        ShortcutsPage shown(*m_state, [&] { ++newSpaceCalls; });
        QVERIFY(!shown.body()->findChild<QPushButton*>("numberInOrder"));
        QVERIFY(!shown.body()->findChild<QWidget*>("setRow"));
        QVERIFY(!shown.body()->findChild<QWidget*>("warning"));
        auto* noSpaces = shown.body()->findChild<NoSpacesRow*>();
        QVERIFY(noSpaces);
        QCOMPARE(noSpaces->rowText()->detail(), std::optional(page::kNoSpaces));
        noSpaces->newSpaceButton()->click();
        QCOMPARE(newSpaceCalls, 1);

        const Space first = test::sampleSpace("First", "Mail", 0);
        const Space second = test::sampleSpace("Second", "Mail", 1);
        // Stored in the opposite of their manual order, so the page has to sort them to pass the
        // check below.
        m_state->setSpaces({second, first});
        m_state->setSets({test::sampleSet("Deep")});
        // Reads the ids from the widgets on each call, so a retry sees the redrawn rows. It takes
        // the order in which findChildren returns the rows as the order on the page.
        const auto rowIDs = [&] {
            QStringList ids;
            for (QWidget* row : shown.body()->findChildren<QWidget*>("spaceRow"))
                ids << row->property("spaceID").toString();
            return ids;
        };
        const QString firstID = QString::fromStdString(first.id.toString());
        const QString secondID = QString::fromStdString(second.id.toString());
        // Once the rows have appeared the redraw is done, so the checks after this one need no
        // waiting.
        QTRY_COMPARE(rowIDs(), QStringList({firstID, secondID}));
        QVERIFY(shown.body()->findChild<QWidget*>("setRow"));
        QVERIFY(!spaceRow(shown, first)->findChild<QToolButton*>("moveUp")->isEnabled());
        QVERIFY(!spaceRow(shown, second)->findChild<QToolButton*>("moveDown")->isEnabled());

        // Moving the first one down reorders the registry and the page.
        spaceRow(shown, first)->findChild<QToolButton*>("moveDown")->click();
        QTRY_COMPARE(rowIDs(), QStringList({secondID, firstID}));

        // Numbering shows the shortcuts in the rows' recorders.
        shown.body()->findChild<QPushButton*>("numberInOrder")->click();
        // Second now leads the list and so gets digit 1, which shows that numbering uses the order
        // left by the move. The state has it at once, while the recorders show it only after a
        // redraw.
        QCOMPARE(m_state->spaceWithID(second.id)->hotKey, optionCommand("1", 18));
        QTRY_COMPARE(spaceRow(shown, first)->findChild<ShortcutRecorder*>()->combo(),
                     std::optional<KeyCombo>(optionCommand("2", 19)));

        // The switch writes the preference.
        auto* everySpace = shown.body()->findChild<QAbstractButton*>("spaceShortcutsEnabled");
        // The switch has to start on, because the click below only flips it.
        QVERIFY(everySpace && everySpace->isChecked());
        everySpace->click();
        QVERIFY(!m_state->prefs().spaceShortcutsEnabled());
    }
};

QTEST_MAIN(ShortcutsPageTest)
#include "ShortcutsPageTest.moc"
