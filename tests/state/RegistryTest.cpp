/*
 * Covers how the registry of Spaces, Sets and focus is turned into JSON and back, and how
 * RegistryPreload hands over a registry read ahead of time. The codec tests work on strings alone:
 * they encode a registry, rearrange or damage the text, and expect either an equal registry or a
 * failure of the whole read. A registry of a thousand Spaces repeats this for reading in parts,
 * which must give the same results and errors as reading at once. The preload tests use real files
 * in an isolated environment, where the file must be written before the preload is made.
 */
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
    // Fractions are cut off, not rounded: 750 milliseconds vanish here, and the 999999
    // microseconds below still give second 01, not 02.
    space.createdAt = dateAt(1740821400) + std::chrono::milliseconds(750);
    space.lastOpenedAt = dateAt(1740821401) + std::chrono::microseconds(999999);
    registry.spaces = {space};

    const std::string text = encodeRegistry(registry);
    const auto json = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    // The exact list shows that a registry without focus writes no key for it, while empty sets
    // are written.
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
    // Listed in the opposite order to the Spaces, so the round trip also has to keep the order of
    // the members.
    registry.sets[0].spaceIDs = {registry.spaces[1].id, registry.spaces[0].id};
    // The date lies on a whole second because encoding drops fractions; any other would not
    // compare equal afterwards.
    registry.focus =
        SetFocus{registry.sets[0].id, SetFocus::Source::Manual, dateAt(1740821400), {registry.spaces[0].id}};
    EXPECT_EQ(decodeRegistry(encodeRegistry(registry)), registry);
}

TEST(RegistryTest, VersionIsRequiredButNotCompared)
{
    const Space space = sampleSpace("Work");
    const std::string spaces = "[" + space.toJson().dump() + "]";
    // Versions below and above 1 are read alike and kept as found. The text has neither sets nor
    // focus, so both may be absent.
    for (const std::string version : {"0", "2", "1"}) {
        const Registry registry = decodeRegistry("{\"version\":" + version + ",\"spaces\":" + spaces + "}");
        EXPECT_EQ(registry.version, std::stoll(version));
        EXPECT_EQ(registry.spaces.size(), 1u);
        EXPECT_TRUE(registry.sets.empty());
        EXPECT_FALSE(registry.focus.has_value());
    }
    // An explicit null is accepted for sets and focus just as a missing key is.
    EXPECT_NO_THROW(decodeRegistry("{\"version\":1,\"spaces\":[],\"sets\":null,\"focus\":null}"));
}

