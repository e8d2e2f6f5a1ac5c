/*
 * Checks the pure functions that order Spaces and Sets, gather the source apps, and suggest a name
 * and colour for a new Space. Nothing is stored or shared between tests: each builds its input in
 * memory, usually in an order that differs from the expected one, and compares the returned
 * values. Ties are included on purpose, since equal elements have to keep a defined order.
 */
#include "SampleSpaces.h"

#include "model/SpaceColor.h"
#include "state/NameSuggestions.h"
#include "state/SpaceOrdering.h"

#include <gtest/gtest.h>

#include <map>

using namespace ovl;
using test::dateAt;
using test::sampleSet;
using test::sampleSpace;

namespace {

// Puts the app name in front, so that one list of strings shows both the grouping by app and the
// order within it.
std::vector<std::string> names(const std::vector<Space>& spaces)
{
    std::vector<std::string> out;
    for (const auto& s : spaces)
        out.push_back(s.source.name + "/" + s.name);
    return out;
}

TEST(SpaceOrderingTest, ManualIsStableBySortIndex)
{
    // A and C share sortIndex 1 and keep their input order; B, with 2, moves from the front to the
    // end.
    const std::vector<Space> spaces{sampleSpace("B", "Slack", 2), sampleSpace("A", "Slack", 1),
                                    sampleSpace("C", "Slack", 1)};
    EXPECT_EQ(names(sortSpaces(spaces, SpaceSort::Manual)),
              (std::vector<std::string>{"Slack/A", "Slack/C", "Slack/B"}));
}

TEST(SpaceOrderingTest, ByNameUsesDigitValuesAndIgnoresCase)
{
    // The app name is compared before the Space's name. Digits count as numbers, so "Work 2"
    // precedes "Work 10", and "slack" falls in with "Slack" and ahead of "Telegram".
    const std::vector<Space> spaces{sampleSpace("Work 10"), sampleSpace("Work 2"), sampleSpace("x", "slack"),
                                    sampleSpace("a", "Telegram")};
    EXPECT_EQ(names(sortSpaces(spaces, SpaceSort::Name)),
              (std::vector<std::string>{"Slack/Work 2", "Slack/Work 10", "slack/x", "Telegram/a"}));
}

TEST(SpaceOrderingTest, ByAppIsCodePointOrderThenManual)
{
    // By code point a capital Z comes before a small i, so Zed precedes iTerm; ignoring case would
    // turn them round.
    Space iterm = sampleSpace("One", "iTerm", 0);
    Space zedLate = sampleSpace("Late", "Zed", 5);
    Space zedEarly = sampleSpace("Early", "Zed", 1);
    // Another app with the same name sorts in the same group, by manual order.
    Space otherZed = sampleSpace("Other", "Zed", 3);
    otherZed.source.bundleID = "org.other.zed";
    EXPECT_EQ(names(sortSpaces({iterm, zedLate, otherZed, zedEarly}, SpaceSort::App)),
              (std::vector<std::string>{"Zed/Early", "Zed/Other", "Zed/Late", "iTerm/One"}));
    // Sorting groups by app name, but here the two apps named Zed differ in bundleID and count
    // separately, which makes three with iTerm.
    EXPECT_EQ(sourceApps({iterm, zedLate, otherZed, zedEarly}).size(), 3u);
}

TEST(SpaceOrderingTest, RecentPutsNeverOpenedLastInInputOrder)
{
    Space never1 = sampleSpace("Never1"), never2 = sampleSpace("Never2");
    Space old = sampleSpace("Old"), fresh = sampleSpace("Fresh"), sameAsFresh = sampleSpace("Same");
    old.lastOpenedAt = dateAt(100);
    fresh.lastOpenedAt = dateAt(200);
    sameAsFresh.lastOpenedAt = dateAt(200);
    // Fresh and Same tie at 200 and keep their input order, as do the two Spaces without a date.
    EXPECT_EQ(
        names(sortSpaces({never1, old, fresh, never2, sameAsFresh}, SpaceSort::Recent)),
        (std::vector<std::string>{"Slack/Fresh", "Slack/Same", "Slack/Old", "Slack/Never1", "Slack/Never2"}));
    EXPECT_TRUE(sortSpaces({}, SpaceSort::Recent).empty());
}

TEST(SpaceOrderingTest, SourceAppsTakeTheFirstInManualOrderAndCountAll)
{
    // Second comes first in the input, but First has the lower sortIndex, so its version, 4.41,
    // stands for the app while both Spaces are counted.
    Space second = sampleSpace("Second", "Slack", 2);
    Space first = sampleSpace("First", "Slack", 1);
    first.source.version = "4.41";
    second.source.version = "4.40";
    Space zed = sampleSpace("Z", "Zed", 0);
    const auto apps = sourceApps({second, first, zed});
    ASSERT_EQ(apps.size(), 2u);
    // The apps themselves follow manual order: Zed's Space has sortIndex 0, so it leads Slack.
    EXPECT_EQ(apps[0].app.name, "Zed");
    EXPECT_EQ(apps[1].app.version, "4.41");
    EXPECT_EQ(apps[1].count, 2);
    EXPECT_TRUE(sourceApps({}).empty());
}

TEST(SpaceOrderingTest, SetsBySortIndexThenCreation)
{
    const auto sorted =
        sortSets({sampleSet("Late", 1, 300), sampleSet("Early", 1, 100), sampleSet("First", 0, 900)});
    EXPECT_EQ(sorted[0].name, "First");
    EXPECT_EQ(sorted[1].name, "Early");
    EXPECT_EQ(sorted[2].name, "Late");
}

TEST(SpaceOrderingTest, EachSpaceMeetsItsSetsOnceInSetOrder)
{
    // Covers repeated ids within a Set, a Set without members, and two Sets equal in both
    // sortIndex and creation date, which keep their input order.
    const Uuid a = Uuid::random(), b = Uuid::random();
    SpaceSet late = sampleSet("Late", 1, 300);
    late.spaceIDs = {b, a, b};
    SpaceSet tie = sampleSet("Tie", 1, 300);
    tie.spaceIDs = {a};
    SpaceSet empty = sampleSet("Empty", 0, 100);
    SpaceSet first = sampleSet("First", 0, 900);
    first.spaceIDs = {a, a};
    std::map<Uuid, std::vector<std::string>> met;
    forEachMembership({late, tie, empty, first},
                      [&](const Uuid& space, const SpaceSet& set) { met[space].push_back(set.name); });
    // a is listed twice in First but met once there, then in Late and Tie. Empty sorts ahead of
    // First but has no member to report.
    EXPECT_EQ(met, (std::map<Uuid, std::vector<std::string>>{{a, {"First", "Late", "Tie"}}, {b, {"Late"}}}));
}

struct SuggestionCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> existing; // name, colour of Spaces of the app
    NameSuggestion expected;
};

