/*
 * Translates keys and modifiers between their Mac numbers and the ones Linux and X11 use. One
 * constant table holds the keys and a second, short one the modifiers; the lookups scan them from
 * the top and return the first match, or nothing when no row fits. Registration goes from Mac code
 * to X key, recording goes back from a pressed X key to the Mac code, and both rely on the same
 * rows so that the two directions agree.
 */
#include "model/KeyCodeTable.h"

#include "model/KeyCombo.h"

#include <linux/input-event-codes.h>

#include <X11/keysym.h>
#include <X11/X.h>
#include <X11/XF86keysym.h>

#include <array>

namespace ovl {

namespace {

// The size is written out and has to grow with the rows: too small does not compile, too large
// leaves zero-filled rows at the end that would answer for X key code 8 and keysym 0. Letters
// carry their lower-case keysyms, since lookups by keysym use what a key gives with no modifier
// held.
constexpr std::array<LinuxKey, 107> kTable = {{
    // Letters
    {0, KEY_A, XK_a},
    {1, KEY_S, XK_s},
    {2, KEY_D, XK_d},
    {3, KEY_F, XK_f},
    {4, KEY_H, XK_h},
    {5, KEY_G, XK_g},
    {6, KEY_Z, XK_z},
    {7, KEY_X, XK_x},
    {8, KEY_C, XK_c},
    {9, KEY_V, XK_v},
    {11, KEY_B, XK_b},
    {12, KEY_Q, XK_q},
    {13, KEY_W, XK_w},
    {14, KEY_E, XK_e},
    {15, KEY_R, XK_r},
    {16, KEY_Y, XK_y},
    {17, KEY_T, XK_t},
    {31, KEY_O, XK_o},
    {32, KEY_U, XK_u},
    {34, KEY_I, XK_i},
    {35, KEY_P, XK_p},
    {37, KEY_L, XK_l},
    {38, KEY_J, XK_j},
    {40, KEY_K, XK_k},
    {45, KEY_N, XK_n},
    {46, KEY_M, XK_m},
    // Digits
    {18, KEY_1, XK_1},
    {19, KEY_2, XK_2},
    {20, KEY_3, XK_3},
    {21, KEY_4, XK_4},
    {23, KEY_5, XK_5},
    {22, KEY_6, XK_6},
    {26, KEY_7, XK_7},
    {28, KEY_8, XK_8},
    {25, KEY_9, XK_9},
    {29, KEY_0, XK_0},
    // Punctuation
    {24, KEY_EQUAL, XK_equal},
    {27, KEY_MINUS, XK_minus},
    {30, KEY_RIGHTBRACE, XK_bracketright},
    {33, KEY_LEFTBRACE, XK_bracketleft},
    {39, KEY_APOSTROPHE, XK_apostrophe},
    {41, KEY_SEMICOLON, XK_semicolon},
    {42, KEY_BACKSLASH, XK_backslash},
    {43, KEY_COMMA, XK_comma},
    {44, KEY_SLASH, XK_slash},
    {47, KEY_DOT, XK_period},
    {50, KEY_GRAVE, XK_grave},
    {10, KEY_102ND, XK_less},
    // Editing and movement
    {36, KEY_ENTER, XK_Return},
    {48, KEY_TAB, XK_Tab},
    {49, KEY_SPACE, XK_space},
    {51, KEY_BACKSPACE, XK_BackSpace},
    {53, KEY_ESC, XK_Escape},
    {117, KEY_DELETE, XK_Delete},
    {114, KEY_INSERT, XK_Insert},
    {115, KEY_HOME, XK_Home},
    {119, KEY_END, XK_End},
    {116, KEY_PAGEUP, XK_Page_Up},
    {121, KEY_PAGEDOWN, XK_Page_Down},
    {123, KEY_LEFT, XK_Left},
    {124, KEY_RIGHT, XK_Right},
    {125, KEY_DOWN, XK_Down},
    {126, KEY_UP, XK_Up},
    // Function keys
    {122, KEY_F1, XK_F1},
    {120, KEY_F2, XK_F2},
    {99, KEY_F3, XK_F3},
    {118, KEY_F4, XK_F4},
    {96, KEY_F5, XK_F5},
    {97, KEY_F6, XK_F6},
    {98, KEY_F7, XK_F7},
    {100, KEY_F8, XK_F8},
    {101, KEY_F9, XK_F9},
    {109, KEY_F10, XK_F10},
    {103, KEY_F11, XK_F11},
    {111, KEY_F12, XK_F12},
    {105, KEY_F13, XK_F13},
    {107, KEY_F14, XK_F14},
    {113, KEY_F15, XK_F15},
    {106, KEY_F16, XK_F16},
    {64, KEY_F17, XK_F17},
    {79, KEY_F18, XK_F18},
    {80, KEY_F19, XK_F19},
    {90, KEY_F20, XK_F20},
    // Keypad
    {82, KEY_KP0, XK_KP_0},
    {83, KEY_KP1, XK_KP_1},
    {84, KEY_KP2, XK_KP_2},
    {85, KEY_KP3, XK_KP_3},
    {86, KEY_KP4, XK_KP_4},
    {87, KEY_KP5, XK_KP_5},
    {88, KEY_KP6, XK_KP_6},
    {89, KEY_KP7, XK_KP_7},
    {91, KEY_KP8, XK_KP_8},
    {92, KEY_KP9, XK_KP_9},
    {65, KEY_KPDOT, XK_KP_Decimal},
    {67, KEY_KPASTERISK, XK_KP_Multiply},
    {69, KEY_KPPLUS, XK_KP_Add},
    {78, KEY_KPMINUS, XK_KP_Subtract},
    {75, KEY_KPSLASH, XK_KP_Divide},
    {76, KEY_KPENTER, XK_KP_Enter},
    {81, KEY_KPEQUAL, XK_KP_Equal},
    {71, KEY_NUMLOCK, XK_Num_Lock},
    // Japanese layouts
    {93, KEY_YEN, XK_yen},
    {94, KEY_RO, XK_underscore},
    {95, KEY_KPJPCOMMA, XK_KP_Separator},
    // Media
    {72, KEY_VOLUMEUP, XF86XK_AudioRaiseVolume},
    {73, KEY_VOLUMEDOWN, XF86XK_AudioLowerVolume},
    {74, KEY_MUTE, XF86XK_AudioMute},
}};

} // namespace

std::span<const LinuxKey> linuxKeyTable()
{
    // The table has static storage, so the span stays valid for the whole run.
    return kTable;
}

std::optional<LinuxKey> linuxKeyForMacKeyCode(std::uint32_t macKeyCode)
{
    for (const LinuxKey& key : kTable)
        if (key.macKeyCode == macKeyCode)
            return key;
    return std::nullopt;
}

std::optional<LinuxKey> linuxKeyForX11KeyCode(std::uint32_t x11KeyCode)
{
    // The 8 is added to the table's side instead of being taken from the argument, so a code below
    // 8 simply finds no row and cannot wrap around. X key code 38 matches KEY_A, which is 30.
    for (const LinuxKey& key : kTable)
        if (key.x11KeyCode() == x11KeyCode)
            return key;
    return std::nullopt;
}

std::span<const LinuxModifier> linuxModifiers()
{
    // Static, because the returned span points into it after the call ends. The order of the rows
    // is also the order in which KeyCombo::modifierCaps lists the caps, so moving a row changes
    // every shortcut text with several modifiers.
    static constexpr std::array<LinuxModifier, 4> kModifiers = {{
        {KeyCombo::kCmdKey, ControlMask, "Ctrl"},
        {KeyCombo::kOptionKey, Mod1Mask, "Alt"},
        {KeyCombo::kShiftKey, ShiftMask, "Shift"},
        {KeyCombo::kControlKey, Mod4Mask, "Super"},
    }};
    return kModifiers;
}

std::optional<std::uint32_t> macKeyCodeForX11Key(std::uint32_t x11KeyCode,
                                                 std::optional<std::uint32_t> baseKeysym)
{
    // The keysym goes first because layouts move characters. On a French keyboard X key 24, the
    // position of KEY_Q, gives XK_a, so the result is Mac code 0 from the A row and not 12. The
    // key that carries 1 there gives an ampersand with no modifier, which no row holds, so the
    // position decides and the result is 18.
    if (baseKeysym)
        for (const LinuxKey& key : kTable)
            if (key.keysym == *baseKeysym)
                return key.macKeyCode;
    if (auto key = linuxKeyForX11KeyCode(x11KeyCode))
        return key->macKeyCode;
    return std::nullopt;
}

std::uint16_t x11ModifierMask(std::uint32_t carbonModifiers)
{
    // Bits that no row names are dropped. Command with Shift, 0x300, becomes ControlMask |
    // ShiftMask, which is 4 | 1 = 5.
    std::uint16_t mask = 0;
    for (const LinuxModifier& modifier : linuxModifiers())
        if (carbonModifiers & modifier.carbonMask)
            mask |= modifier.x11Mask;
    return mask;
}

} // namespace ovl
