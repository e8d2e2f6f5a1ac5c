#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ovl {

// Where a Mac key code sits on a Linux keyboard. Mac key codes name key positions,
// not characters, and so do Linux key codes: the table pairs the two positions and
// adds the key symbol the position gives on a US layout.
struct LinuxKey {
    std::uint32_t macKeyCode;
    std::uint32_t evdevCode;
    std::uint32_t keysym;

    // The X server numbers keys as the kernel does, moved up by 8.
    std::uint32_t x11KeyCode() const { return evdevCode + 8; }
};

std::span<const LinuxKey> linuxKeyTable();

// A Carbon modifier as it is pressed here: the X modifier a hot-key grab asks for and
// the name of that key on a Linux keyboard. Command is the key shortcuts are made
// with, and Control does that job here, so: Command → Ctrl, Option → Alt (Mod1),
// Control → Super (Mod4), Shift → Shift.
struct LinuxModifier {
    std::uint32_t carbonMask;
    std::uint16_t x11Mask;
    const char* keyName;
};
// In the order shortcut texts name them: Ctrl, Alt, Shift, Super.
std::span<const LinuxModifier> linuxModifiers();

// The X modifier mask for a combination's Carbon modifiers.
std::uint16_t x11ModifierMask(std::uint32_t carbonModifiers);
std::optional<LinuxKey> linuxKeyForMacKeyCode(std::uint32_t macKeyCode);
std::optional<LinuxKey> linuxKeyForX11KeyCode(std::uint32_t x11KeyCode);

// The Mac key code of a pressed X key, the inverse of what a registration grabs: the
// entry of the keysym the key gives with no modifier in the current layout (so that
// the combination is grabbed on the same key again), else the entry of the key's
// position. None for a key the table does not hold.
std::optional<std::uint32_t> macKeyCodeForX11Key(std::uint32_t x11KeyCode,
                                                 std::optional<std::uint32_t> baseKeysym);

} // namespace ovl
