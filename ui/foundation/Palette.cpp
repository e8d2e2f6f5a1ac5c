/*
 * Keeps a light and a dark value for each colour role and returns the one for the scheme asked
 * for. Each pair is a static local, built at the first call and shared by later ones, so it must
 * not depend on the scheme argument; only resolved() does. Colours are returned by value: a caller
 * that stores one has to ask again after a switch.
 */
#include "ui/foundation/Palette.h"

namespace ovl::Palette {

namespace {

// The values are 0xRRGGBB with no alpha byte. fromRgb() ignores alpha and gives an opaque colour,
// so 0xE5484D becomes red 229, green 72, blue 77; fromRgba() would make it fully transparent.
AdaptiveColor pair(QRgb light, QRgb dark)
{
    return AdaptiveColor{QColor::fromRgb(light), QColor::fromRgb(dark)};
}

} // namespace

QColor accent(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xE5484D, 0xF0676E);
    return colors.resolved(scheme);
}

// Darker than accent() in light and lighter in dark, which makes it stand out more as text on
// accentSoft().
QColor accentInk(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xC9363C, 0xFF8A8E);
    return colors.resolved(scheme);
}

QColor accentSoft(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xFFF0F0, 0x3A2326);
    return colors.resolved(scheme);
}

QColor text(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0x2B1F22, 0xF3E9EA);
    return colors.resolved(scheme);
}

QColor secondaryText(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0x7D6A6D, 0xB3A2A5);
    return colors.resolved(scheme);
}

QColor border(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xF0E2E3, 0x3B2F31);
    return colors.resolved(scheme);
}

QColor windowBackground(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xFFFBFB, 0x1D1718);
    return colors.resolved(scheme);
}

// Lighter than windowBackground() in both schemes, so cards look raised from the page.
QColor cardBackground(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xFFFFFF, 0x272022);
    return colors.resolved(scheme);
}

// Against a card this is slightly darker in light but slightly lighter in dark.
QColor subtleFill(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xFDF7F7, 0x2E2628);
    return colors.resolved(scheme);
}

QColor green(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0x23805E, 0x7FD6B2);
    return colors.resolved(scheme);
}

QColor greenSoft(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xE3F4EC, 0x1E3A30);
    return colors.resolved(scheme);
}

QColor running(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0x2FB27F, 0x2FB27F);
    return colors.resolved(scheme);
}

QColor orange(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xA65A16, 0xF5B97A);
    return colors.resolved(scheme);
}

QColor orangeSoft(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xFCEBDA, 0x45301C);
    return colors.resolved(scheme);
}

QColor blue(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0x1F6AA5, 0x9DCBF2);
    return colors.resolved(scheme);
}

QColor blueSoft(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xE2F0FC, 0x1F3448);
    return colors.resolved(scheme);
}

// Despite its rank, this is darker than secondaryText() in light and lighter in dark, so it is the
// stronger of the two on the page background.
QColor tertiaryText(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0x6A5F61, 0xB4AAAC);
    return colors.resolved(scheme);
}

QColor graySoft(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xF4EEEE, 0x332B2D);
    return colors.resolved(scheme);
}

// Equal to accent() in light only; in dark the accent brightens and this does not, so the two are
// not interchangeable.
QColor red(ColorScheme scheme)
{
    static const AdaptiveColor colors = pair(0xE5484D, 0xE5484D);
    return colors.resolved(scheme);
}

QLinearGradient warmGradient(const QRectF& rect, ColorScheme scheme)
{
    static const AdaptiveColor first = pair(0xFFF3EF, 0x2A1E20);
    static const AdaptiveColor second = pair(0xFFE0DC, 0x351F24);
    // The gradient runs in the coordinates of `rect`, so paint with the same ones: a 100 by 50
    // rect at (10, 20) runs from (10, 20) to (110, 70).
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, first.resolved(scheme));
    gradient.setColorAt(1, second.resolved(scheme));
    return gradient;
}

} // namespace ovl::Palette