TEST(NameSuggestionTest, FollowsTheTableThenFallsBack)
{
    // A suggestion pairs a name with its own colour, and the first pair with both parts free wins.
    // With "work" in blue, Work fails on its name and Personal on its colour, which leaves Client.
    // When all colours are used, a free name is enough; when all names are used, "Space" or a
    // numbered "Space 2" takes the first free colour.
    const std::vector<SuggestionCase> cases{
        {"first Space", {}, {"Work", "E5484D"}},
        {"after Work in red", {{"Work", "E5484D"}}, {"Personal", "3B8FD9"}},
        {"lower-case work in blue", {{"work", "3b8fd9"}}, {"Client", "8A6BE0"}},
        {"all colours, two names",
         {{"Work", "E5484D"},
          {"Personal", "3B8FD9"},
          {"x", "8A6BE0"},
          {"y", "2FA37A"},
          {"z", "F59E0B"},
          {"w", "6B7280"}},
         {"Client", "8A6BE0"}},
        {"all names, blue and red",
         {{"Work", "E5484D"},
          {"Personal", "3B8FD9"},
          {"Client", "3B8FD9"},
          {"Family", "E5484D"},
          {"Side project", "E5484D"},
          {"Testing", "E5484D"}},
         {"Space", "8A6BE0"}},
        {"all names and Space",
         {{"Work", "E5484D"},
          {"Personal", "3B8FD9"},
          {"Client", "3B8FD9"},
          {"Family", "E5484D"},
          {"Side project", "E5484D"},
          {"Testing", "E5484D"},
          {"space", "E5484D"}},
         {"Space 2", "8A6BE0"}},
        {"trailing blank is another name", {{"Work ", "3B8FD9"}}, {"Work", "E5484D"}},
    };
    for (const auto& c : cases) {
        std::vector<Space> spaces;
        for (const auto& [name, color] : c.existing) {
            spaces.push_back(sampleSpace(name));
            spaces.back().colorHex = color;
        }
        // Another app's Work must not count, or the first row could not be given Work.
        spaces.push_back(sampleSpace("Work", "Other App"));
        // Has to equal the bundleID sampleSpace gives its default app, otherwise the existing
        // Spaces would be ignored.
        EXPECT_EQ(suggestNameAndColor("com.example.slack", spaces), c.expected) << c.label;
    }
}

TEST(NameSuggestionTest, EveryPresetAndNameUsed)
{
    std::vector<Space> spaces;
    const std::vector<std::string> used{"Work",         "Personal", "Client", "Family",
                                        "Side project", "Testing",  "Space",  "Space 2"};
    const auto& presets = SpaceColor::presets();
    // Runs to the length of the longer list, so that all names and all presets are used whatever
    // the number of presets; the remainder below starts the colours over when they run out.
    for (std::size_t i = 0; i < std::max(used.size(), presets.size()); ++i) {
        spaces.push_back(sampleSpace(i < used.size() ? used[i] : "extra " + std::to_string(i)));
        spaces.back().colorHex = presets[i % presets.size()].hex;
    }
    // Space and Space 2 are both held, so the number goes on to 3, and with no colour free the
    // suggestion returns to E5484D.
    EXPECT_EQ(suggestNameAndColor("com.example.slack", spaces), (NameSuggestion{"Space 3", "E5484D"}));
}

} // namespace
