#include "ui/foundation/ColorSwatch.h"

#include "ui/foundation/HexColor.h"
#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QPainter>

namespace ovl {

ColorSwatch::ColorSwatch(const SpaceColor& color, qreal size, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_color(color), m_size(size)
{
    const int side = static_cast<int>(std::ceil(size + 2 * kPadding));
    setFixedSize(side, side);
    setCheckable(true);
    const QString name = QString::fromStdString(color.name);
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor color = colorFromHex(m_color.hex);
    const QRectF dot(kPadding, kPadding, m_size, m_size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
    if (!isSelected())
        return;
    const qreal points = 0.45 * m_size;
    const QPixmap check = symbolPixmap("checkmark", points, Qt::white, devicePixelRatioF());
    painter.drawPixmap(QRectF(dot.center().x() - points / 2, dot.center().y() - points / 2, points, points),
                       check, QRectF(check.rect()));
    painter.setPen(QPen(color, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kRingWidth / 2;
    painter.drawEllipse(
        QRectF(0, 0, m_size + 2 * kPadding, m_size + 2 * kPadding).adjusted(inset, inset, -inset, -inset));
}

} // namespace ovl
