#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <string_view>

class QPainter;

namespace ovl {

// The small line and fill symbols of the interface ("play.fill", "gearshape", …),
// drawn by the project as SVG files compiled into the program and painted in one
// colour. A name with no drawing gives a null icon or pixmap.

// An icon in `color` at whatever size it is drawn; the disabled mode is faded.
QIcon symbolIcon(std::string_view name, const QColor& color);

// A pixmap `pointSize` points square for a device of `devicePixelRatio`.
QPixmap symbolPixmap(std::string_view name, qreal pointSize, const QColor& color, qreal devicePixelRatio);

// Paints the symbol `pointSize` points square, centred on `centre`, sharp on a device
// of `devicePixelRatio`; nothing for a name with no drawing.
void paintSymbol(QPainter& painter, std::string_view name, QPointF centre, qreal pointSize,
                 const QColor& color, qreal devicePixelRatio);

// Whether a symbol of that name is drawn.
bool hasSymbol(std::string_view name);

} // namespace ovl
