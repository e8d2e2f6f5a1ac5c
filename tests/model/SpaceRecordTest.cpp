/*
 * Checks that Space records and their parts survive a trip through JSON and that damaged input is
 * refused with a precise error. minimalSpace gives a record without optional values and fullSpace
 * builds on it by filling them; most tests encode one of the two, alter the JSON and decode it
 * again. decodeError catches the failure so that its kind and path can be compared. The remaining
 * tests cover values derived from a Space, the colour presets and the date format.
 */
#include "model/lock/Json.h"
#include "model/Space.h"
#include "model/SpaceColor.h"

#include <gtest/gtest.h>

using namespace ovl;

namespace {

Date at(std::int64_t seconds)
{
    return Date(std::chrono::seconds(seconds));
}

// Sets the required fields and leaves the five optional ones empty. The id and date are fixed
// because tests compare them with literal text, and the key count of 14 depends on no optional
// being set here.
Space minimalSpace()
{
    Space space;
    space.id = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    space.name = "Work";
    space.colorHex = "3B8FD9";
    space.badge = SpaceBadge::letter();
    space.showsRing = true;
    space.source = {"com.tinyspeck.slackmacgap", "Slack", "/Applications/Slack.app", "4.41"};
    space.engine = AppEngine::Electron;
    space.createdAt = at(1700000000);
    space.sortIndex = 3;
    space.folderName = "Slack-Work";
    space.cliSlug = "work";
    return space;
}

// Fills the five optional fields, so that together with the 14 required keys the record has 19.
Space fullSpace()
{
    Space space = minimalSpace();
    space.badge = SpaceBadge::emoji("\U0001F680");
    space.options.extraArguments = {"--flag", "two words"};
    space.hotKey = KeyCombo{29, 0x900, "0"};
    space.mutedUntil = kDistantFuture;
    // The quarter of a second makes the round trip cover fractions as well as whole seconds.
    space.lastOpenedAt = at(1700000500) + std::chrono::milliseconds(250);
    space.build = BuildInfo{"/x/Slack · Work.app", "4.41|441|1700000000|123", "4.41", at(1700000100), 6};
    space.needsRebuild = true;
    space.lock = SpaceLock();
    return space;
}

// Decodes below a fixed path prefix, which the expected paths repeat. If decoding succeeds, the
// failure is recorded and an error with an empty path is returned, so the calling test goes on to
// its own comparisons.
DecodingError decodeError(const Json& value)
{
    try {
        Space::fromJson(value, {"spaces", "Index 0"});
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "decoding succeeded: " << value.dump();
    return DecodingError(DecodingError::Kind::DataCorrupted, {}, "");
}

TEST(SpaceRecordTest, MinimalSpaceHasFourteenKeysInFieldOrderAndRoundTrips)
{
    const Space space = minimalSpace();
    const Json json = space.toJson();
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    // The list is in field order, which only an order-keeping JSON type preserves. needsRebuild is
    // written even when false, whereas empty optionals get no key.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "colorHex", "badge", "showsRing", "source",
                                              "engine", "options", "launchAtLogin", "createdAt", "sortIndex",
                                              "folderName", "cliSlug", "needsRebuild"}));
    EXPECT_EQ(json["id"], "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(json["badge"].dump(), R"({"letter":{}})");
    EXPECT_EQ(json["createdAt"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(json["options"].size(), 8u);
    EXPECT_EQ(Space::fromJson(Json::parse(json.dump())), space);
}

TEST(SpaceRecordTest, SortedDocumentFormKeepsEveryValue)
{
    const Space space = fullSpace();
    // Converting to the sorted type reorders nested objects too, as the keys of build show.
    // Decoding looks keys up by name, so the new order must not change the result.
    const nlohmann::json sorted = withSortedKeys(space.toJson());
    std::vector<std::string> keys;
    for (const auto& item : sorted["build"].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"builtAt", "bundlePath", "recipe", "sourceStamp", "sourceVersion"}));
    EXPECT_EQ(sorted.begin().key(), "badge");
    EXPECT_EQ(Space::fromJson(Json::parse(sorted.dump(2))), space);
}

TEST(SpaceRecordTest, FullSpaceRoundTripsWithEqualHash)
{
    const Space space = fullSpace();
    const Json json = space.toJson();
    EXPECT_EQ(json.size(), 19u);
    EXPECT_EQ(json["badge"].dump(), "{\"emoji\":{\"_0\":\"\U0001F680\"}}");
    EXPECT_EQ(json["mutedUntil"], "4001-01-01T00:00:00Z");
    // 500 seconds after 22:13:20 is 22:21:40. The 250 milliseconds are written as .25, without a
    // trailing zero.
    EXPECT_EQ(json["lastOpenedAt"], "2023-11-14T22:21:40.25Z");
    const Space back = Space::fromJson(Json::parse(json.dump()));
    EXPECT_EQ(back, space);
    EXPECT_EQ(std::hash<Space>{}(back), std::hash<Space>{}(space));

    // Each change sits inside a nested part, so equality has to compare those parts in depth.
    Space other = space;
    other.options.extraArguments.push_back("x");
    EXPECT_NE(other, space);
    other = space;
    other.lock->afterMinutes.reset();
    EXPECT_NE(other, space);
}

