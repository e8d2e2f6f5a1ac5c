/*
 * Checks the rules for locks and windows as plain functions, with no running copy, window or bus.
 * Settings go in as JSON, either written by hand or produced by SpaceLock, and come out as a
 * LockConfig, whose fields then feed the texts and the cover signature. Pattern drags and window
 * facts are likewise built in the tests, so each expected value can be traced from the literals
 * beside it.
 */
#include "LockRules.h"
#include "WindowRules.h"

#include "model/lock/Base64.h"
#include "model/lock/SpaceLock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ovl;
using namespace ovl::shim;

namespace {

// The parsed value needs a name because lockConfigFrom takes a pointer, where null means that
// there are no lock settings at all. Malformed JSON throws here and fails the calling test.
LockConfig configOf(const std::string& json)
{
    const auto parsed = nlohmann::json::parse(json);
    return lockConfigFrom(&parsed);
}

TEST(LockRulesTest, SettingsTakeTheirDefaultsWhenAbsentOrUnaccepted)
{
    const LockConfig none = lockConfigFrom(nullptr);
    EXPECT_FALSE(none.enabled);
    EXPECT_FALSE(none.method);
    EXPECT_TRUE(none.onSleep);
    EXPECT_TRUE(none.hideAlerts);
    EXPECT_EQ(none.afterMinutes, 5);
    EXPECT_EQ(none.pinLength, 0);

    // Loosely typed values still count: "YES" reads as true, 0 as false, "-1" as -1 and 6.0 as 6.
    // A number given for the question is dropped and leaves it empty.
    const LockConfig odd =
        configOf(R"({"enabled":"YES","method":"pin","hash":"","onSleep":0,"afterMinutes":"-1",
                                        "pinLength":6.0,"question":7})");
    EXPECT_TRUE(odd.enabled);
    EXPECT_FALSE(odd.method) << "a method without a hash is no secret";
    EXPECT_FALSE(odd.onSleep);
    EXPECT_EQ(odd.afterMinutes, -1);
    EXPECT_EQ(odd.pinLength, 6);
    EXPECT_EQ(odd.question, "");
    EXPECT_FALSE(configOf(R"({"method":"face","hash":"x"})").method);
}

TEST(LockRulesTest, SecretIsUsableOnlyWithinBounds)
{
    SpaceLock lock;
    lock.setSecret("1234", SpaceLock::Method::Pin, std::nullopt);
    // The starting point is the file SpaceLock itself writes, so this also checks that both sides
    // agree on its format.
    auto json = nlohmann::json::parse(SpaceLock::lockFileData(lock));
    ASSERT_TRUE(lockConfigFrom(&json).passcode);
    EXPECT_EQ(lockConfigFrom(&json).passcode->iterations, 210000u);

    // Each pair replaces one key of the valid file. 5e9 is above the 32-bit maximum of 4294967295,
    // and the hashes of 31 and 33 bytes sit on either side of 32. Unlike afterMinutes, iterations
    // is refused as a string.
    const std::vector<std::pair<std::string, nlohmann::json>> broken = {
        {"iterations", 9999},
        {"iterations", "210000"},
        {"iterations", 5e9},
        {"salt", base64Encode(std::vector<std::uint8_t>(7, 1))},
        {"hash", base64Encode(std::vector<std::uint8_t>(31, 1))},
        {"hash", base64Encode(std::vector<std::uint8_t>(33, 1))},
        {"hash", "not base64"},
    };
    for (const auto& [key, value] : broken) {
        // A fresh copy each time keeps one broken value from hiding the next. The method must
        // outlive the lost passcode, or damaging the file would open the Space.
        auto changed = json;
        changed[key] = value;
        EXPECT_FALSE(lockConfigFrom(&changed).passcode) << key << " " << value.dump();
        EXPECT_EQ(lockConfigFrom(&changed).method, "pin") << "the copy still locks";
    }
}

