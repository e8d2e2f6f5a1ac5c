#include "LockSettings.h"
#include "ProcessGate.h"
#include "ShimText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ovl::shim;

namespace {

TEST(ShimRulesTest, ShortIDAndSuffixComeFromTheSpaceID)
{
    EXPECT_EQ(shortIDFrom("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), "3f2504e0");
    EXPECT_EQ(shortIDFrom("abcdefgh"), "abcdefgh");
    EXPECT_EQ(shortIDFrom("1234567"), "1234567");
    EXPECT_EQ(shortIDFrom("1234-567-"), "1234567") << "too short once the dashes are gone";
    EXPECT_EQ(suffixFor("3f2504e0"), "#ovl-3f2504e0");
}

TEST(ShimRulesTest, SwitchesAreOnOnlyForExactlyOne)
{
    EXPECT_TRUE(isSwitchOn("1"));
    for (const char* off : {"true", "01", "1 ", "", "0", "yes"})
        EXPECT_FALSE(isSwitchOn(off)) << off;
    EXPECT_FALSE(isSwitchOn(nullptr));
}

TEST(ShimRulesTest, ColoursReadHexadecimalWithTheDefaultForAnythingElse)
{
    const ShimColor blue = colorFromNumber(0x3B8FD9);
    EXPECT_EQ(colorFrom("#3b8fd9"), blue);
    EXPECT_EQ(colorFrom("3B8FD9"), blue);
    EXPECT_EQ(colorFrom("  0x3b8fd9"), blue);
    EXPECT_EQ(colorFrom("3b8fd9zz"), blue) << "reading stops at the first non-digit";
    const ShimColor fallback = colorFromNumber(kDefaultColor);
    for (const char* value : {"", "zz", "#", "-"})
        EXPECT_EQ(colorFrom(value), fallback) << value;
    EXPECT_EQ(colorFrom(nullptr), fallback);
    EXPECT_DOUBLE_EQ(fallback.red, 0xE5 / 255.0);
    EXPECT_DOUBLE_EQ(fallback.green, 0x48 / 255.0);
    EXPECT_DOUBLE_EQ(fallback.blue, 0x4D / 255.0);
    EXPECT_DOUBLE_EQ(fallback.alpha, 1.0);
}

TEST(ShimRulesTest, EnvironmentTextMustBeUtf8)
{
    EXPECT_TRUE(isValidUtf8("Work \u00b7 Caf\u00e9 \U0001F600"));
    EXPECT_TRUE(isValidUtf8(""));
    for (const char* bad : {"\xff", "caf\xe9", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
}

TEST(ShimRulesTest, ServicesGetTheSuffixOnceAndLoseItWhenCleaned)
{
    const std::string suffix = "#ovl-3f2504e0";
    EXPECT_EQ(addSuffix("Claude Safe Storage", suffix), "Claude Safe Storage#ovl-3f2504e0");
    EXPECT_EQ(addSuffix("Claude Safe Storage#ovl-3f2504e0", suffix), "Claude Safe Storage#ovl-3f2504e0");
    EXPECT_EQ(addSuffix("", suffix), suffix);
    EXPECT_EQ(withoutSuffix("MyApp#ovl-3f2504e0", suffix), "MyApp");
    EXPECT_EQ(withoutSuffix("MyApp#ovl-aaaaaaaa", suffix), "MyApp#ovl-aaaaaaaa");
    EXPECT_EQ(withoutSuffix(suffix, suffix), "");
}

TEST(ShimRulesTest, OnlyTheLibrarysOwnPreloadEntryIsRemoved)
{
    const char* lib = "libOVLShim.dylib";
    EXPECT_EQ(preloadWithout("libOVLShim.dylib", lib), std::nullopt);
    EXPECT_EQ(preloadWithout("/copy/Frameworks/libOVLShim.dylib", lib), std::nullopt);
    EXPECT_EQ(preloadWithout("libfoo.so:libOVLShim.dylib", lib), "libfoo.so");
    EXPECT_EQ(preloadWithout("libOVLShim.dylib libfoo.so /x/libbar.so", lib), "libfoo.so:/x/libbar.so");
    EXPECT_EQ(preloadWithout("libOVLShim.dylib.bak", lib), "libOVLShim.dylib.bak");
    EXPECT_EQ(preloadWithout("", lib), std::nullopt);
}

TEST(ShimRulesTest, TheAppIsTheProgramTheLauncherNames)
{
    const std::string self = ownProgramFile();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(isAppProcess(self.c_str(), self));
    EXPECT_TRUE(isAppProcess(std::filesystem::path(self).filename().c_str(), self)) << "a bare name";
    EXPECT_FALSE(isAppProcess("/nonexistent/program", self));
    EXPECT_FALSE(isAppProcess("other-program", self));
    // Without a name, only shells and env are never the app.
    EXPECT_TRUE(isAppProcess(nullptr, "/opt/Chat/chat"));
    EXPECT_TRUE(isAppProcess("", "/opt/Chat/chat"));
    for (const char* passThrough :
         {"/usr/bin/dash", "/bin/sh", "/usr/bin/bash", "/usr/bin/zsh", "/usr/bin/env"})
        EXPECT_FALSE(isAppProcess(nullptr, passThrough)) << passThrough;
    EXPECT_FALSE(isAppProcess(self.c_str(), "")) << "a process whose program is unknown stays untouched";
}

TEST(ShimRulesTest, MuteFileHoldsASignedNumber)
{
    struct Case {
        const char* text;
        std::int64_t end;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {" 1700000000\n", 1700000000},
        {"64092211200", 64092211200},
        {"-5", -5},
        {"+12abc", 12},
        {"abc", 0},
        {"99999999999999999999999", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(muteEndFrom(c.text), c.end) << c.text;
}

TEST(ShimRulesTest, ApplicationIDsGetTheShortIDOnce)
{
    EXPECT_EQ(spaceApplicationID("org.example.Chat", "3f2504e0"), "org.example.Chat.ovl-3f2504e0");
    EXPECT_EQ(spaceApplicationID("org.example.Chat.ovl-3f2504e0", "3f2504e0"),
              "org.example.Chat.ovl-3f2504e0");
    EXPECT_EQ(spaceApplicationID("", "3f2504e0"), "");
}

TEST(ShimRulesTest, LockSettingsHaveTheBooleanReadingOfTheirValue)
{
    struct Case {
        const char* json;
        std::optional<bool> enabled;
    } cases[] = {
        {R"({"enabled":true})", true},
        {R"({"enabled":false})", false},
        {R"({"enabled":1})", true},
        {R"({"enabled":0})", false},
        {R"({"enabled":"YES"})", true},
        {R"({"enabled":" 007"})", true},
        {R"({"enabled":"no"})", false},
        {R"({"enabled":null})", {}},
        {R"({"enabled":[true]})", {}},
        {R"({"other":true})", {}},
        {R"([true])", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lockSettingFromText(c.json, "enabled"), c.enabled) << c.json;
}

} // namespace
