/*
 * Resolves a pill's two colours for the given scheme: the space kind derives both from its hex
 * string, while the others take a fixed palette pair. Both switches cover the same kinds, so a new
 * kind needs a case in each.
 */
#include "ui/foundation/PillStyle.h"

#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"

namespace ovl {

QColor PillStyle::ink(ColorScheme scheme) const
{
    switch (kind) {
    case Kind::space:
        return inkColorFromHex(colorHex, scheme);
    case Kind::green:
        return Palette::green(scheme);
    case Kind::accent:
        return Palette::accentInk(scheme);
    case Kind::gray:
        return Palette::tertiaryText(scheme);
    case Kind::orange:
        return Palette::orange(scheme);
    case Kind::blue:
        return Palette::blue(scheme);
    }
    // Reached only by a value outside the enumerators, which gets the gray ink. Having no default
    // label lets a compiler warn about a kind left out above.
    return Palette::tertiaryText(scheme);
}

QColor PillStyle::fill(ColorScheme scheme) const
{
    switch (kind) {
    case Kind::space:
        return tintColorFromHex(colorHex, scheme);
    case Kind::green:
        return Palette::greenSoft(scheme);
    case Kind::accent:
        return Palette::accentSoft(scheme);
    case Kind::gray:
        return Palette::graySoft(scheme);
    case Kind::orange:
        return Palette::orangeSoft(scheme);
    case Kind::blue:
        return Palette::blueSoft(scheme);
    }
    return Palette::graySoft(scheme);
}

} // namespace ovl
