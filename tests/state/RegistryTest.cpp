#include "GTestSupport.h"
#include "SampleSpaces.h"

#include "model/lock/Json.h"
#include "platform/AtomicFile.h"
#include "state/Registry.h"
#include "state/RegistryPreload.h"

using namespace ovl;
using test::dateAt;
using test::sampleSet;
using test::sampleSpace;

namespace {

TEST(RegistryTest, WritesSortedKeysWholeSecondsAndNoFocusWhenNone)
{
    Registry registry;
    Space space = sampleSpace("Work");
    space.createdAt = dateAt(1740821400) + std::chrono::milliseconds(750);
    space.lastOpenedAt = dateAt(1740821401) + std::chrono::microseconds(999999);
    registry.spaces = {space};

    const std::string text = encodeRegistry(registry);
    const auto json = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"sets", "spaces", "version"}));
    EXPECT_EQ(json["version"], 1);
    EXPECT_TRUE(json["sets"].is_array() && json["sets"].empty()) << "sets are written even when empty";
    EXPECT_EQ(json["spaces"][0]["createdAt"], "2025-03-01T09:30:00Z");
    EXPECT_EQ(json["spaces"][0]["lastOpenedAt"], "2025-03-01T09:30:01Z");
    EXPECT_NE(text.find("\n  \""), std::string::npos) << "pretty-printed";

    const std::string spaceText = json["spaces"][0].dump();
    auto nested = json["spaces"][0];
    std::vector<std::string> spaceKeys;
    for (const auto& item : nested.items())
        spaceKeys.push_back(item.key());
    EXPECT_TRUE(std::is_sorted(spaceKeys.begin(), spaceKeys.end())) << spaceText;
}

TEST(RegistryTest, RoundTripsSpacesSetsAndFocus)
{
    Registry registry;
    registry.spaces = {sampleSpace("Work"), sampleSpace("Home", "Zed", 1)};
    registry.sets = {sampleSet("Day")};
    registry.sets[0].spaceIDs = {registry.spaces[1].id, registry.spaces[0].id};
    registry.focus =
        SetFocus{registry.sets[0].id, SetFocus::Source::Manual, dateAt(1740821400), {registry.spaces[0].id}};
    EXPECT_EQ(decodeRegistry(encodeRegistry(registry)), registry);
}

TEST(RegistryTest, VersionIsRequiredButNotCompared)
{
    const Space space = sampleSpace("Work");
    const std::string spaces = "[" + space.toJson().dump() + "]";
    for (const std::string version : {"0", "2", "1"}) {
        const Registry registry = decodeRegistry("{\"version\":" + version + ",\"spaces\":" + spaces + "}");
        EXPECT_EQ(registry.version, std::stoll(version));
        EXPECT_EQ(registry.spaces.size(), 1u);
        EXPECT_TRUE(registry.sets.empty());
        EXPECT_FALSE(registry.focus.has_value());
    }
    EXPECT_NO_THROW(decodeRegistry("{\"version\":1,\"spaces\":[],\"sets\":null,\"focus\":null}"));
}

TEST(RegistryTest, AnythingUnreadableFailsTheWholeFile)
{
    Json badSpace = sampleSpace("Work").toJson();
    badSpace.erase("folderName");
    const std::vector<std::string> bad{
        "",
        "not json",
        "[]",
        "{\"spaces\":[]}",
        "{\"version\":\"1\",\"spaces\":[]}",
        "{\"version\":1}",
        "{\"version\":1,\"spaces\":[" + sampleSpace("Fine").toJson().dump() + "," + badSpace.dump() + "]}",
        "{\"version\":1,\"spaces\":[],\"focus\":{\"setID\":\"nope\"}}",
    };
    for (const auto& text : bad)
        EXPECT_ANY_THROW(decodeRegistry(text)) << text;
}

class RegistryPreloadTest : public test::IsolatedTest {
protected:
    static void write(const Registry& registry)
    {
        std::filesystem::create_directories(registryFile().parent_path());
        platform::writeFileAtomically(registryFile(), encodeRegistry(registry));
    }
    static Registry withSpaces(std::initializer_list<const char*> names)
    {
        Registry registry;
        for (const char* name : names)
            registry.spaces.push_back(sampleSpace(name));
        return registry;
    }
};

TEST_F(RegistryPreloadTest, HandsOverTheFileReadWhileStartingOnceAndOnlyForThatFile)
{
    const Registry stored = withSpaces({"Work", "Home"});
    write(stored);
    RegistryPreload preload;
    EXPECT_FALSE(RegistryPreload::take(registryFile().parent_path() / "other.json"));
    const auto taken = RegistryPreload::take(registryFile());
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, stored);
    EXPECT_FALSE(RegistryPreload::take(registryFile())) << "handed over once";
}

TEST_F(RegistryPreloadTest, AFileMissingUnreadableOrReplacedMeanwhileIsLeftToTheCaller)
{
    EXPECT_FALSE(RegistryPreload::take(registryFile())) << "no preload made";
    {
        RegistryPreload preload;
        EXPECT_FALSE(RegistryPreload::take(registryFile())) << "no file";
    }
    std::filesystem::create_directories(registryFile().parent_path());
    platform::writeFileAtomically(registryFile(), "{\"version\":1,\"spaces\":[{}]}");
    {
        RegistryPreload preload;
        EXPECT_FALSE(RegistryPreload::take(registryFile())) << "unreadable";
        EXPECT_TRUE(std::filesystem::exists(registryFile())) << "kept for the caller to put aside";
    }
    // Whenever the new file lands, before or after the read, the old one never comes back.
    const Registry replaced = withSpaces({"Replaced"});
    for (int round = 0; round < 20; ++round) {
        write(withSpaces({"Old"}));
        RegistryPreload preload;
        write(replaced);
        const auto taken = RegistryPreload::take(registryFile());
        EXPECT_TRUE(!taken || *taken == replaced) << "round " << round;
    }
}

} // namespace
