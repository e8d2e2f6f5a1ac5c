/*
 * Checks the model behind the Set editor without showing a window: what a new or existing Set
 * starts from, how suggestions and ticks change it, which shortcuts clash and what a save writes.
 * Each test puts Sets into the state, builds a SetEditorModel from a request and usually calls
 * load() before it edits the public fields. The model keeps its own copy of the edits but asks the
 * state again for titles, conflicts and saving, so changing the state under an open editor is part
 * of what is tested.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/Registry.h"
#include "ui/sets/SetEditorModel.h"

#include <memory>

using namespace ovl;

namespace {

// Leaves setID unset, which is what makes the editor treat the request as a new Set.
SetEditRequest newSet(std::vector<Uuid> spaceIDs = {}, std::optional<std::string> name = std::nullopt)
{
    SetEditRequest request;
    request.spaceIDs = std::move(spaceIDs);
    request.name = std::move(name);
    return request;
}

// Carries only the id; the editor fetches the rest from the state, so the Set must be there before
// load().
SetEditRequest editing(const SpaceSet& set)
{
    SetEditRequest request;
    request.setID = set.id;
    return request;
}

SpaceSet coloured(const std::string& name, const std::string& colour, std::int64_t sortIndex = 0)
{
    SpaceSet set = test::sampleSet(name, sortIndex);
    set.colorHex = colour;
    return set;
}

// Only the key code varies; modifiers and label are the same, so two of these clash exactly when
// their codes are equal.
KeyCombo combo(std::uint32_t keyCode)
{
    return {keyCode, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "K"};
}

// The first suggestion's emoji and also the one sampleSet gives, which is why it appears in the
// "Also in" and conflict texts below.
const std::string kBriefcase = "\U0001F4BC";

} // namespace

class SetEditorModelTest : public test::StateTestCase {
    Q_OBJECT

    Space m_work;  // "Work", listed first
    // Differs from m_work in letter case alone, to show that matching Spaces by name ignores case.
    Space m_upper; // "WORK"
    Space m_home;  // "Home"

protected:
    void setUpCase() override
    {
        m_work = test::sampleSpace("Work", "Slack", 0);
        m_upper = test::sampleSpace("WORK", "Mail", 1);
        m_home = test::sampleSpace("Home", "Slack", 2);
        m_state->setSpaces({m_work, m_upper, m_home});
    }

private slots:
    void aNewSetStartsFromTheFirstFreeSuggestion()
    {
        // A suggestion is taken when a Set has its colour, in either letter case, or exactly its
        // name. With E5484D and 3B8FD9 in use the third row, 8A6BE0, is offered; a Set named
        // Client takes that row as well, so the fourth, 2FA37A, comes up. With no row free the
        // first is offered again.
        const struct {
            const char* what;
            std::vector<SpaceSet> sets;
            std::string emoji;
            std::string colour;
        } rows[] = {
            {"no Sets", {}, kBriefcase, "E5484D"},
            {"colours in use, letter case aside",
             {coloured("A", "e5484d"), coloured("B", "3B8FD9")},
             "\U0001F91D",
             "8A6BE0"},
            {"and a Set named exactly Client",
             {coloured("A", "e5484d"), coloured("B", "3B8FD9"), coloured("Client", "000000")},
             "\U0001F468\u200D\U0001F469\u200D\U0001F467",
             "2FA37A"},
            {"a Set named client does not block Client",
             {coloured("A", "e5484d"), coloured("B", "3B8FD9"), coloured("client", "000000")},
             "\U0001F91D",
             "8A6BE0"},
            {"every row taken",
             {coloured("A", "E5484D"), coloured("B", "3B8FD9"), coloured("C", "8A6BE0"),
              coloured("D", "2FA37A"), coloured("E", "F59E0B"), coloured("Testing", "111111")},
             kBriefcase,
             "E5484D"},
        };
        // setSets replaces the whole list and each row gets a new editor, so no row depends on the
        // one before.
        for (const auto& row : rows) {
            m_state->setSets(row.sets);
            SetEditorModel editor(*m_state, newSet());
            editor.load();
            QVERIFY2(editor.emoji == row.emoji && editor.colorHex == row.colour, row.what);
            // Only the emoji and colour are filled in from the suggestion; the name stays empty,
            // and so the new Set cannot be saved yet.
            QCOMPARE(editor.name, std::string());
            QVERIFY(editor.members.empty());
            QCOMPARE(editor.others, SpaceSet::Others::Mute);
            QCOMPARE(editor.title(), std::string("New Set"));
            QCOMPARE(editor.primaryTitle(), std::string("Make Set"));
            QVERIFY(!editor.canSave());
        }
    }

    void aRequestedNameTakesItsRowAndTicksTheSpacesOfThatName()
    {
        // E5484D is already in use here, yet the request for "work" still gets it: a requested
        // name picks its row even when the colour is taken.
        m_state->setSets({coloured("Other", "E5484D")});
        SetEditorModel byName(*m_state, newSet({}, "work"));
        byName.load();
        QCOMPARE(byName.name, std::string("work"));
        QCOMPARE(byName.emoji, kBriefcase);
        QCOMPARE(byName.colorHex, std::string("E5484D"));
        // Both "Work" and "WORK" match the lower-case request, in the order of the state's Spaces.
        QCOMPARE(byName.members, (std::vector<Uuid>{m_work.id, m_upper.id}));

        // Spaces named in the request are ticked exactly, in its order.
        SetEditorModel withSpaces(*m_state, newSet({m_upper.id, m_home.id}, "work"));
        withSpaces.load();
        QCOMPARE(withSpaces.members, (std::vector<Uuid>{m_upper.id, m_home.id}));
    }

    void anExistingSetLoadsOnceAndItsSheetFollowsIt()
    {
        SpaceSet set = coloured("Evening", "3B8FD9");
        set.spaceIDs = {m_home.id};
        set.others = SpaceSet::Others::Quit;
        set.hotKey = combo(40);
        m_state->setSets({set});
        SetEditorModel editor(*m_state, editing(set));
        editor.load();
        QCOMPARE(editor.name, std::string("Evening"));
        QCOMPARE(editor.members, std::vector<Uuid>{m_home.id});
        QCOMPARE(editor.others, SpaceSet::Others::Quit);
        QCOMPARE(editor.hotKey, set.hotKey);
        QCOMPARE(editor.title(), std::string("Edit Set"));
        QCOMPARE(editor.primaryTitle(), std::string("Save"));

        // A second showing keeps the edits.
        editor.name = "Late";
        // load() fills the fields once; a repeat must not overwrite what has been typed since.
        editor.load();
        QCOMPARE(editor.name, std::string("Late"));

        // The Set gone: the sheet makes a new Set from what it holds.
        m_state->setSets({});
        // The title is worked out from the state at each call, so it changes as soon as the edited
        // Set is missing.
        QCOMPARE(editor.title(), std::string("New Set"));
        MainUIState ui;
        QVERIFY(editor.save(ui));
        QCOMPARE(m_state->sets().size(), std::size_t(1));
        // The old id is not used again; the save makes a Set with its own id.
        QVERIFY(m_state->sets().front().id != set.id);
        QCOMPARE(m_state->sets().front().name, std::string("Late"));
    }

    void suggestionsTickingAndAddEvery()
    {
        SetEditorModel editor(*m_state, newSet());
        editor.load();
        // A chip with nothing ticked ticks the Spaces of its name; with something ticked it does not.
        editor.applySuggestion(SetEditorModel::suggestions()[0]);
        // Nothing was ticked after load(), so the first chip ticks both Spaces named like it.
        QCOMPARE(editor.members, (std::vector<Uuid>{m_work.id, m_upper.id}));
        editor.members = {m_home.id};
        editor.applySuggestion(SetEditorModel::suggestions()[1]);
        // Name and colour follow the second chip, while the one ticked Space is kept.
        QCOMPARE(editor.name, std::string("Personal"));
        QCOMPARE(editor.colorHex, std::string("3B8FD9"));
        QCOMPARE(editor.members, std::vector<Uuid>{m_home.id});

        // The chip test does not trim; "Add every" does.
        editor.name = " Work ";
        QVERIFY(!editor.isSuggestionSelected(SetEditorModel::suggestions()[0]));
        QCOMPARE(editor.addEveryTitle(), std::string("Add every \u201CWork\u201D Space"));
        // Ticking "WORK" by hand first leaves only "Work" to add: members go from Home, WORK to
        // Home, WORK, Work, with no duplicate and no reordering.
        editor.setMember(m_upper.id, true);
        editor.addMatchingSpaces();
        QCOMPARE(editor.members, (std::vector<Uuid>{m_home.id, m_upper.id, m_work.id}));
        // An empty title means that no matching Space is left to add.
        QCOMPARE(editor.addEveryTitle(), std::string());

        // Positions follow the ticking; unticking renumbers.
        QCOMPARE(editor.position(m_work.id), std::optional<std::size_t>(3));
        editor.setMember(m_upper.id, false);
        QCOMPARE(editor.position(m_work.id), std::optional<std::size_t>(2));
        QCOMPARE(editor.position(m_upper.id), std::nullopt);
        QCOMPARE(SetEditorModel::ordinal(1, "en_US"), std::string("1st"));
        QCOMPARE(SetEditorModel::ordinal(2, "en_US"), std::string("2nd"));
        QCOMPARE(SetEditorModel::ordinal(3, "en_US"), std::string("3rd"));
    }

    void alsoInNamesTheOtherSets()
    {
        SpaceSet a = test::sampleSet("A", 0);
        SpaceSet b = test::sampleSet("B", 1);
        SpaceSet c = test::sampleSet("C", 2);
        a.spaceIDs = b.spaceIDs = c.spaceIDs = {m_home.id};
        m_state->setSets({a, b, c});
        // The edited Set is left out of its own list: of A, B and C, editing B names A and C. A
        // new Set has no id to leave out and names all three.
        QCOMPARE(SetEditorModel(*m_state, editing(b)).alsoIn(m_home.id),
                 "Also in " + kBriefcase + " A, " + kBriefcase + " C");
        QCOMPARE(SetEditorModel(*m_state, newSet()).alsoIn(m_home.id),
                 "Also in " + kBriefcase + " A, " + kBriefcase + " B, " + kBriefcase + " C");
        QCOMPARE(SetEditorModel(*m_state, newSet()).alsoIn(m_work.id), std::string());
    }

    void shortcutConflictsInOrder()
    {
        // Four owners get key codes 1 to 4: the switcher, a Space, the edited Set and another Set.
        // Each call below then meets one owner.
        m_state->prefs().setSwitcherShortcut(combo(1));
        Space withKey = m_work;
        withKey.hotKey = combo(2);
        m_state->setSpaces({withKey, m_upper, m_home});
        SpaceSet mine = test::sampleSet("Mine");
        mine.hotKey = combo(3);
        SpaceSet other = test::sampleSet("Other");
        other.hotKey = combo(4);
        m_state->setSets({mine, other});
        // load() is not needed here: conflicts are looked up in the state, and the request's id
        // tells which Set is the editor's own.
        SetEditorModel editor(*m_state, editing(mine));

        m_state->prefs().setSpaceShortcutsEnabled(true);
        QCOMPARE(editor.shortcutConflict(combo(1)), std::string("That opens the switcher."));
        QCOMPARE(editor.shortcutConflict(combo(2)), std::string("Slack \u00B7 Work uses it."));
        QCOMPARE(editor.shortcutConflict(combo(4)), kBriefcase + " Other uses it.");
        QCOMPARE(editor.shortcutConflict(combo(3)), std::string()); // its own
        // The Space has key 2 with Command and Option; with Command alone it is another
        // combination and free.
        QCOMPARE(editor.shortcutConflict({2, KeyCombo::kCmdKey, "K"}), std::string());
        // While Space shortcuts are off, a Space's combination does not count as used, though the
        // Space still has it.
        m_state->prefs().setSpaceShortcutsEnabled(false);
        QCOMPARE(editor.shortcutConflict(combo(2)), std::string());
    }

    void savingANewSetAppendsSavesAndSelectsIt()
    {
        // The higher index stands first on purpose. A new Set gets the highest index plus one, 4 +
        // 1 = 5, rather than the last Set's plus one or the number of Sets.
        m_state->setSets({test::sampleSet("A", 4), test::sampleSet("B", 2)});
        MainUIState ui;
        SetEditorModel editor(*m_state, newSet());
        editor.load();
        editor.name = "   ";
        // A name of blanks makes save() return false and leaves the list of Sets as it was.
        QVERIFY(!editor.save(ui));
        QCOMPARE(m_state->sets().size(), std::size_t(2));

        editor.name = " Work\n";
        // The random id belongs to no Space and is dropped by the save; the other two keep their
        // order.
        editor.members = {m_home.id, Uuid::random(), m_work.id};
        editor.hotKey = combo(9);
        QVERIFY(editor.save(ui));
        const SpaceSet made = m_state->sets().back();
        QCOMPARE(made.name, std::string("Work"));
        QCOMPARE(made.sortIndex, std::int64_t(5));
        QCOMPARE(made.spaceIDs, (std::vector<Uuid>{m_home.id, m_work.id}));
        QCOMPARE(made.hotKey, std::optional(combo(9)));
        QCOMPARE(ui.sidebar(), SidebarItem::set(made.id));
        // Forces pending saves out to disk, so that the registry file can be read back at once.
        m_state->flushSaves();
        QCOMPARE(decodeRegistry(test::readFile(registryFile())).sets.back().id, made.id);

        // The first Set of all gets 0; an edit keeps id, place and birth.
        m_state->setSets({});
        SetEditorModel first(*m_state, newSet());
        // Saving works without load() as long as there is a name.
        first.name = "One";
        QVERIFY(first.save(ui));
        QCOMPARE(m_state->sets().front().sortIndex, std::int64_t(0));
        // A copy from before the edit, to compare id and birth date with afterwards.
        const SpaceSet before = m_state->sets().front();
        SetEditorModel edit(*m_state, editing(before));
        edit.load();
        edit.name = "Two";
        edit.others = SpaceSet::Others::Keep;
        QVERIFY(edit.save(ui));
        // Still one Set: the edit replaced it in place and did not append a second.
        QCOMPARE(m_state->sets().size(), std::size_t(1));
        QCOMPARE(m_state->sets().front().name, std::string("Two"));
        QCOMPARE(m_state->sets().front().others, SpaceSet::Others::Keep);
        QCOMPARE(m_state->sets().front().createdAt, before.createdAt);
        QCOMPARE(m_state->sets().front().id, before.id);
    }
};

QTEST_MAIN(SetEditorModelTest)
#include "SetEditorModelTest.moc"
