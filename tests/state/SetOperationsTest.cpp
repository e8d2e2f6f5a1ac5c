/*
 * Runs the commands on Sets of Spaces (open, focus, mute, quit, move, update, delete) against an
 * AppState and checks what they change and what they must leave alone. A test puts Spaces and Sets
 * into the state, calls a command, then compares the state in memory and, in many cases, the
 * registry or a Space's muted-until file on disk. Commands that open Spaces are coroutines, so
 * tests run them to their end with QCoro::waitFor before looking. Saves reach the disk later than
 * the call that made them, so the registry is read after flushSaves. Small sleep processes stand
 * in for running copies where quitting matters.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "model/Folders.h"
#include "services/HotKeyCenter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/Registry.h"
#include "state/SetCommands.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

using namespace ovl;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Reads the mute from the Space's own folder, where it is kept besides the registry. After an
// unmute the tests expect an empty string here.
std::string mutedUntilFile(const Space& space)
{
    return test::readFile(spaceFolderURL(space) / "muted-until");
}

// Goes through the file and not through the state, so it shows what a later start would find.
std::optional<SetFocus> savedFocus(AppState& state)
{
    // The save may still be waiting to be written; without the flush the file could be missing or
    // hold an earlier focus.
    state.flushSaves();
    return decodeRegistry(test::readFile(registryFile())).focus;
}

// The focus as the registry keeps it: its start to the second.
std::optional<SetFocus> asSaved(std::optional<SetFocus> focus)
{
    // The focus in memory has a finer start than the file: one begun at 10:00:00.750 is read back
    // as 10:00:00. Rounding down here lets the two compare equal, and no focus stays no focus.
    if (focus)
        focus->since = std::chrono::floor<std::chrono::seconds>(focus->since);
    return focus;
}

// Members keep the order given, which is the order that opening and listing follow. The members
// may include ids that belong to no Space, as several tests need.
SpaceSet setOf(const std::string& name, std::vector<Uuid> members, SpaceSet::Others others)
{
    // The sample gives the id, so two calls with the same name still make two different Sets.
    SpaceSet set = test::sampleSet(name);
    set.spaceIDs = std::move(members);
    set.others = others;
    return set;
}

} // namespace

// Each test function has its own environment and builds its own AppState in it, so no registry,
// mute or focus passes from one test to the next. The Space values held by a test are only the
// starting copies: commands change the state's copies, which is why the checks look them up again
// by id.
class SetOperationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

    // Takes only the id from the given Space, as its own mutedUntil is out of date once a command
    // has run. The Space must be in the state, because the result of the look-up is used without a
    // check.
    std::optional<Date> mutedUntil(const AppState& state, const Space& space)
    {
        return state.spaceWithID(space.id)->mutedUntil;
    }
    // Empty until the Space has been opened successfully, so the tests use it as the sign that an
    // opening worked. The same precondition holds as for mutedUntil.
    std::optional<Date> lastOpened(const AppState& state, const Space& space)
    {
        return state.spaceWithID(space.id)->lastOpenedAt;
    }

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    // Ends the old environment before init makes the next; assigning over it would build the new
    // one while the old one still stood.
    void cleanup() { m_env.reset(); }

    // Id, slug and name each find a Set whatever the case of the letters. The twin has the same
    // name and slug as the first Set, so the rows that fit both must give the first in stored
    // order.
    void setsAreFoundByIdSlugOrNameInStoredOrder()
    {
        AppState state;
        const SpaceSet work = test::sampleSet("Work Stuff");
        const SpaceSet twin = test::sampleSet("Work Stuff");
        const SpaceSet kanji = test::sampleSet("\u65e5\u672c"); // no ASCII letter: slug "space"
        state.setSets({work, twin, kanji});
        const QString id = QString::fromStdString(work.id.toString());
        const struct {
            std::string text;
            std::optional<Uuid> expected;
        } rows[] = {
            {"work stuff", work.id},
            {"WORK STUFF", work.id},
            {"work-stuff", work.id},
            {id.toUpper().toStdString(), work.id},
            {id.toLower().toStdString(), work.id},
            {" Work Stuff", std::nullopt}, // not trimmed
            {"space", kanji.id},
            {"\u65e5\u672c", kanji.id},
            {"Morning", std::nullopt},
            {"", std::nullopt},
        };
        for (const auto& row : rows) {
            // Compares ids and not Sets, so that a row expecting nothing can be written as an
            // empty optional. The row's text is printed when it fails.
            const auto found = state.findSet(row.text);
            QVERIFY2((found ? std::optional(found->id) : std::nullopt) == row.expected, row.text.c_str());
        }
        // A Set named "Space" earlier in stored order wins the slug "space".
        SpaceSet space = test::sampleSet("Space");
        // Both Sets now answer to "space", one by its name and slug, the other by its slug alone.
        state.setSets({space, kanji});
        QCOMPARE(state.findSet("space")->id, space.id);
    }

    // The Sets are stored as Late, Early, First, Shadow, an order that differs from their display
    // order, so a look-up that returned the stored order by mistake would be noticed.
    void lookUpsListMembersAndSetsOfASpace()
    {
        AppState state;
        const Space a = test::sampleSpace("A");
        const Space b = test::sampleSpace("B");
        state.setSpaces({a, b});
        // Names B before A, against the order in the registry, with an id in between that no Space
        // has.
        SpaceSet late = setOf("Late", {b.id, Uuid::random(), a.id}, SpaceSet::Others::Keep);
        late.sortIndex = 1;
        late.hotKey = KeyCombo{18, 0x900, "1"};
        SpaceSet early = setOf("Early", {a.id}, SpaceSet::Others::Keep);
        early.sortIndex = 1;
        // Early and Late share the sort index 1, so the earlier creation date has to decide
        // between them.
        early.createdAt = test::dateAt(1600000000);
        SpaceSet first = setOf("First", {b.id}, SpaceSet::Others::Keep);
        first.sortIndex = 0;
        // The latest date together with the lowest index: First must still come before Early, so
        // the index counts before the date.
        first.createdAt = test::dateAt(1800000000);
        SpaceSet duplicate = late; // the same id twice: the first in stored order counts
        duplicate.name = "Shadow";
        state.setSets({late, early, first, duplicate});

        QCOMPARE(state.setWithID(late.id)->name, std::string("Late"));
        QVERIFY(!state.setWithID(Uuid::random()));

        std::vector<std::string> members;
        // The order is the Set's own, B then A, not the A then B of the stored Spaces.
        for (const Space& space : state.spacesInSet(late))
            members.push_back(space.name);
        QCOMPARE(members, (std::vector<std::string>{"B", "A"})); // the missing id skipped

        std::vector<std::string> containingA;
        // This list is in display order, and it is not reduced to one Set for each id: Shadow
        // appears although it shares its id with Late.
        for (const SpaceSet& set : state.setsContaining(a.id))
            containingA.push_back(set.name);
        QCOMPARE(containingA, (std::vector<std::string>{"Early", "Late", "Shadow"}));
        QVERIFY(state.setsContaining(Uuid::random()).empty());

        QVERIFY(AppState::setSortComparator(first, early));
        QVERIFY(AppState::setSortComparator(early, late));
        QVERIFY(!AppState::setSortComparator(late, early));
        // A Set must not sort before itself; standard sorting needs a strict order and has
        // undefined behavior without one.
        QVERIFY(!AppState::setSortComparator(late, late));
        QCOMPARE(state.hotKeyOfSet(late), late.hotKey);
        QCOMPARE(state.hotKeyOfSet(early), std::nullopt);
    }

    void openSetOpensEveryMemberInOrderPastAFailingOne()
    {
        const Space first = test::builtSpace(*m_env, "First");
        const Space broken = test::sampleSpace("Broken"); // never built, its app is nowhere
        const Space last = test::builtSpace(*m_env, "Last");
        AppState state;
        // Stored in the reverse of the Set's order, so that the opening times below tell which of
        // the two orders was followed.
        state.setSpaces({last, broken, first});
        const SpaceSet set =
            setOf("Day", {first.id, broken.id, Uuid::random(), last.id}, SpaceSet::Others::Keep);
        state.setSets({set});

        // Turns the event loop until the task has finished, so the checks after it see the result
        // of the last opening too.
        QCoro::waitFor(state.setCommands().openSet(set.id));
        QVERIFY(lastOpened(state, first) && lastOpened(state, last));
        // Equal times are allowed, since two openings can fall on the same reading of the clock.
        QVERIFY(*lastOpened(state, first) <= *lastOpened(state, last));
        QVERIFY(!lastOpened(state, broken));
        QVERIFY(state.alert());
        QCOMPARE(state.alert()->title, std::string("Couldn\u2019t open Slack \u00b7 Broken"));
        // Opening a Set is not focusing on it: no focus begins.
        QVERIFY(!state.setFocus());

        // An unknown Set opens nothing.
        const auto before = lastOpened(state, first);
        QCoro::waitFor(state.setCommands().openSet(Uuid::random()));
        QCOMPARE(lastOpened(state, first), before);
    }

    // The seven Spaces cover what a mute can go through during a focus. The rule under test: the
    // focus records only the Spaces it muted itself, and ending it unmutes a recorded Space only
    // if that Space is still muted with no end.
    void focusWithMuteRecordsWhatItMutedAndEndingGivesBackOnlyThat()
    {
        const Space member = test::builtSpace(*m_env, "Member");
        const Space quiet = test::sampleSpace("Quiet");     // muted by the focus
        const Space hour = test::sampleSpace("Hour");       // muted for an hour already
        const Space noEnd = test::sampleSpace("Forever");   // muted with no end already
        const Space unmuted = test::sampleSpace("Unmuted"); // the user unmutes it meanwhile
        const Space shortened = test::sampleSpace("Short"); // the user mutes it for an hour meanwhile
        const Space remuted = test::sampleSpace("Remuted"); // the user mutes it again with no end
        AppState state;
        state.setSpaces({quiet, hour, member, noEnd, unmuted, shortened, remuted});
        const Date inAnHour = currentDate() + 1h;
        // Muted before the focus begins, so neither this Space nor the next may be recorded or
        // given back.
        state.setMuted(hour.id, inAnHour);
        state.setMuted(noEnd.id, kDistantFuture);
        const SpaceSet set = setOf("Deep Work", {member.id}, SpaceSet::Others::Mute);
        state.setSets({set});

        const Date before = currentDate();
        QCoro::waitFor(state.setCommands().focusSet(set.id, SetFocus::Source::Manual));
        const auto focus = state.setFocus();
        QVERIFY(focus);
        QCOMPARE(focus->setID, set.id);
        QCOMPARE(focus->source, SetFocus::Source::Manual);
        QVERIFY(focus->since >= before && focus->since <= currentDate());
        // In the stored order of the Spaces, without the member and without the two that were
        // muted already.
        QCOMPARE(focus->mutedIDs, (std::vector<Uuid>{quiet.id, unmuted.id, shortened.id, remuted.id}));
        QCOMPARE(savedFocus(state), asSaved(focus));
        QCOMPARE(mutedUntil(state, quiet), std::optional(kDistantFuture));
        // No end is a real date, kDistantFuture, and not a missing value, so the file holds a
        // number here; an empty one means unmuted.
        QCOMPARE(mutedUntilFile(quiet), std::string("64092211200"));
        QCOMPARE(mutedUntil(state, hour), std::optional(inAnHour));
        QVERIFY(!mutedUntil(state, member));
        QVERIFY(lastOpened(state, member));

        state.setMuted(unmuted.id, std::nullopt);
        state.setMuted(shortened.id, inAnHour);
        // Unmuting and muting again leaves the same value that the focus had set. Nothing sets it
        // apart from the focus's own mute, so ending the focus takes it back, unlike the one
        // shortened to an hour.
        state.setMuted(remuted.id, std::nullopt);
        state.setMuted(remuted.id, kDistantFuture);

        // Not a coroutine: the state has changed by the time it returns, and the checks follow at
        // once.
        state.setCommands().endFocus();
        QVERIFY(!state.setFocus());
        QCOMPARE(savedFocus(state), std::nullopt);
        QVERIFY(!mutedUntil(state, quiet));
        QCOMPARE(mutedUntilFile(quiet), std::string());
        QVERIFY(!mutedUntil(state, remuted));
        QVERIFY(!mutedUntil(state, unmuted));
        QCOMPARE(mutedUntil(state, shortened), std::optional(inAnHour));
        QCOMPARE(mutedUntil(state, hour), std::optional(inAnHour));
        QCOMPARE(mutedUntil(state, noEnd), std::optional(kDistantFuture));
        state.flushSaves();
        const auto savedSpaces = decodeRegistry(test::readFile(registryFile())).spaces;
        // A failed comparison leaves the test, so the loop below can't index past the end of the
        // state's Spaces.
        QCOMPARE(savedSpaces.size(), state.spaces().size());
        for (std::size_t i = 0; i < savedSpaces.size(); ++i)
            QCOMPARE(savedSpaces[i].mutedUntil.has_value(), state.spaces()[i].mutedUntil.has_value());

        // No focus: ending it again changes and saves nothing.
        QSignalSpy saved(&state, &AppState::saved);
        state.setCommands().endFocus();
        QCOMPARE(saved.count(), 0);
    }

    // The Space outside both Sets shows why the order matters. If B were planned while A's focus
    // still held, that Space would count as muted already and be left out of B's record; the end
    // of A's focus would then unmute it, and B's focus would run with it unmuted.
    void focusingOnAnotherSetEndsTheFirstFocusBeforePlanning()
    {
        const Space ofA = test::sampleSpace("OfA");
        const Space ofB = test::sampleSpace("OfB");
        const Space outside = test::sampleSpace("Outside");
        AppState state;
        state.setSpaces({ofA, ofB, outside});
        const SpaceSet a = setOf("A", {ofA.id}, SpaceSet::Others::Mute);
        const SpaceSet b = setOf("B", {ofB.id}, SpaceSet::Others::Mute);
        state.setSets({a, b});
        // Members are never built: their openings fail with alerts, the focus stays.
        QCoro::waitFor(state.setCommands().focusSet(a.id, SetFocus::Source::Manual));
        QCOMPARE(state.setFocus()->mutedIDs, (std::vector<Uuid>{ofB.id, outside.id}));

        // The outside Space is muted both before and after the switch, so the final state can't
        // show that it was unmuted in between. Its mute is noted at each change of the Spaces
        // instead.
        std::vector<std::optional<Date>> outsideMutes;
        connect(&state, &AppState::spacesChanged, this,
                [&] { outsideMutes.push_back(state.spaceWithID(outside.id)->mutedUntil); });
        QCoro::waitFor(state.setCommands().focusSet(b.id, SetFocus::Source::FocusMode));
        // The lambda refers to the local vector, which is destroyed before the state is, while the
        // receiver lives on. A signal sent after that would write to a vector that is gone.
        disconnect(&state, &AppState::spacesChanged, this, nullptr);
        QCOMPARE(state.setFocus()->setID, b.id);
        QCOMPARE(state.setFocus()->source, SetFocus::Source::FocusMode);
        // OfA was a member of the first Set and is an outsider to the second, so it is muted now,
        // while OfB has been given back.
        QCOMPARE(state.setFocus()->mutedIDs, (std::vector<Uuid>{ofA.id, outside.id}));
        QVERIFY(!mutedUntil(state, ofB));
        QCOMPARE(mutedUntil(state, ofA), std::optional(kDistantFuture));
        QCOMPARE(mutedUntil(state, outside), std::optional(kDistantFuture));
        // The Space outside both was unmuted by the end of A's focus, then muted by B.
        const auto unmuted = std::find(outsideMutes.begin(), outsideMutes.end(), std::nullopt);
        QVERIFY(unmuted != outsideMutes.end());
        // Searches on from the unmuted entry, so that a mute noted earlier doesn't count.
        QVERIFY(std::find(unmuted, outsideMutes.end(), std::optional(kDistantFuture)) != outsideMutes.end());
        QCOMPARE(savedFocus(state), asSaved(state.setFocus()));
    }

    // A focus belongs to whoever started it, the user or the focus filter. Focusing again on the
    // same Set opens its members but keeps the source, the start and the recorded mutes, and
    // switching the filter off ends only a focus whose source is FocusMode.
    void refocusingOnlyOpensAndTheFocusFilterEndsOnlyItsOwnFocus()
    {
        const Space member = test::builtSpace(*m_env, "Member");
        const Space outside = test::sampleSpace("Outside");
        AppState state;
        state.setSpaces({member, outside});
        SpaceSet a = setOf("A", {member.id}, SpaceSet::Others::Mute);
        a.hotKey = KeyCombo{18, 0x900, "1"};
        state.setSets({a});

        QCoro::waitFor(state.setCommands().focusSet(a.id, SetFocus::Source::Manual));
        const SetFocus started = *state.setFocus();
        // A Space that turns up since is left alone by focusing again.
        const Space newcomer = test::sampleSpace("Newcomer");
        // Works on a copy of the list and sets it whole, which adds the newcomer without touching
        // the mutes of the others.
        auto spaces = state.spaces();
        spaces.push_back(newcomer);
        state.setSpaces(spaces);
        const auto opened = lastOpened(state, member);
        // Lets the clock move on, because the next opening must have a strictly later time than
        // the last.
        QTest::qWait(5);

        QCoro::waitFor(state.setCommands().applyFocusFilter(a.id));
        QCOMPARE(state.setFocus(), std::optional(started)); // source, since and mutes kept
        QVERIFY(!mutedUntil(state, newcomer));
        QVERIFY(*lastOpened(state, member) > *opened);
        // No Set means that the filter has been switched off.
        QCoro::waitFor(state.setCommands().applyFocusFilter(std::nullopt));
        QCOMPARE(state.setFocus(), std::optional(started)); // the user's focus outlives it

        // Started by the focus filter, then the Set's hot key: still the filter's.
        state.setCommands().endFocus();
        QCoro::waitFor(state.setCommands().applyFocusFilter(a.id));
        QCOMPARE(state.setFocus()->source, SetFocus::Source::FocusMode);
        const SetFocus byFilter = *state.setFocus();
        const auto openedByFilter = *lastOpened(state, member);
        QTest::qWait(5);
        bool pressed = false;
        for (const auto& entry : state.hotKeyEntries())
            if (entry.name == "set-" + a.id.toString()) {
                // Calls what the hot key would run. The action isn't awaited here, so its effect
                // is polled for below.
                entry.action();
                pressed = true;
            }
        // A missing entry is reported here, not as a time-out in the wait for the opening.
        QVERIFY(pressed);
        QTRY_VERIFY(*lastOpened(state, member) > openedByFilter);
        QCOMPARE(state.setFocus(), std::optional(byFilter));
        // The press in between did not make the focus the user's, so switching the filter off
        // still ends it and gives back the outside Space.
        QCoro::waitFor(state.setCommands().applyFocusFilter(std::nullopt));
        QVERIFY(!state.setFocus());
        QVERIFY(!mutedUntil(state, outside));

        // The hot key starts a focus of its own by hand.
        for (const auto& entry : state.hotKeyEntries())
            if (entry.name == "set-" + a.id.toString())
                entry.action();
        // With no focus in place, the same hot key now has to begin one, and its source is Manual.
        QTRY_VERIFY(state.setFocus());
        QCOMPARE(state.setFocus()->source, SetFocus::Source::Manual);

        // A Set that is gone changes nothing, and the focus in place stays.
        const auto current = state.setFocus();
        QCoro::waitFor(state.setCommands().applyFocusFilter(Uuid::random()));
        QCoro::waitFor(state.setCommands().focusSet(Uuid::random(), SetFocus::Source::Manual));
        QCOMPARE(state.setFocus(), current);
    }

    void focusWithQuitAsksRunningOutsidersToQuitAndKeepLeavesThemAlone()
    {
        const Space member = test::builtSpace(*m_env, "Member");
        const Space runner = test::sampleSpace("Runner");
        const Space idle = test::sampleSpace("Idle");
        AppState state;
        state.setSpaces({member, runner, idle});
        const SpaceSet keep = setOf("Keep", {member.id}, SpaceSet::Others::Keep);
        const SpaceSet quit = setOf("Quit", {member.id}, SpaceSet::Others::Quit);
        state.setSets({keep, quit});
        // The monitor takes a process with the Space's copy variables for that Space running. It
        // would sleep for 60 seconds, far beyond the 5 allowed further down, so an end within that
        // time comes from the request to quit.
        test::ChildProcess copy({"sleep", "60"}, test::copyVariables(runner));
        // Refreshes before each look, since the process may not be visible at the first try. The
        // outer parentheses keep the comma from splitting the macro's arguments.
        QTRY_VERIFY_WITH_TIMEOUT((state.running().refresh(), state.running().isRunning(runner.id)), 5000);

        QCoro::waitFor(state.setCommands().focusSet(keep.id, SetFocus::Source::Manual));
        QVERIFY(state.setFocus() && state.setFocus()->mutedIDs.empty());
        QVERIFY(!mutedUntil(state, runner) && !mutedUntil(state, idle));
        QVERIFY(lastOpened(state, member));
        // A request to quit would need a moment to take effect; checking at once could pass
        // although one had been sent.
        QTest::qWait(200);
        QVERIFY(copy.running());

        QCoro::waitFor(state.setCommands().focusSet(quit.id, SetFocus::Source::Manual));
        QCOMPARE(state.setFocus()->setID, quit.id);
        // Outsiders that are asked to quit are not muted as well, so there is nothing to give back
        // later.
        QVERIFY(state.setFocus()->mutedIDs.empty());
        // The stopping ones are kept by the bundle id of the copy, not by the Space's id.
        QVERIFY(state.running().stopping().count(runner.copyBundleID()));
        QVERIFY(copy.wait(5s).has_value());
        QVERIFY(!mutedUntil(state, idle));

        // Ending the focus opens nothing again.
        state.setCommands().endFocus();
        // An opening could come late, so the test waits before it checks that there was none.
        QTest::qWait(300);
        QVERIFY(!lastOpened(state, runner));
    }

    // Two Spaces run, one in the Set and one outside it, so the test can tell asking the members
    // from asking everyone who runs.
    void quitSetAsksOnlyRunningMembers()
    {
        const Space runner = test::sampleSpace("Runner");
        const Space idle = test::sampleSpace("Idle");
        const Space outsider = test::sampleSpace("Outsider");
        AppState state;
        state.setSpaces({runner, idle, outsider});
        const SpaceSet set = setOf("Both", {idle.id, runner.id}, SpaceSet::Others::Keep);
        const SpaceSet idleOnly = setOf("Idle", {idle.id}, SpaceSet::Others::Keep);
        state.setSets({set, idleOnly});
        test::ChildProcess member({"sleep", "60"}, test::copyVariables(runner));
        test::ChildProcess other({"sleep", "60"}, test::copyVariables(outsider));
        QTRY_VERIFY_WITH_TIMEOUT((state.running().refresh(), state.running().isRunning(runner.id) &&
                                                                 state.running().isRunning(outsider.id)),
                                 5000);

        // Watches over the whole test: quitting a Set changes nothing that the registry keeps.
        QSignalSpy saved(&state, &AppState::saved);
        QSignalSpy stopping(&state.running(), &RunningMonitor::stoppingChanged);
        state.setCommands().quitSet(idleOnly.id);
        state.setCommands().quitSet(Uuid::random());
        // Neither a Set whose only member isn't running nor an unknown id may mark anything as
        // stopping.
        QCOMPARE(stopping.count(), 0);

        state.setCommands().quitSet(set.id);
        QVERIFY(state.running().stopping().count(runner.copyBundleID()));
        QVERIFY(!state.running().stopping().count(idle.copyBundleID()));
        // The member's end is awaited first; only then does a look at the outsider say something,
        // as it had the same time to quit.
        QVERIFY(member.wait(5s).has_value());
        QVERIFY(other.running());
        QCOMPARE(saved.count(), 0);
    }

    // With no members, each Space counts as an outsider: A and B are both muted and recorded.
    void anEmptySetWithMuteMutesEverySpaceAndOpensNothing()
    {
        const Space a = test::sampleSpace("A");
        const Space b = test::sampleSpace("B");
        AppState state;
        state.setSpaces({a, b});
        const SpaceSet empty = setOf("Silence", {}, SpaceSet::Others::Mute);
        state.setSets({empty});
        QCoro::waitFor(state.setCommands().focusSet(empty.id, SetFocus::Source::Manual));
        QCOMPARE(state.setFocus()->mutedIDs, (std::vector<Uuid>{a.id, b.id}));
        QCOMPARE(mutedUntil(state, a), std::optional(kDistantFuture));
        QVERIFY(!state.alert()); // no opening was tried
        QVERIFY(!lastOpened(state, a) && !lastOpened(state, b));
    }

    void muteSetMutesEachMemberAndLeavesTheFocus()
    {
        const Space a = test::sampleSpace("A");
        const Space b = test::sampleSpace("B");
        AppState state;
        state.setSpaces({a, b});
        // The unknown id must be passed over without keeping the known member from being muted.
        const SpaceSet set = setOf("A only", {a.id, Uuid::random()}, SpaceSet::Others::Keep);
        state.setSets({set});
        const SetFocus focus{set.id, SetFocus::Source::Manual, test::dateAt(1700000000), {}};
        // Sets the focus directly, without focusSet, so no mute or opening comes with it and the
        // later comparison sees only what muteSet does.
        state.setSetFocus(focus);
        const Date until = currentDate() + 1h;
        QSignalSpy saved(&state, &AppState::saved);
        state.setCommands().muteSet(set.id, until);
        // One save for the whole command.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(mutedUntil(state, a), std::optional(until));
        QVERIFY(!mutedUntil(state, b));
        QVERIFY(!mutedUntilFile(a).empty());
        state.setCommands().muteSet(set.id, std::nullopt);
        QVERIFY(!mutedUntil(state, a));
        QCOMPARE(mutedUntilFile(a), std::string());
        // The focus is on this very Set and still stays as it was, with no mutes recorded: a mute
        // by muteSet is the user's, not the focus's.
        QCOMPARE(state.setFocus(), std::optional(focus));
    }

    void deletingTheFocusedSetEndsTheFocusFirst()
    {
        const Space member = test::sampleSpace("Member");
        const Space outside = test::sampleSpace("Outside");
        AppState state;
        state.setSpaces({member, outside});
        const SpaceSet focused = setOf("Focused", {member.id}, SpaceSet::Others::Mute);
        const SpaceSet other = setOf("Other", {member.id}, SpaceSet::Others::Mute);
        // The focused Set is stored twice under one id, so that deleting by id has more than one
        // to remove.
        state.setSets({focused, other, focused});
        QCoro::waitFor(state.setCommands().focusSet(focused.id, SetFocus::Source::Manual));

        state.setCommands().deleteSet(other.id);
        // Deleting a Set without the focus leaves the focus and its mutes in place.
        QCOMPARE(state.sets(), (std::vector<SpaceSet>{focused, focused}));
        QVERIFY(state.setFocus());
        QCOMPARE(mutedUntil(state, outside), std::optional(kDistantFuture));

        state.setCommands().deleteSet(focused.id);
        QVERIFY(state.sets().empty()); // every Set with the id
        // Ended as part of the deletion, and the Space it had muted is given back. Otherwise the
        // focus would name a Set that no longer exists.
        QVERIFY(!state.setFocus());
        QVERIFY(!mutedUntil(state, outside));
        QCOMPARE(state.spaces().size(), 2u);
        state.flushSaves();
        const Registry saved = decodeRegistry(test::readFile(registryFile()));
        QVERIFY(saved.sets.empty() && !saved.focus);
    }

    // Moving changes the sort indexes and not the positions in the stored list. The moved Set is
    // taken out of the display order, put back at the destination, held to the range from first to
    // last, and all are then numbered from 0.
    void moveSetRenumbersInDisplayOrderAndKeepsTheStoredOrder()
    {
        AppState state;
        SpaceSet a = test::sampleSet("A", 5);
        SpaceSet b = test::sampleSet("B", 5, 1800000000);
        SpaceSet c = test::sampleSet("C", 2);
        state.setSets({a, b, c}); // display order C, A, B
        // Each Set in stored order with its number.
        const auto numbered = [&state] {
            std::string names;
            for (const SpaceSet& set : state.sets())
                names += set.name + std::to_string(set.sortIndex);
            return names;
        };
        const struct {
            const SpaceSet* moved;
            std::int64_t destination;
            std::string expected;
        } rows[] = {
            {&c, 0, "A1B2C0"},  // to its own place: numbered without gaps all the same
            {&b, -3, "A2B0C1"}, // first
            {&b, 99, "A1B2C0"}, // last
            {&a, 2, "A2B1C0"},  // counted without A: after B
        };
        // Each row starts from the result of the one before. After the first the display order is
        // C, A, B; moving B to -3 gives B, C, A, moving it to 99 gives C, A, B again, and taking A
        // out of that leaves C, B, where place 2 is the end: C, B, A.
        for (const auto& row : rows) {
            // A new spy for each row, so that the count is of this move alone.
            QSignalSpy saved(&state, &AppState::saved);
            state.setCommands().moveSet(row.moved->id, row.destination);
            QCOMPARE(numbered(), row.expected);
            QCOMPARE(saved.count(), 1);
        }
        QSignalSpy saved(&state, &AppState::saved);
        state.setCommands().moveSet(Uuid::random(), 0);
        QCOMPARE(saved.count(), 0);
        state.flushSaves();
        QCOMPARE(decodeRegistry(test::readFile(registryFile())).sets, state.sets());
    }

    // The given Set replaces the stored one with the same id; a Set with an unknown id is dropped
    // without a save.
    void updateSetTrimsTheNameAndNeverAdds()
    {
        AppState state;
        const Space a = test::sampleSpace("A");
        const Space b = test::sampleSpace("B");
        state.setSpaces({a, b});
        SpaceSet set = setOf("Day", {a.id, b.id}, SpaceSet::Others::Keep);
        state.setSets({set});

        const struct {
            std::string given;
            std::string stored;
        } rows[] = {{"  Evening \n", "Evening"}, {" \t\n ", "Set"}, {"Night\u2003", "Night"}};
        // A name with nothing but blanks becomes "Set", so a Set is not left nameless. Trimming
        // also covers blanks beyond ASCII, as the last row shows.
        for (const auto& row : rows) {
            // Starts from the first version each time; the id stays the same, so each row updates
            // the one stored Set.
            SpaceSet changed = set;
            changed.name = row.given;
            changed.others = SpaceSet::Others::Quit;
            state.setCommands().updateSet(changed);
            QCOMPARE(state.sets().front().name, row.stored);
            QCOMPARE(state.sets().front().others, SpaceSet::Others::Quit);
        }
        state.flushSaves();
        QCOMPARE(decodeRegistry(test::readFile(registryFile())).sets, state.sets());

        QSignalSpy saved(&state, &AppState::saved);
        state.setCommands().updateSet(test::sampleSet("Stranger"));
        QCOMPARE(state.sets().size(), 1u);
        QCOMPARE(saved.count(), 0);

        // Toggling twice keeps the member but moves it to the end.
        state.setCommands().toggleSpaceInSet(a.id, set.id);
        // From A, B the first toggle leaves B; the second appends A, giving B, A. An unknown Set
        // leaves that as it is.
        QCOMPARE(state.sets().front().spaceIDs, std::vector<Uuid>{b.id});
        state.setCommands().toggleSpaceInSet(a.id, set.id);
        QCOMPARE(state.sets().front().spaceIDs, (std::vector<Uuid>{b.id, a.id}));
        state.setCommands().toggleSpaceInSet(a.id, Uuid::random());
        QCOMPARE(state.sets().front().spaceIDs, (std::vector<Uuid>{b.id, a.id}));
        QCOMPARE(state.sets().front().name, std::string("Night"));
    }

    // The focus and the mutes are both read back from disk. The record of what was muted must come
    // back too, or the new start could not tell which mutes to take back.
    void theFocusSurvivesARestartWithoutBeingApplied()
    {
        const Space outside = test::sampleSpace("Outside");
        const SpaceSet set = setOf("Day", {}, SpaceSet::Others::Mute);
        {
            // Leaving this block destroys the state before the next one is made. There is no flush
            // here, so the test relies on that end to write the last save.
            AppState state;
            state.setSpaces({outside});
            state.setSets({set});
            QCoro::waitFor(state.setCommands().focusSet(set.id, SetFocus::Source::FocusMode));
        }
        AppState restarted;
        QVERIFY(restarted.setFocus());
        QCOMPARE(restarted.setFocus()->mutedIDs, std::vector<Uuid>{outside.id});
        QCOMPARE(restarted.spaceWithID(outside.id)->mutedUntil, std::optional(kDistantFuture));
        // Works from the record that was read back, in a state that never began the focus itself.
        restarted.setCommands().endFocus();
        QVERIFY(!restarted.spaceWithID(outside.id)->mutedUntil);
        QCOMPARE(mutedUntilFile(outside), std::string());
    }
};

// Runs the tests with a core application and no GUI; waiting for tasks and signals still needs its
// event loop. The moc output is included after it because the class with Q_OBJECT is defined in a
// source file.
QTEST_GUILESS_MAIN(SetOperationsTest)
#include "SetOperationsTest.moc"
