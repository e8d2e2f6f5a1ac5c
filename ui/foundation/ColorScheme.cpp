#include "ui/foundation/ColorScheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace ovl {

ColorScheme colorSchemeOf(const QColor& windowColor)
{
    return windowColor.lightness() < 128 ? ColorScheme::Dark : ColorScheme::Light;
}

ColorScheme currentColorScheme()
{
    // Without an application there is no appearance to follow: light, as for an
    // appearance that matches neither.
    if (!qGuiApp)
        return ColorScheme::Light;
    return colorSchemeOf(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

QColor adaptiveColor(const QColor& light, const QColor& dark, ColorScheme scheme)
{
    return AdaptiveColor{light, dark}.resolved(scheme);
}

bool isColorSchemeChange(const QEvent& event)
{
    return event.type() == QEvent::PaletteChange || event.type() == QEvent::ApplicationPaletteChange ||
           event.type() == QEvent::StyleChange;
}

} // namespace ovl