TEST(SpaceRecordTest, OptionalKeysMayBeNullButRequiredOnesMayNot)
{
    Json json = minimalSpace().toJson();
    // Null in an optional key decodes to an empty value, and the unknown key added below is
    // ignored, so the result still equals the minimal Space.
    for (const char* key : {"hotKey", "mutedUntil", "lastOpenedAt", "build", "lock"})
        json[key] = nullptr;
    json["unknown"] = 1;
    EXPECT_EQ(Space::fromJson(json), minimalSpace());

    for (const char* key : {"id", "name", "badge", "options", "createdAt", "needsRebuild", "cliSlug"}) {
        Json missing = minimalSpace().toJson();
        missing.erase(key);
        const auto error = decodeError(missing);
        EXPECT_EQ(error.kind(), DecodingError::Kind::KeyNotFound) << key;
        EXPECT_EQ(error.codingPath(), (CodingPath{"spaces", "Index 0", key}));
        // For a required key, null is reported as a missing key and not as a type mismatch.
        missing[key] = nullptr;
        EXPECT_EQ(decodeError(missing).kind(), DecodingError::Kind::KeyNotFound) << key;
    }
}

TEST(SpaceRecordTest, BadValuesFailTheWholeSpace)
{
    // Swaps one value in an otherwise valid record, so an error can come only from that key.
    const auto with = [](const char* key, Json value) {
        Json json = minimalSpace().toJson();
        json[key] = std::move(value);
        return json;
    };
    // Engine names are case sensitive: text of the right type with an unknown value is corrupted
    // data, while a value of the wrong type, such as the number 1 for showsRing, is a type
    // mismatch.
    EXPECT_EQ(decodeError(with("engine", "Electron")).kind(), DecodingError::Kind::DataCorrupted);
    EXPECT_EQ(Space::fromJson(with("engine", "electron")).engine, AppEngine::Electron);
    EXPECT_EQ(decodeError(with("id", "3f2504e0")).kind(), DecodingError::Kind::DataCorrupted);
    EXPECT_EQ(Space::fromJson(with("id", "3f2504e0-4f89-11d3-9a0c-0305e82c3301")).id, minimalSpace().id);
    EXPECT_EQ(decodeError(with("showsRing", 1)).kind(), DecodingError::Kind::TypeMismatch);
    EXPECT_EQ(decodeError(with("sortIndex", "3")).kind(), DecodingError::Kind::TypeMismatch);
    EXPECT_EQ(decodeError(with("createdAt", "yesterday")).kind(), DecodingError::Kind::DataCorrupted);
    // The path must lead to the nested key that is at fault, not just to hotKey. Here keyCode is a
    // number but negative, which the decoder refuses.
    EXPECT_EQ(decodeError(with("hotKey", Json::parse(R"({"keyCode":-1,"carbonModifiers":0,"keyLabel":"x"})")))
                  .codingPath(),
              (CodingPath{"spaces", "Index 0", "hotKey", "keyCode"}));
    EXPECT_EQ(
        decodeError(with("source", Json::parse(R"({"bundleID":"a","name":"b","path":"c"})"))).codingPath(),
        (CodingPath{"spaces", "Index 0", "source", "version"}));
    EXPECT_EQ(decodeError(with("lock", Json::parse(R"({"method":"face"})"))).kind(),
              DecodingError::Kind::DataCorrupted);
}

TEST(SpaceRecordTest, BadgeNeedsExactlyOneCaseKey)
{
    // Two known keys, no key and one unknown key all give the same error, because the decoder
    // counts only the keys it knows and needs exactly one.
    for (const char* bad : {R"({"letter":{},"none":{}})", "{}", R"({"star":{}})"}) {
        Json json = minimalSpace().toJson();
        json["badge"] = Json::parse(bad);
        const auto error = decodeError(json);
        EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.") << bad;
        EXPECT_EQ(error.kind(), DecodingError::Kind::TypeMismatch);
        EXPECT_EQ(error.codingPath(), (CodingPath{"spaces", "Index 0", "badge"}));
    }
    for (const char* bad : {R"({"emoji":{}})", R"({"emoji":{"_0":5}})", R"({"letter":true})"})
        EXPECT_THROW(SpaceBadge::fromJson(Json::parse(bad)), DecodingError) << bad;
    // The unknown key is not counted, so letter remains as the single case. Extra content inside a
    // case is ignored too, as the none example shows.
    EXPECT_EQ(SpaceBadge::fromJson(Json::parse(R"({"letter":{},"star":1})")), SpaceBadge::letter());
    EXPECT_EQ(SpaceBadge::fromJson(Json::parse(R"({"emoji":{"_0":""}})")), SpaceBadge::emoji(""));
    EXPECT_EQ(SpaceBadge::fromJson(Json::parse(R"({"none":{"ignored":1}})")), SpaceBadge::none());
    EXPECT_EQ(SpaceBadge::none().toJson().dump(), R"({"none":{}})");
    EXPECT_EQ(SpaceBadge::kindFromRawValue("emoji"), SpaceBadge::Kind::Emoji);
    EXPECT_FALSE(SpaceBadge::kindFromRawValue("Emoji"));
}

