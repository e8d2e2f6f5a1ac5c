/*
 * Renders the logo from its SVG resource at whatever pixel size is asked for, both for the view
 * and for window icons. Both paths end in Logo::render, which keeps no cache: each call loads the
 * SVG and draws it again. A size of zero or less, or an unreadable resource, gives a null image.
 */
#include "ui/foundation/Logo.h"

#include <cmath>
#include <QIconEngine>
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

namespace {

class LogoIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, Logo::render(std::min(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(Logo::render(std::min(size.width(), size.height())));
    }
    // The engine holds no state, so a fresh one is a full copy.
    QIconEngine* clone() const override { return new LogoIconEngine; }
    QString key() const override { return QStringLiteral("ombrivel-logo"); }
    // The sizes a window system's icon list holds.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)};
    }
};

} // namespace

QIcon Logo::icon()
{
    // The QIcon takes ownership of the engine.
    return QIcon(new LogoIconEngine);
}

QImage Logo::image(qreal devicePixelRatio) const
{
    // Rounded up to whole pixels: 33 points at a ratio of 1.5 is 49.5, drawn at 50.
    return render(static_cast<int>(std::ceil(pointSize() * devicePixelRatio)));
}

} // namespace ovl
