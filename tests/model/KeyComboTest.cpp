/*
 * Checks how a key press becomes a stored shortcut, how that shortcut is shown and saved, and how
 * its key code maps to a Linux key. A press carries event modifiers, which KeyCombo turns into its
 * own bit mask; text, X11 mask and JSON are then all derived from the combo. Key codes stay in the
 * Mac numbering throughout, and only the key table translates them to evdev and X11 codes. The
 * tests need no display, since they work on values alone.
 */
#include "model/KeyCombo.h"
#include "model/KeyCodeTable.h"
#include "model/lock/Json.h"

#include <gtest/gtest.h>

#include <set>
#include <X11/keysym.h>
#include <X11/X.h>

using namespace ovl;

namespace {

// Leaving out chars stands for a press that reports no text; the label then has to come from the
// key code.
std::optional<KeyCombo> press(std::uint32_t keyCode, std::uint32_t modifiers,
                              std::optional<std::string> chars = {})
{
    return KeyCombo::fromEvent({keyCode, modifiers, std::move(chars)});
}

TEST(KeyComboTest, CombosFromKeyPresses)
{
    using M = KeyEvent::Modifier;
    const auto switcher = press(29, M::Option | M::Command, "0");
    ASSERT_TRUE(switcher);
    // 0x900 is the Option bit 0x800 and the Command bit 0x100. Command is shown and grabbed as
    // Ctrl, Option as Alt. The extra parentheses keep the macro from splitting its arguments at
    // the commas inside the braces.
    EXPECT_EQ(*switcher, (KeyCombo{29, 0x900, "0"}));
    // Shown as the keys that work here, the ones the hot-key grab asks for.
    EXPECT_EQ(switcher->keycaps(), (std::vector<std::string>{"Ctrl", "Alt", "0"}));
    EXPECT_EQ(switcher->text(), "Ctrl+Alt+0");
    EXPECT_EQ(switcher->spokenName(), "Ctrl Alt 0");
    EXPECT_EQ(x11ModifierMask(switcher->carbonModifiers), ControlMask | Mod1Mask);

    // A function key may stand alone, while a letter needs more than Shift. Caps Lock and Function
    // neither count as modifiers nor get stored, so only Shift's 0x200 remains in the second case.
    EXPECT_EQ(press(96, 0), (KeyCombo{96, 0, "F5"}));
    EXPECT_EQ(press(96, M::Shift | M::CapsLock | M::Function), (KeyCombo{96, 0x200, "F5"}));
    EXPECT_FALSE(press(0, M::Shift, "A"));
    EXPECT_FALSE(press(0, 0, "a"));
    EXPECT_FALSE(press(0, M::CapsLock | M::Function, "a"));

    const auto all = press(40, M::Control | M::Option | M::Shift | M::Command, "k");
    ASSERT_TRUE(all);
    // Control 0x1000, Option 0x800, Shift 0x200 and Command 0x100 add up to 0x1B00. The caps come
    // in a fixed order with Super last, and Super stands for the Control bit, since Command
    // already takes Ctrl.
    EXPECT_EQ(all->carbonModifiers, 0x1B00u);
    EXPECT_EQ(all->keycaps(), (std::vector<std::string>{"Ctrl", "Alt", "Shift", "Super", "K"}));
    EXPECT_EQ(all->text(), "Ctrl+Alt+Shift+Super+K");
    EXPECT_EQ(x11ModifierMask(all->carbonModifiers), ControlMask | Mod1Mask | ShiftMask | Mod4Mask);
}

TEST(KeyComboTest, KeyLabels)
{
    // Known keys are named by code whatever text came along: 122 with "x" is still "F1". Other
    // text is trimmed and put in upper case, which can lengthen it, as "ß" becomes "SS". With
    // nothing left, as for " \n", the label is "Key" and the code.
    const std::tuple<std::uint32_t, std::optional<std::string>, const char*> cases[] = {
        {49, " ", "Space"},      {36, "\r", "\u21A9"}, {48, "\t", "\u21E5"}, {50, "`", "`"},
        {51, {}, "\u232B"},      {53, {}, "\u238B"},   {117, {}, "\u2326"},  {123, {}, "\u2190"},
        {126, {}, "\u2191"},     {122, "x", "F1"},     {90, {}, "F20"},      {64, {}, "F17"},
        {3, "\u00E9", "\u00C9"}, {18, "!", "!"},       {71, {}, "Key 71"},   {65, " \n", "Key 65"},
        {12, " q ", "Q"},        {1, "\u00DF", "SS"},
    };
    for (const auto& [code, chars, label] : cases)
        EXPECT_EQ(KeyCombo::labelFor(code, chars), label) << code;
    EXPECT_EQ((KeyCombo{96, 0, "F5"}).text(), "F5");
    EXPECT_EQ((KeyCombo{0, 0x1000 | 0x100 | 0x1, "A"}).text(), "Ctrl+Super+A") << "other bits ignored";
}

// Labels stored as symbols are shown by the names a Linux keyboard prints; the
// stored label stays as recorded.
TEST(KeyComboTest, SymbolLabelsShowAsKeyNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\u21A9", "Alt+Enter"}, {"\u21E5", "Alt+Tab"},    {"\u232B", "Alt+Backspace"},
        {"\u238B", "Alt+Esc"},   {"\u2326", "Alt+Delete"}, {"\u2190", "Alt+\u2190"},
        {"Space", "Alt+Space"},  {"K", "Alt+K"},
    };
    for (const auto& [label, text] : cases) {
        // The key code is 36 for all labels on purpose: the text shown follows the stored label,
        // not the code.
        const KeyCombo combo{36, KeyCombo::kOptionKey, label};
        EXPECT_EQ(combo.text(), text) << label;
        EXPECT_EQ(combo.keycaps().back(), KeyCombo::keyName(label)) << label;
        EXPECT_EQ(combo.toJson()["keyLabel"], label) << label;
    }
    EXPECT_EQ((KeyCombo{36, KeyCombo::kCmdKey | KeyCombo::kShiftKey, "\u21A9"}).spokenName(),
              "Ctrl Shift Enter");
    EXPECT_EQ(KeyCombo::joined(KeyCombo::modifierCaps(KeyCombo::kCmdKey | KeyCombo::kOptionKey)), "Ctrl+Alt");
}

