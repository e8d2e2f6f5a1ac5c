#pragma once

#include "ui/menubar/StatusButton.h"

#include <QColor>
#include <QPixmap>

namespace ovl {

// The menu-bar item as one picture, since a tray shows a picture and nothing else:
// Ombrivel's mark in `ink` (one colour, as a template image is drawn), the count of
// the button's title after it, the whole at the button's alpha. With a `plate`, mark
// and count stand on a rounded plate of that colour, which reads on light and dark
// panels alike. `height` in device-independent pixels; the picture is as wide as mark
// and count need.
QPixmap drawMenuBarIcon(const StatusButton& button, const QColor& ink, int height = 22,
                        qreal devicePixelRatio = 1.0, const QColor& plate = QColor());

} // namespace ovl
