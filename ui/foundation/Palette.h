#pragma once

#include "ui/foundation/ColorScheme.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// The shared colours of every view. Each entry resolves for a scheme, the one drawn
// now unless told, so views ask again at each paint and follow a switch between
// light and dark without keeping colours of their own.
namespace ovl::Palette {

// Accent red: prominent buttons, highlights, accent shadows.
QColor accent(ColorScheme scheme = currentColorScheme());
// Text in the accent colour (accent pills and callouts).
QColor accentInk(ColorScheme scheme = currentColorScheme());
// Accent-tinted background (accent pills, callouts, the drop highlight).
QColor accentSoft(ColorScheme scheme = currentColorScheme());
// Primary text.
QColor text(ColorScheme scheme = currentColorScheme());
// Secondary text, captions, idle marks.
QColor secondaryText(ColorScheme scheme = currentColorScheme());
// Borders and separators of cards, key caps and buttons.
QColor border(ColorScheme scheme = currentColorScheme());
// Background of windows and pages.
QColor windowBackground(ColorScheme scheme = currentColorScheme());
// Fill of cards, key caps and plain buttons.
QColor cardBackground(ColorScheme scheme = currentColorScheme());
// Faint fill behind unselected tiles and blocks.
QColor subtleFill(ColorScheme scheme = currentColorScheme());
// Green text (green pills and callouts).
QColor green(ColorScheme scheme = currentColorScheme());
// Green background.
QColor greenSoft(ColorScheme scheme = currentColorScheme());
// The running state and completed steps; the same in both schemes.
QColor running(ColorScheme scheme = currentColorScheme());
// Orange text (warnings).
QColor orange(ColorScheme scheme = currentColorScheme());
// Orange background.
QColor orangeSoft(ColorScheme scheme = currentColorScheme());
// Blue text (information).
QColor blue(ColorScheme scheme = currentColorScheme());
// Blue background.
QColor blueSoft(ColorScheme scheme = currentColorScheme());
// Grey text (grey pills).
QColor tertiaryText(ColorScheme scheme = currentColorScheme());
// Grey background (grey pills, the stop button).
QColor graySoft(ColorScheme scheme = currentColorScheme());
// Destructive buttons and the recording mark; the same in both schemes.
QColor red(ColorScheme scheme = currentColorScheme());

// The warm background of a few highlighted panels: from the top-leading to the
// bottom-trailing corner of `rect`.
QLinearGradient warmGradient(const QRectF& rect, ColorScheme scheme = currentColorScheme());

} // namespace ovl::Palette
