#pragma once

#include "ui/foundation/ColorScheme.h"

#include <QAnyStringView>
#include <QColor>

namespace ovl {

// A colour text is six hexadecimal digits (RRGGBB) as Spaces, Sets and pages store
// their colours. Every function gives E5484D for a text it cannot read.

// The colour itself, the same in light and dark. "#" and blanks around the digits
// are ignored.
QColor colorFromHex(QAnyStringView text);

// Text and marks in that colour, kept readable on the scheme's background. The text
// is read as it stands: a "#" or blank anywhere makes it unreadable.
QColor inkColorFromHex(QAnyStringView text, ColorScheme scheme = currentColorScheme());

// The soft fill of that colour behind text drawn with inkColorFromHex.
QColor tintColorFromHex(QAnyStringView text, ColorScheme scheme = currentColorScheme());

// `color` moved `fraction` of the way towards `target`, each sRGB component alike.
QColor blendedColor(const QColor& color, qreal fraction, const QColor& target);

} // namespace ovl