TEST(KeyComboTest, JsonKeepsTheStoredLabel)
{
    const KeyCombo combo{29, 0x900, "\u00E9"};
    // The mask is written in decimal, so 0x900 appears as 2304, and "é" goes out as it is, without
    // an escape.
    EXPECT_EQ(combo.toJson().dump(), "{\"keyCode\":29,\"carbonModifiers\":2304,\"keyLabel\":\"\u00E9\"}");
    EXPECT_EQ(KeyCombo::fromJson(combo.toJson()), combo);
    // Equal combos must hash alike, or hashed containers would not find them again.
    EXPECT_EQ(std::hash<KeyCombo>{}(KeyCombo::fromJson(combo.toJson())), std::hash<KeyCombo>{}(combo));
    // In turn: no label, a code of 2^32, a negative code, a number given as text, and a null
    // label. The largest 32-bit code, 4294967295, is still accepted below, and so is an empty
    // label.
    for (const char* bad : {R"({"keyCode":29,"carbonModifiers":2304})",
                            R"({"keyCode":4294967296,"carbonModifiers":0,"keyLabel":""})",
                            R"({"keyCode":-1,"carbonModifiers":0,"keyLabel":""})",
                            R"({"keyCode":"29","carbonModifiers":0,"keyLabel":""})",
                            R"({"keyCode":29,"carbonModifiers":0,"keyLabel":null})"})
        EXPECT_THROW(KeyCombo::fromJson(Json::parse(bad)), DecodingError) << bad;
    EXPECT_EQ(KeyCombo::fromJson(Json::parse(R"({"keyCode":4294967295,"carbonModifiers":0,"keyLabel":""})"))
                  .keyCode,
              4294967295u);
}

TEST(KeyComboTest, LinuxKeyTableIsOneToOneAndCoversRecordableKeys)
{
    std::set<std::uint32_t> macCodes, linuxCodes;
    for (const LinuxKey& key : linuxKeyTable()) {
        // insert() reports false for a code already seen, so a duplicate on either side fails.
        // Without that, the way back from an X11 code could end at a different Mac code.
        EXPECT_TRUE(macCodes.insert(key.macKeyCode).second) << "mac " << key.macKeyCode;
        EXPECT_TRUE(linuxCodes.insert(key.evdevCode).second) << "linux " << key.evdevCode;
        EXPECT_EQ(linuxKeyForX11KeyCode(key.x11KeyCode())->macKeyCode, key.macKeyCode);
    }
    for (std::uint32_t code : KeyCombo::kFunctionKeyCodes)
        EXPECT_TRUE(linuxKeyForMacKeyCode(code)) << code;
    for (std::uint32_t code : {36u, 48u, 49u, 50u, 51u, 53u, 117u, 123u, 124u, 125u, 126u})
        EXPECT_TRUE(linuxKeyForMacKeyCode(code)) << code;
    // Positions, checked against the standard evdev numbering (+8 on X).
    EXPECT_EQ(linuxKeyForMacKeyCode(29)->x11KeyCode(), 19u);
    EXPECT_EQ(linuxKeyForMacKeyCode(29)->keysym, unsigned(XK_0));
    EXPECT_EQ(linuxKeyForMacKeyCode(0)->x11KeyCode(), 38u);
    EXPECT_EQ(linuxKeyForMacKeyCode(96)->keysym, unsigned(XK_F5));
    EXPECT_EQ(linuxKeyForMacKeyCode(40)->keysym, unsigned(XK_k));
    EXPECT_FALSE(linuxKeyForMacKeyCode(55)) << "modifier keys are not shortcut keys";
}

} // namespace