TEST(LockRulesTest, WrongSecretsWaitFromTheFifthOn)
{
    // Pairs of earlier wrong tries and seconds to wait. The wait starts at 30 after four and
    // doubles: 8 gives 30 * 16 = 480, while 9 would give 960 and is held at 900.
    const std::vector<std::pair<long long, double>> waits = {
        {0, 0}, {3, 0}, {4, 30}, {5, 60}, {6, 120}, {7, 240}, {8, 480}, {9, 900}, {10, 900}, {1000, 900}};
    for (const auto& [before, wait] : waits)
        EXPECT_EQ(retryDelayAfter(before), wait) << "after " << before << " wrong ones";
    // Waits are rounded up to whole seconds, so 29.2 shows as 30 and 0.4 as 1, never as 0. A wait
    // of zero leaves the time out.
    EXPECT_EQ(wrongSecretText("PIN", 29.2), "Wrong PIN. Try again in 30 seconds.");
    EXPECT_EQ(wrongSecretText("answer", 0), "Wrong answer. Try again.");
    EXPECT_EQ(tooManyTriesText(0.4), "Too many tries. Try again in 1 seconds.");
}

TEST(LockRulesTest, WordsAndHintsFollowTheMethod)
{
    struct Case {
        std::optional<std::string> method;
        bool ready;
        std::string name, placeholder, hint;
    };
    // The flag tells whether a fingerprint can be used now. Without a method the hint offers the
    // fingerprint even when it is false, and a pattern keeps the "Password" placeholder although
    // its secret is called "pattern".
    const std::vector<Case> cases = {
        {std::nullopt, false, "password", "Password",
         "Use your fingerprint or your login password to see this Space."},
        {"touchID", true, "backup PIN", "Backup PIN", "Use your fingerprint to see this Space."},
        {"touchID", false, "backup PIN", "Backup PIN", "Enter its backup PIN to see this Space."},
        {"pin", false, "PIN", "PIN", "Enter this Space\u2019s PIN to see it."},
        {"passcode", true, "password", "Password",
         "Enter this Space\u2019s password, or use your fingerprint."},
        {"pattern", false, "pattern", "Password", "Draw this Space\u2019s pattern to see it."},
        {"question", true, "answer", "Answer", "Answer its question, or use your fingerprint."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secretName(c.method), c.name);
        EXPECT_EQ(secretPlaceholder(c.method), c.placeholder);
        EXPECT_EQ(coverHint(c.method, c.ready, false), c.hint);
    }
    EXPECT_EQ(coverHint("pin", false, true),
              "Enter this Space\u2019s PIN to see it. Fingerprints on this computer changed, "
              "so they\u2019re off for it until you allow them in Ombrivel.");
    // The last field is the PIN length, 0 when absent; "system" stands in for a missing method.
    EXPECT_EQ(coverSignature(configOf(R"({"method":"pin","hash":"x","pinLength":4})")), "pin||0|4");
    EXPECT_EQ(coverSignature(configOf(R"({"touchID":true})")), "system||0|0");
}

TEST(LockRulesTest, LockMessagesNameThisSpace)
{
    // Ids match in either case, but the word "all" only in lower case, and an empty object names
    // no Space.
    const std::string id = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    EXPECT_TRUE(lockNowNamesSpace("all", id));
    EXPECT_TRUE(lockNowNamesSpace("3f2504e0-4f89-11d3-9a0c-0305e82c3301", id));
    EXPECT_FALSE(lockNowNamesSpace("", id));
    EXPECT_FALSE(lockNowNamesSpace("ALL", id));
    EXPECT_FALSE(lockNowNamesSpace("3F2504E0-4F89-11D3-9A0C-0305E82C3302", id));
    EXPECT_EQ(lockStateObject(id, true), id + "|locked");
    EXPECT_EQ(lockStateObject(id, false), id + "|unlocked");
}

// A drag over the pad, as points on a pad 216 pixels wide; the code it gives.
std::string drag(std::initializer_list<int> dots)
{
    // Dots are numbered row by row from 0 to 8 in cells of 72 pixels. Each point lies about 7
    // pixels off its centre, within the reach of 0.3 * 72 = 21.6.
    PatternPath path;
    for (int dot : dots) {
        const auto [x, y] = PatternPath::centerOf(dot, 216);
        path.track(x + 5, y - 5, 216);
    }
    return path.finish();
}

