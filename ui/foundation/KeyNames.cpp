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
    return text(ctrl, "N");
}

QString lockAllSpaces()
{
    return text(ctrl | alt, "L");
}

QString quit()
{
    return text(ctrl, "Q");
}

} // namespace ovl::keys
