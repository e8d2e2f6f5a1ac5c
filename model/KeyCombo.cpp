/*
 * Builds a shortcut from a recorded key press, stores it as JSON and spells it out for display.
 * Recording turns the held modifiers into a Carbon mask and fixes a label; display later maps that
 * mask and label to the key names of a Linux keyboard, without changing what is stored. Caps are
 * made first, and the written and spoken forms only differ in how they join them.
 */
#include "model/KeyCombo.h"

#include "model/KeyCodeTable.h"
#include "model/lock/Hashing.h"
#include "model/lock/Json.h"
#include "model/lock/UnicodeText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ovl {

namespace {

// These keys are looked up by code because their characters make poor labels: the blank of Space
// or the line break of Return would be trimmed away in labelFor, leaving "Key 49" or "Key 36".
constexpr std::array<std::pair<std::uint32_t, const char*>, 11> kNamedKeyLabels = {{
    {36, "\u21A9"},
    {48, "\u21E5"},
    {49, "Space"},
    {50, "`"},
    {51, "\u232B"},
    {53, "\u238B"},
    {117, "\u2326"},
    {123, "\u2190"},
    {124, "\u2192"},
    {125, "\u2193"},
    {126, "\u2191"},
}};

// What a Linux keyboard calls the keys recorded as symbols, and any such symbol a
// label may carry. Arrows keep their arrows: a Linux keyboard prints them too.
constexpr std::array<std::pair<const char*, const char*>, 7> kKeyNamesOfSymbols = {{
    {"\u21A9", "Enter"},
    {"\u2324", "Enter"},
    {"\u21E5", "Tab"},
    {"\u232B", "Backspace"},
    {"\u238B", "Esc"},
    {"\u2326", "Delete"},
    {"\u21EA", "Caps Lock"},
}};

} // namespace

Json KeyCombo::toJson() const
{
    Json out = Json::object();
    out["keyCode"] = keyCode;
    out["carbonModifiers"] = carbonModifiers;
    out["keyLabel"] = keyLabel;
    return out;
}

KeyCombo KeyCombo::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "KeyCombo");
    return KeyCombo{reader.unsigned32("keyCode"), reader.unsigned32("carbonModifiers"),
                    reader.text("keyLabel")};
}

std::optional<KeyCombo> KeyCombo::fromEvent(const KeyEvent& event)
{
    const auto& fKeys = kFunctionKeyCodes;
    const bool functionKey = std::find(fKeys.begin(), fKeys.end(), event.keyCode) != fKeys.end();
    const std::uint32_t held = event.modifiers;
    // Shift alone does not count, as Shift with a letter is ordinary typing. Function keys pass
    // with no modifier at all and then carry a mask of 0.
    if (!functionKey && !(held & (KeyEvent::Control | KeyEvent::Option | KeyEvent::Command)))
        return std::nullopt;
    // Event bits and Carbon bits are numbered differently, so each is mapped by itself: Command
    // with Shift is 9 in the event and 0x300 in the mask. CapsLock and Function have no
    // counterpart here and are left out.
    std::uint32_t mask = 0;
    if (held & KeyEvent::Command)
        mask |= kCmdKey;
    if (held & KeyEvent::Option)
        mask |= kOptionKey;
    if (held & KeyEvent::Control)
        mask |= kControlKey;
    if (held & KeyEvent::Shift)
        mask |= kShiftKey;
    return KeyCombo{event.keyCode, mask, labelFor(event.keyCode, event.charactersIgnoringModifiers)};
}

std::string KeyCombo::labelFor(std::uint32_t keyCode, const std::optional<std::string>& characters)
{
    const auto& fKeys = kFunctionKeyCodes;
    // The position in the list gives the number: code 122 at index 0 is "F1", code 64 at index 16
    // is "F17".
    if (auto it = std::find(fKeys.begin(), fKeys.end(), keyCode); it != fKeys.end())
        return "F" + std::to_string(it - fKeys.begin() + 1);
    for (const auto& [code, label] : kNamedKeyLabels)
        if (code == keyCode)
            return label;
    // A key that gives no characters, or only white space, still gets a label that is not empty,
    // made from its code.
    std::string text = unicode::upperCased(unicode::trimWhitespaceAndNewlines(characters.value_or("")));
    if (text.empty())
        return "Key " + std::to_string(keyCode);
    return text;
}

std::string KeyCombo::keyName(const std::string& label)
{
    for (const auto& [symbol, name] : kKeyNamesOfSymbols)
        if (label == symbol)
            return name;
    return label;
}

std::vector<std::string> KeyCombo::modifierCaps(std::uint32_t carbonModifiers)
{
    std::vector<std::string> caps;
    for (const LinuxModifier& modifier : linuxModifiers())
        if (carbonModifiers & modifier.carbonMask)
            caps.emplace_back(modifier.keyName);
    return caps;
}

std::string KeyCombo::joined(const std::vector<std::string>& caps)
{
    std::string text;
    for (const std::string& cap : caps)
        text += (text.empty() ? "" : "+") + cap;
    return text;
}

std::vector<std::string> KeyCombo::keycaps() const
{
    std::vector<std::string> caps = modifierCaps(carbonModifiers);
    // The key comes after its modifiers, so code 0 with mask 0x300 and label "A" reads
    // "Ctrl+Shift+A".
    caps.push_back(keyName(keyLabel));
    return caps;
}

std::string KeyCombo::text() const
{
    return joined(keycaps());
}

std::string KeyCombo::spokenName() const
{
    std::string name;
    for (const std::string& cap : keycaps())
        name += (name.empty() ? "" : " ") + cap;
    return name;
}

std::size_t hashValue(const KeyCombo& combo)
{
    return Hasher().add(combo.keyCode).add(combo.carbonModifiers).add(combo.keyLabel).value();
}

} // namespace ovl
