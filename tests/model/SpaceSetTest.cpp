/*
 * Checks which Spaces a set mutes or quits when it takes focus, which ones a focus still holds
 * muted, and which sets are suggested from names. The helpers build small records with numbered
 * ids, so expected results read as lists of numbers. Times are passed in or fixed, so no test
 * depends on the clock.
 */
#include "model/SpaceSet.h"
#include "model/lock/Json.h"

#include <gtest/gtest.h>

#include <set>

using namespace ovl;

namespace {

Date at(std::int64_t seconds)
{
    return Date(std::chrono::seconds(seconds));
}

// The number goes into the first and last byte. The first matters because copyBundleID uses only
// the leading eight digits, so Spaces numbered differently get different bundle ids. Numbers must
// stay below 256 to fit a byte.
Uuid idNumber(int n)
{
    Uuid::Bytes bytes{};
    bytes[0] = std::uint8_t(n);
    bytes[15] = std::uint8_t(n);
    return Uuid(bytes);
}

Space space(int n, std::string name = "S", std::int64_t sortIndex = 0, std::optional<Date> mutedUntil = {})
{
    Space s;
    s.id = idNumber(n);
    s.name = std::move(name);
    s.sortIndex = sortIndex;
    s.mutedUntil = mutedUntil;
    return s;
}

SpaceSet setOf(std::vector<Uuid> members, SpaceSet::Others others)
{
    SpaceSet set;
    // 99 is kept apart from the numbers used for Spaces, so a set id cannot be mistaken for a
    // member.
    set.id = idNumber(99);
    set.name = "Work";
    set.emoji = "\U0001F4BC";
    set.colorHex = "3B8FD9";
    set.spaceIDs = std::move(members);
    set.others = others;
    set.createdAt = at(1700000000);
    return set;
}

TEST(SpaceSetTest, JsonRoundTripAndRequiredKeys)
{
    SpaceSet set = setOf({idNumber(1), idNumber(2)}, SpaceSet::Others::Mute);
    EXPECT_FALSE(set.toJson().contains("hotKey"));
    EXPECT_EQ(SpaceSet::fromJson(set.toJson()), set);
    set.hotKey = KeyCombo{18, 0x100, "1"};
    const Json json = set.toJson();
    EXPECT_EQ(json["spaceIDs"][0], idNumber(1).toString());
    EXPECT_EQ(json["others"], "mute");
    EXPECT_EQ(SpaceSet::fromJson(json), set);
    EXPECT_EQ(std::hash<SpaceSet>{}(SpaceSet::fromJson(json)), std::hash<SpaceSet>{}(set));

    // others is required and its values are case sensitive, while hotKey may be absent or null.
    Json withoutOthers = json;
    withoutOthers.erase("others");
    EXPECT_THROW(SpaceSet::fromJson(withoutOthers), DecodingError);
    Json badOthers = json;
    badOthers["others"] = "Quit";
    EXPECT_THROW(SpaceSet::fromJson(badOthers), DecodingError);
    Json nullHotKey = json;
    nullHotKey["hotKey"] = nullptr;
    EXPECT_FALSE(SpaceSet::fromJson(nullHotKey).hotKey);

    const SetFocus focus{idNumber(99), SetFocus::Source::FocusMode, at(1700000000), {idNumber(3)}};
    EXPECT_EQ(focus.toJson().dump(),
              R"({"setID":")" + idNumber(99).toString() +
                  R"(","source":"focusMode","since":"2023-11-14T22:13:20Z","mutedIDs":[")" +
                  idNumber(3).toString() + R"("]})");
    EXPECT_EQ(SetFocus::fromJson(focus.toJson()), focus);
    Json badSource = focus.toJson();
    badSource["source"] = "auto";
    EXPECT_THROW(SetFocus::fromJson(badSource), DecodingError);
}

