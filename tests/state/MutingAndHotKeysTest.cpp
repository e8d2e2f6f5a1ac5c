/*
 * Exercises AppState where it reaches outside itself: the muted-until file in a Space's folder,
 * the list of hot keys, and the login item. Each test runs in its own TestEnvironment, made before
 * it and dropped after it. The tests change Spaces, Sets or preferences through AppState, then
 * look at the returned values, the emitted signals or the files left behind. Where saving matters,
 * a second AppState is constructed in the same environment, since it can only know what the first
 * one stored.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "platform/Autostart.h"
#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// The key code is passed beside the digit because it cannot be counted up from it: 4 is 21, 5 is
// 23 and 6 is 22.
KeyCombo optionCommand(const std::string& digit, std::uint32_t keyCode)
{
    return KeyCombo{keyCode, KeyCombo::kCmdKey | KeyCombo::kOptionKey, digit};
}

std::string mutedUntilFile(const Space& space)
{
    return test::readFile(spaceFolderURL(space) / "muted-until");
}

// Resolves the link Linux keeps to the running executable. The login item tests need this path
// because Autostart reports its status for a given program.
std::filesystem::path thisProgram()
{
    return fs::read_symlink("/proc/self/exe");
}

} // namespace

class MutingAndHotKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // Qt Test calls init before each test function and cleanup after it, so no file written by one
    // test reaches the next.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    // A test's local AppState is destroyed when the test function returns, so it is gone before
    // the environment is taken away here.
    void cleanup() { m_env.reset(); }

    void setMutedWritesTheFileAndSavesEvenWhenUnchanged()
    {
        AppState state;
        const Space work = test::sampleSpace("Work");
        state.setSpaces({work});
        // Attached after setSpaces, so that the count starts at zero and covers the setMuted calls
        // alone.
        QSignalSpy saved(&state, &AppState::saved);

        struct Case {
            std::optional<Date> until;
            std::string file;
        };
        // The rows run in order on one Space, each starting from the mute the row before it left.
        // That is what makes the second nullopt an unmute of something not muted.
        const Case cases[] = {
            {test::dateAt(1700000000) + std::chrono::milliseconds(900), "1700000000"}, // fraction dropped
            {kDistantFuture, "64092211200"},
            {test::dateAt(1000), "1000"}, // already passed: written as it is
            {std::nullopt, ""},
            {std::nullopt, ""}, // unmuting what is not muted still writes and saves
        };
        int saves = 0;
        for (const Case& c : cases) {
            state.setMuted(work.id, c.until);
            QCOMPARE(mutedUntilFile(work), c.file);
            // The record keeps the full value: for the first row it still holds the 900
            // milliseconds that the file, with 1700000000, does not.
            QCOMPARE(state.spaceWithID(work.id)->mutedUntil, c.until);
            // Raising the expected count inside the comparison demands exactly one signal per
            // call, neither none nor two.
            QCOMPARE(saved.count(), ++saves);
        }
        // Built from storage, so it shows that the last unmute was saved and not just held in
        // memory.
        AppState reloaded;
        QCOMPARE(reloaded.spaceWithID(work.id)->mutedUntil, std::optional<Date>());

        // An id that belongs to no Space is passed over without a save.
        state.setMuted(Uuid::random(), kDistantFuture);
        QCOMPARE(saved.count(), saves);
    }

    void aFailedFileWriteStillChangesTheRecord()
    {
        AppState state;
        const Space work = test::sampleSpace("Work");
        state.setSpaces({work});
        // A file where the Space's folder should be: the folder cannot be made.
        m_env->writeFile(fs::relative(spaceFolderURL(work), m_env->root()), "in the way");
        // The failed write must not escape as an exception, and must not keep the new mute from
        // being saved with the Space.
        state.setMuted(work.id, kDistantFuture);
        QCOMPARE(AppState().spaceWithID(work.id)->mutedUntil, std::optional<Date>(kDistantFuture));
    }

    void muteEndRefusesDurationsThatAreNotMinutesFromNow()
    {
        const Date now = test::dateAt(1700000000);
        // No duration means muted without an end, which is stored as kDistantFuture rather than as
        // a missing date, since a missing date means not muted.
        QCOMPARE(AppState::muteEnd(std::nullopt, now), kDistantFuture);
        QCOMPARE(AppState::muteEnd(60, now), now + std::chrono::hours(1));
        QCOMPARE(AppState::muteEnd(0.5, now), now + std::chrono::seconds(30));
        // NaN compares false with everything, so a plain test for negative values would let it
        // through. 1e300 is finite and positive but far beyond what a date can hold, and
        // converting such a double to an integer is undefined in C++, so it has to be refused
        // beforehand.
        for (double minutes : {std::nan(""), std::numeric_limits<double>::infinity(), -1.0, 1e300,
                               -std::numeric_limits<double>::infinity()})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppState::muteEnd(minutes, now));
    }

    void hotKeyListKeepsTheSwitcherSpacesAndSetsInOrder()
    {
        AppState state;
        const KeyCombo switcherKey{49, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "Space"};
        state.prefs().setSwitcherShortcut(switcherKey);
        // The digits run against the expected order: Late has sortIndex 5 but key 1, Early has
        // sortIndex 1 but key 2. Sorting by key instead of by sortIndex would therefore show up.
        Space late = test::sampleSpace("Late", "Slack", 5);
        late.hotKey = optionCommand("1", 18);
        Space early = test::sampleSpace("Early", "Slack", 1);
        early.hotKey = optionCommand("2", 19);
        // With sortIndex 0 this Space would lead the Spaces if it were listed; having no hot key
        // keeps it out.
        const Space without = test::sampleSpace("None", "Slack", 0);
        SpaceSet second = test::sampleSet("Second", 1, 1700000000);
        second.hotKey = optionCommand("8", 28);
        SpaceSet first = test::sampleSet("First", 1, 1600000000); // same sortIndex, made earlier
        first.hotKey = optionCommand("9", 25);
        state.setSpaces({late, without, early});
        state.setSets({second, first});

        // Asks for the entries anew on every call, so the same helper shows the effect of the
        // preference changes further down.
        const auto names = [&state] {
            std::vector<std::string> result;
            for (const auto& entry : state.hotKeyEntries())
                result.push_back(entry.name);
            return result;
        };
        QCOMPARE(names(),
                 (std::vector<std::string>{"switcher", early.id.toString(), late.id.toString(),
                                           "set-" + first.id.toString(), "set-" + second.id.toString()}));

        QCOMPARE(state.hotKeyEntries().front().combo, switcherKey);
        // Has to exist before the actions run, or the signals from the Sets' keys would be missed.
        QSignalSpy sets(&state, &AppState::setHotKeyPressed);
        for (const auto& entry : state.hotKeyEntries())
            if (entry.name != "switcher") // the switcher's panel needs a window system
                entry.action();
        // A Space's key opens it: these were never built, so opening starts their builds
        // (which end failed, their original app being a sample).
        QTRY_VERIFY(state.buildCommands().buildStates().contains(early.id) &&
                    state.buildCommands().buildStates().contains(late.id));
        // Looked at only after both other builds have appeared, so the absence means something.
        QVERIFY(!state.buildCommands().buildStates().contains(without.id));
        // The actions ran in list order, so the first signal carries the Set created earlier,
        // First.
        QCOMPARE(sets.at(0).at(0).value<Uuid>(), first.id);

        // Space hot keys off: the switcher and the Sets stay, no Space shows one.
        state.prefs().setSpaceShortcutsEnabled(false);
        // Clearing the shortcut takes the switcher's entry out too, which leaves just the two Sets
        // in the list.
        state.prefs().setSwitcherShortcut(std::nullopt);
        QCOMPARE(names(),
                 (std::vector<std::string>{"set-" + first.id.toString(), "set-" + second.id.toString()}));
        // The Space passed in still holds its combo; the preference alone decides whether it takes
        // effect, so switching it on again brings the same combo back.
        QVERIFY(!state.effectiveHotKey(early));
        state.prefs().setSpaceShortcutsEnabled(true);
        QCOMPARE(state.effectiveHotKey(early), early.hotKey);
    }

    void nextFreeHotKeyTakesTheFirstDigitNoSpaceHolds()
    {
        AppState state;
        std::vector<Space> spaces;
        for (const auto& [digit, code] :
             std::vector<std::pair<std::string, std::uint32_t>>{{"1", 18}, {"2", 19}, {"4", 21}}) {
            spaces.push_back(test::sampleSpace("S" + digit));
            spaces.back().hotKey = optionCommand(digit, code);
        }
        // Same key and modifiers under another label does not hold Option-Command-3.
        spaces.push_back(test::sampleSpace("Odd"));
        spaces.back().hotKey = KeyCombo{20, 0x900, "#"};
        state.setSpaces(spaces);
        // 1 and 2 are held, and 3 is held only under the label "#", so the search stops at 3 and
        // the result carries its key code, 20.
        QCOMPARE(state.nextFreeHotKey(), std::optional<KeyCombo>(optionCommand("3", 20)));

        const std::pair<const char*, std::uint32_t> all[] = {{"1", 18}, {"2", 19}, {"3", 20},
                                                             {"4", 21}, {"5", 23}, {"6", 22},
                                                             {"7", 26}, {"8", 28}, {"9", 25}};
        spaces.clear();
        for (const auto& [digit, code] : all) {
            spaces.push_back(test::sampleSpace(std::string("S") + digit));
            spaces.back().hotKey = optionCommand(digit, code);
        }
        state.setSpaces(spaces);
        // With 1 to 9 all held there is no further candidate, and the result is empty.
        QVERIFY(!state.nextFreeHotKey());
        spaces.erase(spaces.begin() + 5); // the 6, key code 22
        state.setSpaces(spaces);
        QCOMPARE(state.nextFreeHotKey(), std::optional<KeyCombo>(optionCommand("6", 22)));
    }

    void savingSwitchesTheLoginItemOnButNeverOff()
    {
        using Status = platform::Autostart::Status;
        AppState state;
        Space work = test::sampleSpace("Work");
        state.setSpaces({work});
        state.save();
        // Saving with no Space that launches at login registers nothing.
        QCOMPARE(platform::Autostart::status(thisProgram()), Status::NotRegistered);

        work.launchAtLogin = true;
        // work is a local copy, so a changed field reaches the state only through replaceSpace.
        state.replaceSpace(work);
        state.save();
        QCOMPARE(platform::Autostart::status(thisProgram()), Status::Enabled);

        work.launchAtLogin = false;
        state.replaceSpace(work);
        state.save();
        // No Space asks for launching at login any more, yet the entry stays: saving can add it
        // but does not remove it.
        QCOMPARE(platform::Autostart::status(thisProgram()), Status::Enabled);

        // Switched off by the user in the desktop's settings: left for the user.
        work.launchAtLogin = true;
        state.replaceSpace(work);
        const fs::path entry = platform::Autostart::entryFile();
        // Hidden=true is how a desktop autostart entry is marked as switched off. The save that
        // follows must leave that mark in place although the Space asks for launch at login again.
        m_env->writeFile(entry, test::readFile(entry) + "Hidden=true\n");
        state.save();
        QCOMPARE(platform::Autostart::status(thisProgram()), Status::SwitchedOff);
    }
};

// Runs on a QCoreApplication: no window system is needed, but events are still processed, which
// the waiting checks rely on. The moc file has to be included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(MutingAndHotKeysTest)
#include "MutingAndHotKeysTest.moc"
