#include "ui/foundation/KeyNames.h"

namespace ovl::keys {

QString text(std::uint32_t modifiers, const std::string& key)
{
    return QString::fromStdString(KeyCombo{0, modifiers, key}.text());
}

QString modifiers(std::uint32_t modifiers)
{
    return QString::fromStdString(KeyCombo::joined(KeyCombo::modifierCaps(modifiers)));
}

QString newSpace()
{
    return text(kCtrl, "N");
}

QString lockAllSpaces()
{
    // Ctrl+Alt+L locks the whole screen on many Linux desktops.
    return text(kCtrl | kShift, "L");
}

QString quit()
{
    return text(kCtrl, "Q");
}

} // namespace ovl::keys
