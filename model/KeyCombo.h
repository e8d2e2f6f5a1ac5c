#pragma once

#include "model/lock/JsonFwd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

// A key as the shortcut recorder hands it over: the Mac virtual key code of the
// key's position, the held modifiers, and the characters the key gives with no
// modifier but Shift (none when it gives none).
struct KeyEvent {
    enum Modifier : std::uint32_t {
        Shift = 1u << 0,
        Control = 1u << 1,
        Option = 1u << 2,
        Command = 1u << 3,
        CapsLock = 1u << 4,
        Function = 1u << 5,
    };
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    std::optional<std::string> charactersIgnoringModifiers;
};

// A global keyboard shortcut. Stored with the Mac key code and the Carbon modifier
// mask it was recorded with, whatever the keyboard, and the label fixed at recording.
struct KeyCombo {
    static constexpr std::uint32_t kCmdKey = 0x100;
    static constexpr std::uint32_t kShiftKey = 0x200;
    static constexpr std::uint32_t kOptionKey = 0x800;
    static constexpr std::uint32_t kControlKey = 0x1000;

    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;
    std::string keyLabel;

    bool operator==(const KeyCombo&) const = default;

    Json toJson() const;
    static KeyCombo fromJson(const Json& value, const CodingPath& path = {});

    // The combo of a key press in the shortcut recorder, or none when the press is
    // not a usable shortcut (no Control, Option or Command, unless a function key).
    static std::optional<KeyCombo> fromEvent(const KeyEvent& event);
    static std::string labelFor(std::uint32_t keyCode, const std::optional<std::string>& characters);
    // What the user presses, in the names of the keys a Linux keyboard has (Ctrl,
    // Alt, Shift, Super: the keys the hot-key grab asks for), then the key: one cap
    // per key, and the shortcut as text ("Ctrl+Alt+1").
    std::vector<std::string> keycaps() const;
    std::string text() const;
    std::string spokenName() const;

    // The pieces keycaps() is made of, for texts that name keys outside a recorded
    // shortcut. The cap of a recorded label: keys recorded as a symbol by their name
    // on a Linux keyboard ("\u21A9" → "Enter", "\u238B" → "Esc"), any other label as
    // it stands. The label itself is stored as recorded.
    static std::string keyName(const std::string& label);
    // The caps of the modifier keys in a Carbon mask, in the order texts name them.
    static std::vector<std::string> modifierCaps(std::uint32_t carbonModifiers);
    // Caps as a shortcut's text joins them: "Ctrl+Alt+1".
    static std::string joined(const std::vector<std::string>& caps);

    // Key codes of F1 to F20, in order.
    static constexpr std::array<std::uint32_t, 20> kFunctionKeyCodes = {
        122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
};

std::size_t hashValue(const KeyCombo& combo);

} // namespace ovl

template <> struct std::hash<ovl::KeyCombo> {
    std::size_t operator()(const ovl::KeyCombo& combo) const noexcept { return ovl::hashValue(combo); }
};
