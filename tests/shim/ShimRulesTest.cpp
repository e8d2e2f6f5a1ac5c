/*
 * Calls the shim's rule functions directly with fixed inputs and compares what they return: ids,
 * switches, colours, process roles, names on the bus and on sockets, icon images and lock
 * settings. The short id that the first test derives from a full Space id is the mark the later
 * name tests add, recognise or strip. Larger tests walk a table and print the failing case. The
 * tests share no state and can run in any order. Two of them also hold functions against each
 * other: a bus name is marked and read back, and the quick look at a lock file is compared with
 * the full reading.
 */
#include "LockGlance.h"
#include "LockSettings.h"
#include "model/lock/SpaceLock.h"
#include "ProcessGate.h"
#include "ShimText.h"
#include "WindowIconData.h"
#include "WindowRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ovl::shim;

namespace {

TEST(ShimRulesTest, ShortIDAndSuffixComeFromTheSpaceID)
{
    // Dashes are dropped, letters lowered and the first eight characters kept, so the id's first
    // group is what remains.
    EXPECT_EQ(shortIDFrom("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), "3f2504e0");
    EXPECT_EQ(shortIDFrom("abcdefgh"), "abcdefgh");
    EXPECT_EQ(shortIDFrom("1234567"), "1234567");
    // Nine characters go in but only seven are left without the dashes; they come back as they
    // are, not padded.
    EXPECT_EQ(shortIDFrom("1234-567-"), "1234567") << "too short once the dashes are gone";
    EXPECT_EQ(suffixFor("3f2504e0"), "#ovl-3f2504e0");
}

TEST(ShimRulesTest, SwitchesAreOnOnlyForExactlyOne)
{
    EXPECT_TRUE(isSwitchOn("1"));
    // "01" and "1 " show that the text is compared whole and not read as a number.
    for (const char* off : {"true", "01", "1 ", "", "0", "yes"})
        EXPECT_FALSE(isSwitchOn(off)) << off;
    // getenv returns null for an unset variable, which has to count as off.
    EXPECT_FALSE(isSwitchOn(nullptr));
}

TEST(ShimRulesTest, ColoursReadHexadecimalWithTheDefaultForAnythingElse)
{
    const ShimColor blue = colorFromNumber(0x3B8FD9);
    EXPECT_EQ(colorFrom("#3b8fd9"), blue);
    EXPECT_EQ(colorFrom("3B8FD9"), blue);
    // Leading blanks and an 0x prefix are passed over before the digits are read.
    EXPECT_EQ(colorFrom("  0x3b8fd9"), blue);
    EXPECT_EQ(colorFrom("3b8fd9zz"), blue) << "reading stops at the first non-digit";
    const ShimColor fallback = colorFromNumber(kDefaultColor);
    // None of these has a hexadecimal digit to read, which gives the default and not black.
    for (const char* value : {"", "zz", "#", "-"})
        EXPECT_EQ(colorFrom(value), fallback) << value;
    EXPECT_EQ(colorFrom(nullptr), fallback);
    // Each channel is one byte of the number divided by 255, the highest byte being red: 0xE5 is
    // 229, so about 0.898. The number holds no alpha, which is therefore full.
    EXPECT_DOUBLE_EQ(fallback.red, 0xE5 / 255.0);
    EXPECT_DOUBLE_EQ(fallback.green, 0x48 / 255.0);
    EXPECT_DOUBLE_EQ(fallback.blue, 0x4D / 255.0);
    EXPECT_DOUBLE_EQ(fallback.alpha, 1.0);
}

TEST(ShimRulesTest, EnvironmentTextMustBeUtf8)
{
    EXPECT_TRUE(isValidUtf8("Work \u00b7 Caf\u00e9 \U0001F600"));
    EXPECT_TRUE(isValidUtf8(""));
    // In order: a byte UTF-8 never uses, a Latin-1 letter, a two-byte and a three-byte sequence
    // cut short, a slash encoded in more bytes than it needs, and a surrogate half.
    for (const char* bad : {"\xff", "caf\xe9", "\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
}

TEST(ShimRulesTest, ServicesGetTheSuffixOnceAndLoseItWhenCleaned)
{
    const std::string suffix = "#ovl-3f2504e0";
    EXPECT_EQ(addSuffix("Claude Safe Storage", suffix), "Claude Safe Storage#ovl-3f2504e0");
    // Adding must be repeatable: a service name that passes through twice would otherwise no
    // longer match the stored one.
    EXPECT_EQ(addSuffix("Claude Safe Storage#ovl-3f2504e0", suffix), "Claude Safe Storage#ovl-3f2504e0");
    EXPECT_EQ(addSuffix("", suffix), suffix);
    EXPECT_EQ(withoutSuffix("MyApp#ovl-3f2504e0", suffix), "MyApp");
    // Only the Space's own suffix is stripped; another Space's stays visible as part of the name.
    EXPECT_EQ(withoutSuffix("MyApp#ovl-aaaaaaaa", suffix), "MyApp#ovl-aaaaaaaa");
    EXPECT_EQ(withoutSuffix(suffix, suffix), "");
}

// Which process of a copy is the app: the program the launcher names, or the first
// program of the launcher's own process past its wrappers; never a program the app
// started.
TEST(ShimRulesTest, TheAppIsTheProgramTheWrappersLeadTo)
{
    ProcessTexts texts;
    // This string and selfName must outlive the table below, whose named fields point into them.
    const std::string self(ownProcessFacts(texts).ownProgram);
    ASSERT_FALSE(self.empty());
    const std::string selfName = std::filesystem::path(self).filename().string();
    constexpr pid_t launcher = 4100;
    // The cases turn on three process ids. While appPid is unset, the named program is the app
    // even in a process other than the launcher's (77), and an unnamed program is the app only in
    // the launcher's own process (4100), past shells, env and interpreters. Once appPid is set,
    // that process stays the app when it execs again, but the same program under another id (4103)
    // is a helper.
    struct Case {
        const char* what;
        std::string program;
        std::string started; // empty: the program itself
        const char* named;
        pid_t pid;
        std::optional<pid_t> launcherPid;
        std::optional<pid_t> appPid;
        ProcessRole role;
    } cases[] = {
        {"the named program", self, "", self.c_str(), 77, launcher, std::nullopt, ProcessRole::App},
        {"the named program by bare name", self, "", selfName.c_str(), 77, launcher, std::nullopt,
         ProcessRole::App},
        {"a wrapper script's real program, named as the wrapper", "/opt/chat/chat-bin", "", "/usr/bin/chat",
         launcher, launcher, std::nullopt, ProcessRole::App},
        {"the app exec'ing itself again", "/opt/chat/chat-bin", "", "/usr/bin/chat", launcher, launcher,
         launcher, ProcessRole::App},
        {"the wrapper's shell", "/usr/bin/dash", "/usr/bin/chat", "/usr/bin/chat", launcher, launcher,
         std::nullopt, ProcessRole::Helper},
        {"bash", "/usr/bin/bash", "", "/usr/bin/chat", launcher, launcher, std::nullopt, ProcessRole::Helper},
        {"env in the chain", "/usr/bin/env", "", "/usr/bin/chat", launcher, launcher, std::nullopt,
         ProcessRole::Helper},
        {"an interpreter running a wrapper", "/usr/bin/python3.11", "/usr/bin/chat", "/usr/bin/chat",
         launcher, launcher, std::nullopt, ProcessRole::Helper},
        {"a program the wrapper runs first", "/usr/bin/dirname", "", "/usr/bin/chat", 4101, launcher,
         std::nullopt, ProcessRole::Helper},
        {"a program the app started", "/usr/bin/notify-send", "", "/usr/bin/chat", 4102, launcher, launcher,
         ProcessRole::Helper},
        {"the app's program started again by the app", self, "", self.c_str(), 4103, launcher, launcher,
         ProcessRole::Helper},
        {"a named program the launcher did not start", "/opt/chat/chat-bin", "", "/usr/bin/chat", 77,
         std::nullopt, std::nullopt, ProcessRole::Helper},
        {"no name and no launcher: the first program past the shells", "/opt/chat/chat-bin", "", nullptr, 77,
         std::nullopt, std::nullopt, ProcessRole::App},
        {"no name, a shell", "/bin/sh", "", "", 77, std::nullopt, std::nullopt, ProcessRole::Helper},
        {"a process whose program is unknown", "", "", self.c_str(), launcher, launcher, std::nullopt,
         ProcessRole::Helper},
    };
    for (const auto& c : cases) {
        ProcessFacts facts;
        facts.ownProgram = c.program;
        // The two differ when a script runs: the program is the shell or interpreter, the started
        // file is the script.
        facts.startedFile = c.started.empty() ? c.program : c.started;
        facts.executableNamed = c.named;
        facts.pid = c.pid;
        facts.launcherPid = c.launcherPid;
        facts.appPid = c.appPid;
        EXPECT_EQ(roleOf(facts), c.role) << c.what;
    }
}

TEST(ShimRulesTest, ANotificationCarriesTheSpaceInItsAppName)
{
    EXPECT_EQ(notificationAppName("Mousepad", "Mousepad Editor", "Work"), "Mousepad \u00b7 Work");
    EXPECT_EQ(notificationAppName("", "Mousepad", "Work"), "Mousepad \u00b7 Work") << "the app's own name";
    // With no app name at all there is nothing to join, so the separator is left out too.
    EXPECT_EQ(notificationAppName("", "", "Work"), "Work");
    EXPECT_EQ(notificationAppName("Mousepad \u00b7 Work", "", "Work"), "Mousepad \u00b7 Work")
        << "tagged once";
    EXPECT_EQ(notificationAppName("Mousepad", "", ""), "Mousepad");
    EXPECT_EQ(copyEntryID("3f2504e0"), "com.quillfen.Ombrivel.space.3f2504e0");
}

// The copy's icon file holds PNG images among other entries; only whole ones count.
TEST(ShimRulesTest, TheWindowIconComesFromTheIcnsImages)
{
    // Builds one icns entry: a four-byte type, a big-endian length and the data. The length counts
    // its own eight-byte header, so the 11 bytes of png + "one" give 19, written as 00 00 00 13.
    auto entry = [](const std::string& type, const std::string& data) {
        const std::uint32_t length = std::uint32_t(data.size() + 8);
        std::string bytes = type;
        for (int shift : {24, 16, 8, 0})
            bytes.push_back(char((length >> shift) & 0xff));
        return bytes + data;
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    const std::string body = entry("ic07", png + "one") + entry("TOC ", "xxxx") + entry("ic08", png + "two");
    // The file's own length field is left at zero and both images are still expected, so the
    // reader must not depend on it.
    std::string icns = "icns" + std::string(4, '\0') + body;
    EXPECT_EQ(pngImagesInIcns(icns), (std::vector<std::string>{png + "one", png + "two"}));
    // The last entry declares 19 bytes but only 17 remain, so it is dropped while the whole one
    // before it is kept.
    EXPECT_EQ(pngImagesInIcns(icns.substr(0, icns.size() - 2)), (std::vector<std::string>{png + "one"}))
        << "a cut entry ends the reading";
    EXPECT_TRUE(pngImagesInIcns("\x89PNG not an icns").empty());
}

TEST(ShimRulesTest, MuteFileHoldsASignedNumber)
{
    // Blanks and a sign may lead, and reading stops at the first non-digit. Text without digits
    // gives 0, and a number too large is held at the largest 64-bit value instead of wrapping
    // round. 64092211200 needs more than 32 bits.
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
    // An empty id stays empty; a bare suffix would turn an app without an id into one with an id.
    EXPECT_EQ(spaceApplicationID("", "3f2504e0"), "");
}

TEST(ShimRulesTest, ClaimedBusNamesCarryTheSpacesMarkInFront)
{
    const std::string id = "3f2504e0";
    // Unique names such as :1.42 are given out by the bus and cannot be claimed. Names already
    // marked, by this Space or another, are not marked twice. The last name has 252 characters;
    // the 13 of the mark would make 265, over the 255 that D-Bus allows.
    struct Case {
        std::string name;
        std::string spaced; // empty: kept as it is
    } cases[] = {
        {"org.featherpad.FeatherPad", "ovl_3f2504e0.org.featherpad.FeatherPad"},
        {"org.kde.kate-1234", "ovl_3f2504e0.org.kde.kate-1234"},
        {"ovl_3f2504e0.org.kde.kate", ""},
        {"ovl_0a1b2c3d.org.kde.kate", ""},
        {":1.42", ""},
        {"", ""},
        {"org.freedesktop.DBus", ""},
        {"org.freedesktop.Notifications", ""},
        {"org.mpris.MediaPlayer2.vlc", ""},
        {"org.kde.StatusNotifierItem-1234-1", ""},
        {"org.example." + std::string(240, 'a'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spaceBusName(c.name, id), c.spaced) << c.name;
}

TEST(ShimRulesTest, BusNamesAreReadAsTheirSpacesOrNone)
{
    const std::string id = "3f2504e0";
    // A mark counts only when a dot follows the eight-character id, so neither the bare mark nor
    // one with a further letter is taken for a Space's. Where there is no mark, appName is the
    // whole name unchanged.
    struct Case {
        std::string name;
        BusNameSpace space;
        std::string appName;
    } cases[] = {
        {"ovl_3f2504e0.org.kde.kate-1234", BusNameSpace::This, "org.kde.kate-1234"},
        {"ovl_0a1b2c3d.org.kde.kate-1234", BusNameSpace::Other, "org.kde.kate-1234"},
        {"org.kde.kate-1234", BusNameSpace::None, "org.kde.kate-1234"},
        {"ovl_3f2504e0", BusNameSpace::None, "ovl_3f2504e0"},
        {"ovl_3f2504e0x.org", BusNameSpace::None, "ovl_3f2504e0x.org"},
        {":1.7", BusNameSpace::None, ":1.7"},
    };
    for (const Case& c : cases) {
        const BusNameReading reading = readBusName(c.name, id);
        EXPECT_EQ(reading.space, c.space) << c.name;
        EXPECT_EQ(reading.appName, c.appName) << c.name;
    }
    // Reading has to undo marking exactly, or an app would see a name it never asked for.
    EXPECT_EQ(readBusName(spaceBusName("org.example.App", id), id).appName, "org.example.App");
}

TEST(ShimRulesTest, LocalSocketAddressesGetTheShortIDOnceAndFitTheAddress)
{
    const std::string id = "3f2504e0";
    EXPECT_EQ(spaceSocketAddress("/tmp/featherpad-user", id), "/tmp/featherpad-user.ovl-3f2504e0");
    EXPECT_EQ(spaceSocketAddress("/tmp/featherpad-user.ovl-3f2504e0", id),
              "/tmp/featherpad-user.ovl-3f2504e0");
    // An abstract socket's name begins with a zero byte, so both lengths are given explicitly: 9
    // bytes plus the 13 of the suffix make 22.
    EXPECT_EQ(spaceSocketAddress(std::string("\0app-lock", 9), id),
              std::string("\0app-lock.ovl-3f2504e0", 22));
    // 95 characters and the 13 of the suffix make 108, which fills sun_path on Linux and leaves no
    // room for the closing zero.
    EXPECT_EQ(spaceSocketAddress("/tmp/" + std::string(90, 'a'), id), "") << "longer than a socket address";
    EXPECT_EQ(spaceSocketAddress("", id), "");
}

TEST(ShimRulesTest, LockSettingsHaveTheBooleanReadingOfTheirValue)
{
    // No value is kept apart from false: null, arrays, a missing key and text that is not a JSON
    // object say nothing about the setting. Numbers and strings do convert; in " 007" the blank
    // and zeros are passed over and the 7 makes it true.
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

// The preloaded part loads the body at start unless the lock file certainly leaves the
// copy open: Ombrivel's own file for an open copy, and nothing a locked copy could hold.
TEST(ShimRulesTest, AGlanceAtTheLockFileNeverTakesALockedCopyForAnOpenOne)
{
    ovl::SpaceLock open;
    open.enabled = false;
    // Copied from the open lock so that the two files differ only in the setting under test.
    ovl::SpaceLock locked = open;
    locked.enabled = true;
    // A wrong false only loads the body without need, while a wrong true would leave a locked copy
    // open. So even a harmless blank after the colon is refused, as are a longer word that begins
    // with false, a repeated key, and the pattern quoted inside another value.
    struct Case {
        std::string json;
        bool leavesOpen;
    } cases[] = {
        {ovl::SpaceLock::lockFileData(open), true},
        {R"({"enabled":false})", true},
        {ovl::SpaceLock::lockFileData(locked), false},
        {R"({"enabled": false})", false},
        {R"({"enabled":"no"})", false},
        {R"({"enabled":falsely})", false},
        {R"({"enabled":false,"enabled":true})", false},
        {R"({"question":"\"enabled\":false","enabled":true})", false},
        {R"({"question":"\"enabled\":false"})", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lockFileLeavesOpen(c.json), c.leavesOpen) << c.json;
        // Checked in this direction only, since the glance may refuse files that the full reading
        // finds open, such as the one with "no".
        if (lockFileLeavesOpen(c.json)) {
            EXPECT_NE(lockSettingFromText(c.json, "enabled"), true) << c.json;
        }
    }
}

} // namespace
