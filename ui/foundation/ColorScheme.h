#pragma once

#include <QColor>

class QEvent;

namespace ovl {

// Whether Ombrivel's windows are drawn light or dark. Decided from the application
// palette, which the appearance preference (or the desktop) sets: a dark window
// colour means dark. Views ask at every paint, so a switch shows on the next paint.
enum class ColorScheme { Light, Dark };

ColorScheme currentColorScheme();
// The scheme a palette stands for; what currentColorScheme() asks of the application's.
ColorScheme colorSchemeOf(const QColor& windowColor);

// A colour with a value for each scheme.
struct AdaptiveColor {
    QColor light;
    QColor dark;

    QColor resolved(ColorScheme scheme) const { return scheme == ColorScheme::Dark ? dark : light; }
};

// The colour of `light` and `dark` that fits the scheme drawn now.
QColor adaptiveColor(const QColor& light, const QColor& dark, ColorScheme scheme = currentColorScheme());

// Whether a widget event tells that the colours it draws with may have changed (the
// application palette or the widget's own); views repaint on it.
bool isColorSchemeChange(const QEvent& event);

} // namespace ovl