TEST(SpaceSetTest, FocusPlan)
{
    const Date now = at(1700000000);
    // Space 2 is muted for three more hours, the mute of Space 3 ended a minute ago, and 1 and 4
    // have none. Copies of 1, 2 and 4 are running. With 1 as the only member, Mute picks 3 and 4,
    // because an expired mute counts as none. Quit picks 2 and 4, ignoring mutes and leaving out
    // 3, which is not running.
    const std::vector<Space> spaces = {space(1), space(2, "S", 0, now + std::chrono::hours(3)),
                                       space(3, "S", 0, now - std::chrono::minutes(1)), space(4)};
    const std::set<std::string> running = {spaces[1].copyBundleID(), spaces[3].copyBundleID(),
                                           spaces[0].copyBundleID()};
    const auto isRunning = [&](std::string_view id) { return running.contains(std::string(id)); };

    const auto mute = setOf({idNumber(1)}, SpaceSet::Others::Mute).focusPlan(spaces, isRunning, now);
    EXPECT_EQ(mute.toMute, (std::vector<Uuid>{idNumber(3), idNumber(4)}))
        << "a Space muted until later stays out";
    EXPECT_TRUE(mute.toQuit.empty());

    const auto quit = setOf({idNumber(1)}, SpaceSet::Others::Quit).focusPlan(spaces, isRunning, now);
    EXPECT_EQ(quit.toQuit, (std::vector<Uuid>{idNumber(2), idNumber(4)}))
        << "never a member, only running copies";
    EXPECT_TRUE(quit.toMute.empty());

    EXPECT_EQ(setOf({idNumber(1)}, SpaceSet::Others::Keep).focusPlan(spaces, isRunning, now),
              SpaceSet::FocusPlan{});
    // With every Space a member there are no others left to mute, so the plan is empty.
    const auto everyone = setOf({idNumber(4), idNumber(3), idNumber(2), idNumber(1)}, SpaceSet::Others::Mute);
    EXPECT_EQ(everyone.focusPlan(spaces, isRunning, now), SpaceSet::FocusPlan{});
}

TEST(SpaceSetTest, StillMutedIDs)
{
    const SetFocus focus{
        idNumber(99), SetFocus::Source::Manual, at(0), {idNumber(1), idNumber(2), idNumber(3), idNumber(4)}};
    // Only Space 4 is both listed in the focus and muted without end. Space 1 is not muted, 2 has
    // an ordinary end time, 3 no longer exists, and 5 is muted without end but was not muted by
    // this focus.
    const std::vector<Space> spaces = {space(4, "S", 0, kDistantFuture), space(1), space(2, "S", 0, at(3600)),
                                       space(5, "S", 0, kDistantFuture)};
    EXPECT_EQ(focus.stillMutedIDs(spaces), (std::vector<Uuid>{idNumber(4)}))
        << "unmuted, muted for a while and deleted Spaces are left alone";
}

TEST(SpaceSetTest, SuggestedSets)
{
    // Names match regardless of case and of outer spaces and tabs, but a line break is kept, so
    // Space 9 stays out of the group. Members follow sortIndex: 2, 1, 3 for the values 1, 5, 9.
    // The first member gives the suggestion its name, untrimmed. Blank names and the lone "Solo"
    // give no suggestion.
    const std::vector<Space> spaces = {space(1, "work", 5), space(2, " Work\t", 1), space(3, "WORK", 9),
                                       space(4, "Home", 2), space(5, "", 0),        space(6, "  ", 0),
                                       space(7, "Solo", 3), space(8, "home", 4),    space(9, "Work\n", 6)};
    auto suggestions = suggestedSets(spaces, {});
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[0], (SuggestedSet{" Work\t", {idNumber(2), idNumber(1), idNumber(3)}}));
    EXPECT_EQ(suggestions[1], (SuggestedSet{"Home", {idNumber(4), idNumber(8)}}));

    // An existing set blocks a suggestion by its name alone, even with no members and in a
    // different case.
    SpaceSet existing = setOf({}, SpaceSet::Others::Keep);
    existing.name = "WORK";
    suggestions = suggestedSets(spaces, {existing});
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0].name, "Home");
}

} // namespace
