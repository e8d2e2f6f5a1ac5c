#pragma once

#include "model/KeyCombo.h"

#include <QString>

#include <cstdint>
#include <string>

namespace ovl::keys {

// The modifier keys of Ombrivel's own shortcuts, as Carbon masks: Command is Ctrl
// on a Linux keyboard, Option is Alt, Control is Super.
inline constexpr std::uint32_t kCtrl = KeyCombo::kCmdKey;
inline constexpr std::uint32_t kAlt = KeyCombo::kOptionKey;
inline constexpr std::uint32_t kShift = KeyCombo::kShiftKey;
inline constexpr std::uint32_t kSuper = KeyCombo::kControlKey;

// A key combination named in a text, spelled by the function that draws the keycaps
// ("Ctrl+Alt+L"); `key` may be a recorded label such as "\u21A9" (shown "Enter").
QString text(std::uint32_t modifiers, const std::string& key);
// Only the modifier keys: "Ctrl+Alt".
QString modifiers(std::uint32_t modifiers);

// The menu keys that texts name; the menu binds these same keys.
QString newSpace();
QString lockAllSpaces();
QString quit();

} // namespace ovl::keys