TEST(SpaceRecordTest, IsolationOptionsAbsentKeysDifferFromNewValue)
{
    // Absent keys take their own defaults. bringOverSettings is false when decoded from an empty
    // object but true in a newly constructed value, so an old record does not gain the option
    // merely by being read.
    const IsolationOptions fromEmpty = IsolationOptions::fromJson(Json::parse("{}"));
    EXPECT_TRUE(fromEmpty.showInTitleBar && fromEmpty.skipKeychainPrompts && fromEmpty.separateKeychain &&
                fromEmpty.separateCommandLineTools && fromEmpty.shareUserFolders);
    EXPECT_FALSE(fromEmpty.privateHomeFolder);
    EXPECT_TRUE(fromEmpty.extraArguments.empty());
    EXPECT_FALSE(fromEmpty.bringOverSettings);
    EXPECT_TRUE(IsolationOptions().bringOverSettings);
    EXPECT_NE(fromEmpty, IsolationOptions());
    EXPECT_FALSE(IsolationOptions::fromJson(Json::parse(R"({"bringOverSettings":null})")).bringOverSettings);
    EXPECT_THROW(IsolationOptions::fromJson(Json::parse(R"({"privateHomeFolder":"no"})")), DecodingError);
    EXPECT_THROW(IsolationOptions::fromJson(Json::parse(R"({"extraArguments":["a",1]})")), DecodingError);
    EXPECT_EQ(IsolationOptions().toJson().dump(),
              R"({"showInTitleBar":true,"skipKeychainPrompts":true,"separateKeychain":true,)"
              R"("separateCommandLineTools":true,"privateHomeFolder":false,"shareUserFolders":true,)"
              R"("extraArguments":[],"bringOverSettings":true})");
}

TEST(SpaceRecordTest, DerivedValues)
{
    const Space space = minimalSpace();
    // The short id is the first eight digits of the id in lower case, and copyBundleID ends with
    // it. Two ids that agree in those digits therefore share a bundle id, as the twin shows.
    EXPECT_EQ(space.shortID(), "3f2504e0");
    EXPECT_EQ(space.copyBundleID(), "com.quillfen.Ombrivel.space.3f2504e0");
    EXPECT_EQ(space.displayName(), "Slack \u00B7 Work");
    Space twin = space;
    twin.id = *Uuid::parse("3F2504E0-0000-0000-0000-000000000000");
    EXPECT_EQ(twin.copyBundleID(), space.copyBundleID()) << "ids sharing 8 digits share a copy";
    EXPECT_EQ(rawValue(AppEngine::Chromium), "chromium");
    EXPECT_EQ(appEngineFromRawValue("native"), AppEngine::Native);

    ASSERT_EQ(SpaceColor::presets().size(), 10u);
    EXPECT_EQ(SpaceColor::presets().front(), (SpaceColor{"3B8FD9", "Blue"}));
    EXPECT_EQ(SpaceColor::presets().back(), (SpaceColor{"6B7280", "Graphite"}));
}

TEST(SpaceRecordTest, IsoDates)
{
    EXPECT_EQ(parseIsoDate("2023-11-14T22:13:20Z"), at(1700000000));
    // The offset is subtracted: 23:13:20 at +01:00 is 22:13:20 in UTC.
    EXPECT_EQ(parseIsoDate("2023-11-14T23:13:20+01:00"), at(1700000000));
    EXPECT_EQ(parseIsoDate("2023-11-14T22:13:20.5Z"), at(1700000000) + std::chrono::milliseconds(500));
    EXPECT_EQ(formatIsoDate(kDistantFuture), "4001-01-01T00:00:00Z");
    // One second before the epoch must land on the previous day, so the division into days has to
    // round down and not towards zero.
    EXPECT_EQ(formatIsoDate(at(-1)), "1969-12-31T23:59:59Z");
    // In order: no time, a day that February lacks, no zone, text after the zone, hour 24, and a
    // decimal point without digits.
    for (const char* bad : {"2023-11-14", "2023-02-30T00:00:00Z", "2023-11-14T22:13:20",
                            "2023-11-14T22:13:20Zx", "2023-11-14T24:00:00Z", "2023-11-14T22:13:20.Z"})
        EXPECT_FALSE(parseIsoDate(bad)) << bad;
}

} // namespace