TEST(LockRulesTest, PatternTakesTheDotsADragPasses)
{
    EXPECT_EQ(drag({0, 2}), "0-1-2") << "corner to corner of a row takes the middle";
    EXPECT_EQ(drag({0, 8}), "0-4-8") << "across the diagonal takes the centre";
    EXPECT_EQ(drag({6, 0}), "6-3-0");
    EXPECT_EQ(drag({0, 5}), "0-5") << "not in line: nothing between";
    EXPECT_EQ(drag({4, 0, 8}), "4-0-8") << "the centre is not taken twice";
    EXPECT_EQ(drag({1, 1, 1}), "1");
    EXPECT_EQ(drag({}), "");
    PatternPath far;
    // 25 pixels from the centre of dot 0 is just past the 21.6 limit.
    EXPECT_FALSE(far.track(36 + 25, 36, 216)) << "a dot counts only within 0.3 of a cell";
}

TEST(WindowRulesTest, OrdinaryWindowsAreLabelledHelpersNeverCovered)
{
    struct Case {
        WindowFacts facts;
        bool label, cover;
    };
    const auto type = [](std::string_view name) { return windowTypeNamed(name); };
    // The two numbers ending each set of facts are the window's size. A label needs 160 in the
    // first, whatever the second; a cover has lower limits on both, so 159 by 300 is covered but
    // unlabelled, and 300 by 39 the reverse. An unknown type is passed over for the next one
    // listed.
    const std::vector<Case> cases = {
        {{false, {}, false, false, 400, 300}, true, true},
        {{false, {type("NORMAL")}, false, false, 160, 300}, true, true},
        {{false, {type("NORMAL")}, false, false, 159, 300}, false, true},
        {{false, {type("DIALOG")}, false, false, 400, 300}, true, true}, // a dialog of no other window
        {{false, {type("DIALOG")}, false, false, 159, 300}, false, true},
        {{false, {type("DIALOG")}, true, false, 400, 300}, false, true},
        {{false, {}, true, false, 400, 300}, false, true},              // transient: a dialog
        {{false, {type("NORMAL")}, true, true, 400, 300}, false, true}, // a sheet
        {{false, {type("UTILITY")}, false, false, 400, 300}, false, true},
        {{false, {type("_KDE_OVERRIDE"), type("NORMAL")}, false, false, 400, 300}, true, true},
        {{false, {type("POPUP_MENU")}, false, false, 400, 300}, false, false},
        {{false, {type("TOOLTIP")}, false, false, 400, 300}, false, false},
        {{true, {}, false, false, 400, 300}, false, false},
        {{false, {}, false, false, 59, 300}, false, false},
        {{false, {}, false, false, 300, 39}, true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(getsLabel(cases[i].facts), cases[i].label) << "case " << i;
        EXPECT_EQ(getsCover(cases[i].facts), cases[i].cover) << "case " << i;
    }
}

TEST(WindowRulesTest, TitleTagIsAddedOnce)
{
    // No value means the title stays as it is: already tagged, or one of the two parts is empty.
    // lockedTitle, by contrast, gives a title in each case here.
    EXPECT_EQ(taggedTitle("Inbox", "Work"), "Inbox \u00b7 Work");
    EXPECT_EQ(taggedTitle("Inbox \u00b7 Work", "Work"), std::nullopt);
    EXPECT_EQ(taggedTitle("Inbox", ""), std::nullopt);
    EXPECT_EQ(taggedTitle("", "Work"), std::nullopt);
    EXPECT_EQ(lockedTitle("Notes", "Work"), "Notes \u00b7 Work");
    EXPECT_EQ(lockedTitle("Work", "Work"), "Work") << "a copy that names no app shows the Space once";
    EXPECT_EQ(lockedTitle("Notes", ""), "Notes");
    // Latin-1 holds one byte per character up to U+00FF, so the middle dot fits as B7 while the
    // Japanese text has no form in it and gives no value.
    EXPECT_EQ(latin1From("Caf\u00e9 \u00b7 Work"), "Caf\xe9 \xb7 Work");
    EXPECT_EQ(latin1From("\u65e5\u672c"), std::nullopt);
    EXPECT_EQ(utf8FromLatin1("Caf\xe9"), "Caf\u00e9");
}

} // namespace
