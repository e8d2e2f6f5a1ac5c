/*
 * Switches the colours of the whole application by replacing QApplication's palette. One of three
 * sources is chosen per call: an empty palette, the current style's standard palette, or a dark
 * one built here from fixed colours. Nothing is remembered between calls, so the mode passed last
 * decides.
 */
#include "ui/foundation/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace ovl {

namespace {

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xf2, 0xf2, 0xf2);
    const QColor accent(0x3d, 0x8b, 0xfd);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    // setColor without a group writes a role for the active, inactive and disabled groups at once,
    // so these greys have to follow the general text colours; set earlier, they would be
    // overwritten and disabled text would look enabled.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6e, 0x6e, 0x73));
    return palette;
}

} // namespace

void applyAppearance(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::System:
        // An empty palette: the platform theme's colours apply again.
        QApplication::setPalette(QPalette());
        break;
    case AppearanceMode::Light:
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case AppearanceMode::Dark:
        QApplication::setPalette(darkPalette());
        break;
    }
}

} // namespace ovl
