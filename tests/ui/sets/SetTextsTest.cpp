/*
 * Checks the sentences and links shown for a Set: card and bar summaries, button help, the focus
 * banner and the link address. Some texts come from plain values alone, while the bar status and
 * the link also read AppState, so those tests fill in its Spaces and Sets first. Times are
 * formatted with fixed calendar settings, which keeps the expected strings the same on every
 * machine.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/sets/SetTexts.h"

#include <memory>

using namespace ovl;

namespace {

// Passed wherever a time is written, so the machine's own time zone and language play no part.
const platform::CalendarSettings kUtcEnglish{"UTC", "en_US"};

// 9:41:00 UTC on some day.
Date nineFortyOne()
{
    // Taking off the remainder of a day's 86400 seconds gives midnight UTC: 1700000000 - 80000 =
    // 1699920000. Nine hours and 41 minutes add 34860, which makes 1699954860.
    return test::dateAt(1700000000 - 1700000000 % 86400 + 9 * 3600 + 41 * 60);
}

} // namespace

class SetTextsTest : public test::StateTestCase {
    Q_OBJECT

private slots:
    void countsSummariesAndTooltips()
    {
        // Zero takes the plural; only one is singular.
        QCOMPARE(setTexts::spaceCount(0), std::string("0 Spaces"));
        QCOMPARE(setTexts::spaceCount(1), std::string("1 Space"));
        QCOMPARE(setTexts::cardSummary(3, SpaceSet::Others::Mute),
                 std::string("3 Spaces \u00B7 focusing mutes the others"));
        QCOMPARE(setTexts::cardSummary(1, SpaceSet::Others::Keep),
                 std::string("1 Space \u00B7 focusing leaves the others alone"));
        QCOMPARE(setTexts::cardSummary(0, SpaceSet::Others::Quit),
                 std::string("0 Spaces \u00B7 focusing quits the others"));
        QCOMPARE(setTexts::focusButtonHelp(SpaceSet::Others::Keep),
                 std::string("Open this Set and leave the other Spaces"));
        QCOMPARE(setTexts::focusButtonHelp(SpaceSet::Others::Quit),
                 std::string("Open this Set and quit the other Spaces"));
    }

    void theBarSaysHowManyRunAndWhatAFocusDoes()
    {
        const Space a = test::sampleSpace("A");
        const Space b = test::sampleSpace("B");
        const Space c = test::sampleSpace("C");
        m_state->setSpaces({a, b, c});
        SpaceSet set = test::sampleSet("Work");
        // Four ids but three Spaces: the random one matches nothing and is left out of the count.
        set.spaceIDs = {a.id, b.id, c.id, Uuid::random()};
        set.others = SpaceSet::Others::Mute;
        SpaceSet empty = test::sampleSet("Empty");
        empty.others = SpaceSet::Others::Keep;
        m_state->setSets({set, empty});

        QCOMPARE(setTexts::barStatus(*m_state, set, kUtcEnglish),
                 std::string("3 Spaces \u00B7 none open \u00B7 focusing mutes the other Spaces"));
        QCOMPARE(setTexts::barStatus(*m_state, empty, kUtcEnglish),
                 std::string("0 Spaces \u00B7 none open \u00B7 focusing leaves other Spaces alone"));

        // Only b runs, so the status below says "1 open" out of three.
        const auto copy = test::startRunningCopy(*m_state, b);
        QVERIFY(copy);
        // The focus is written straight into the state, so no command runs. While it is on, the
        // status gives its start in place of what focusing would do.
        m_state->setSetFocus(SetFocus{set.id, SetFocus::Source::FocusMode, nineFortyOne(), {}});
        // The gap before AM is U+202F, a narrow no-break space; an ordinary space would not
        // compare equal.
        QCOMPARE(setTexts::barStatus(*m_state, set, kUtcEnglish),
                 std::string("3 Spaces \u00B7 1 open \u00B7 focused since 9:41\u202FAM by Do Not Disturb"));
        m_state->setSetFocus(SetFocus{set.id, SetFocus::Source::Manual, nineFortyOne(), {}});
        QCOMPARE(setTexts::barStatus(*m_state, set, kUtcEnglish),
                 std::string("3 Spaces \u00B7 1 open \u00B7 focused since 9:41\u202FAM"));
    }

    void theBannerCountsTheSpacesStillMuted()
    {
        // Random ids are enough, because the banner text is given no state to look a Set up in.
        const SetFocus byFilter{Uuid::random(), SetFocus::Source::FocusMode, nineFortyOne(), {}};
        const SetFocus byHand{Uuid::random(), SetFocus::Source::Manual, nineFortyOne(), {}};
        QCOMPARE(
            setTexts::bannerDetail(byFilter, 3, kUtcEnglish),
            std::string(
                "Since 9:41\u202FAM, turned on by Do Not Disturb. 3 other Spaces are muted until you stop."));
        // One muted Space turns the sentence singular, and with none left the sentence is dropped.
        QCOMPARE(setTexts::bannerDetail(byHand, 1, kUtcEnglish),
                 std::string("Since 9:41\u202FAM. 1 other Space is muted until you stop."));
        QCOMPARE(setTexts::bannerDetail(byHand, 0, kUtcEnglish), std::string("Since 9:41\u202FAM."));
    }

    void theLinkUsesTheSlugOnlyWhenItFindsThisSet()
    {
        const SpaceSet side = test::sampleSet("Side project");
        const SpaceSet first = test::sampleSet("Work");
        const SpaceSet shadowed = test::sampleSet("work!");
        const SpaceSet symbols = test::sampleSet("\U0001F680\U0001F680");
        // The order matters: "Work" and "work!" both shorten to "work", and the first in the list
        // is the one found. The later Set therefore gets a link with its id.
        m_state->setSets({side, first, shadowed, symbols});
        QCOMPARE(setTexts::link(*m_state, side), std::string("ombrivel://set/side-project"));
        QCOMPARE(setTexts::link(*m_state, first), std::string("ombrivel://set/work"));
        QCOMPARE(setTexts::link(*m_state, shadowed), "ombrivel://set/" + shadowed.id.toString());
        // Two emoji leave nothing to build a slug from, so "space" stands in; no earlier Set has
        // it, so it can be used.
        QCOMPARE(setTexts::link(*m_state, symbols), std::string("ombrivel://set/space"));
    }
};

QTEST_MAIN(SetTextsTest)
#include "SetTextsTest.moc"
