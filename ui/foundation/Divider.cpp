/*
 * Paints a strip one pixel high in the palette's border colour, stretching in width but never in
 * height.
 */
#include "ui/foundation/Divider.h"

#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

Divider::Divider(QWidget* parent) : SchemeAware<QWidget>(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::border());
}

} // namespace ovl