TEST(RegistryTest, AnythingUnreadableFailsTheWholeFile)
{
    Json badSpace = sampleSpace("Work").toJson();
    badSpace.erase("folderName");
    // Version and spaces are both required, and a version written as a string is refused. In the
    // row with two Spaces the first is good, yet it is not returned by itself: one bad Space fails
    // the read.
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

// Enough Spaces that the registry is read in parts, with names that hold what the
// reading has to step over: quotes, escapes, brackets, commas and text beyond ASCII.
Registry largeRegistry()
{
    Registry registry;
    const std::vector<std::string> names{
        "Plain", "Say \"hi\"", "Back\\slash", "[list], {object}", "\u00e9t\u00e9 \U0001F680", "Tab\there"};
    // The number makes each name unique and serves as sortIndex, so a Space lost, doubled or moved
    // between parts breaks the comparison.
    for (int i = 0; i < 1000; ++i) {
        Space space = sampleSpace(names[std::size_t(i) % names.size()] + " " + std::to_string(i),
                                  i % 2 ? "Slack" : "Zed", i);
        // Brackets and braces inside strings would mislead a reader that counts them without
        // noticing where strings begin and end.
        if (i % 3 == 0)
            space.options.extraArguments = {"--profile=]", "}", std::to_string(i)};
        registry.spaces.push_back(std::move(space));
    }
    registry.sets = {sampleSet("Day")};
    registry.sets[0].spaceIDs = {registry.spaces[999].id, registry.spaces[0].id};
    registry.focus = SetFocus{registry.sets[0].id, SetFocus::Source::Manual, dateAt(1740821400), {}};
    return registry;
}

TEST(RegistryTest, ALargeRegistryReadsAsItWasWrittenInAnyLayout)
{
    const Registry registry = largeRegistry();
    const std::string written = encodeRegistry(registry);
    EXPECT_EQ(decodeRegistry(written), registry);
    const Json document = Json::parse(written);
    EXPECT_EQ(decodeRegistry(document.dump()), registry) << "on one line";

    // "spaces" first and last, with blanks of every kind around its list.
    Json spacesFirst = Json::object();
    spacesFirst["spaces"] = document["spaces"];
    spacesFirst["version"] = 1;
    spacesFirst["sets"] = document["sets"];
    spacesFirst["focus"] = document["focus"];
    EXPECT_EQ(decodeRegistry(spacesFirst.dump(1, '\t')), registry);
    Json withoutSpaces = document;
    withoutSpaces.erase("spaces");
    std::string spacesLast = withoutSpaces.dump();
    const std::string list = document["spaces"].dump();
    // The last brace closes the document, so the list is put in just before it. The list's own
    // opening bracket is cut off by substr(1), because the inserted text brings one followed by a
    // blank.
    spacesLast.replace(spacesLast.rfind('}'), 1, ", \r\n\"spaces\" :\n[ " + list.substr(1) + " \n}");
    EXPECT_EQ(decodeRegistry(spacesLast), registry);

    // A second list read later stands, however its key is spelt.
    Registry two = registry;
    // The Set still names Space 999, which is no longer in the list; decoding does not require a
    // Set's members to exist.
    two.spaces.resize(2);
    const std::string twoSpaces = Json::parse(encodeRegistry(two))["spaces"].dump();
    for (const std::string key : {"\"spaces\"", "\"sp\\u0061ces\""}) {
        std::string twice = written;
        twice.replace(twice.rfind('}'), 1, "," + key + ":" + twoSpaces + "}");
        EXPECT_EQ(decodeRegistry(twice), two) << key;
    }
}

TEST(RegistryTest, AFaultAnywhereInALargeRegistryFailsTheWholeFile)
{
    // Written again without blanks, so that the search strings and offsets below match exactly.
    // Each fault starts from its own copy of this text, which keeps the offsets valid.
    const std::string written = Json::parse(encodeRegistry(largeRegistry())).dump();
    // Each Space's object begins with its badge key, so this pattern finds where a Space starts.
    const auto lastSpace = written.rfind("{\"badge\"");
    const auto secondSpace = written.find("{\"badge\"", written.find("{\"badge\"") + 1);
    struct Fault {
        const char* what;
        std::string text;
    };
    std::string withoutFolder = written;
    // Searching from the last Space onwards leaves the other 999 intact; 12 is the length of the
    // key with its quotes.
    withoutFolder.replace(withoutFolder.find("\"folderName\"", lastSpace), 12, "\"folderNone\"");
    std::string missingComma = written;
    // In the compact text the character just before the second Space is the comma that separates
    // it from the first.
    missingComma.erase(secondSpace - 1, 1);
    std::string commaTooMany = written;
    commaTooMany.insert(commaTooMany.rfind("],\"version\""), ",");
    std::string emptyElement = written;
    emptyElement.insert(secondSpace, ",");
    std::string unclosedString = written;
    // Removes the closing quote of the last string that ends an object.
    unclosedString.erase(unclosedString.rfind("\"}"), 1);
    std::string spacesTwice = written;
    // version follows the list in this text, so the second spaces key is met after a good list has
    // already been read, and must still fail the read.
    spacesTwice.replace(spacesTwice.find("\"version\":1"), 11, "\"spaces\":3,\"version\":1");
    std::string escapedKey = written;
    escapedKey.replace(escapedKey.find("\"version\":1"), 11, "\"sp\\u0061ces\":3,\"version\":1");
    const std::vector<Fault> faults{
        {"a Space without its folder, the last one", withoutFolder},
        {"two Spaces without a comma between", missingComma},
        {"a comma after the last Space", commaTooMany},
        {"an empty element", emptyElement},
        {"a string left open", unclosedString},
        {"\"spaces\" again, not a list", spacesTwice},
        {"\"spaces\" again, spelt with an escape", escapedKey},
        {"text after the document", written + " {}"},
    };
    for (const auto& [what, text] : faults)
        EXPECT_ANY_THROW(decodeRegistry(text)) << what;

    // The fault is named as reading the whole file at once names it.
    try {
        // Caught by hand because the path inside the error is of interest. The index must count
        // from the start of the whole list, 999 for the last of 1000, even though the Space was
        // read as part of a smaller piece.
        decodeRegistry(withoutFolder);
        ADD_FAILURE() << "read without its folder";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.codingPath(), (CodingPath{"spaces", "Index 999", "folderName"}));
    }
}

class RegistryPreloadTest : public test::IsolatedTest {
protected:
    static void write(const Registry& registry)
    {
        // The folder has to exist before the file can be written. Writing atomically means a
        // preload reading at the same moment finds the old content or the new, not a mixture.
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
    // Asking for another file gives nothing and does not use up the result, since the next call
    // still receives it.
    EXPECT_FALSE(RegistryPreload::take(registryFile().parent_path() / "other.json"));
    const auto taken = RegistryPreload::take(registryFile());
    // Stops the test here if nothing was handed over, because the next line dereferences the
    // result.
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, stored);
    EXPECT_FALSE(RegistryPreload::take(registryFile())) << "handed over once";
}

TEST_F(RegistryPreloadTest, AFileMissingUnreadableOrReplacedMeanwhileIsLeftToTheCaller)
{
    EXPECT_FALSE(RegistryPreload::take(registryFile())) << "no preload made";
    {
        // The inner scope ends this preload before the next one is made, so each case is answered
        // by its own.
        RegistryPreload preload;
        EXPECT_FALSE(RegistryPreload::take(registryFile())) << "no file";
    }
    std::filesystem::create_directories(registryFile().parent_path());
    // Valid JSON, but the Space lacks its required fields, so it is decoding that fails. The
    // preload must report that as an empty result and leave the file where it is.
    platform::writeFileAtomically(registryFile(), "{\"version\":1,\"spaces\":[{}]}");
    {
        RegistryPreload preload;
        EXPECT_FALSE(RegistryPreload::take(registryFile())) << "unreadable";
        EXPECT_TRUE(std::filesystem::exists(registryFile())) << "kept for the caller to put aside";
    }
    // Whenever the new file lands, before or after the read, the old one never comes back.
    const Registry replaced = withSpaces({"Replaced"});
    // The preload is made between the two writes, and how far it has got when the second one lands
    // varies from round to round. Both an empty result and the new registry are right; repeating
    // gives a stale result more chances to appear.
    for (int round = 0; round < 20; ++round) {
        write(withSpaces({"Old"}));
        RegistryPreload preload;
        write(replaced);
        const auto taken = RegistryPreload::take(registryFile());
        EXPECT_TRUE(!taken || *taken == replaced) << "round " << round;
    }
}

} // namespace
