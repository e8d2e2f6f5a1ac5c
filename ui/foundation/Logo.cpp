#include "ui/foundation/Logo.h"

#include <cmath>
#include <QPainter>
#include <QSvgRenderer>

namespace ovl {

Logo::Logo(qreal size, QWidget* parent) : SquareImageView(size, parent) {}

QImage Logo::render(int pixels)
{
    if (pixels <= 0)
        return {};
    QSvgRenderer renderer(QStringLiteral(":/ovl/Logo.svg"));
    if (!renderer.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

QImage Logo::image(qreal devicePixelRatio) const
{
    return render(static_cast<int>(std::ceil(pointSize() * devicePixelRatio)));
}

} // namespace ovl
