/*
 * Turns a symbol's name into a picture in one colour. hasSymbol() checks the name, resourcePath()
 * finds its SVG, tintedImage() draws it at an exact pixel size, and cachedPixmap() keeps the
 * result in Qt's shared pixmap cache, which ties this code to the main thread. symbolIcon() wraps
 * the path and colour in an engine that draws at the size asked for, while symbolPixmap() and
 * paintSymbol() draw one size directly. Sizes in points are multiplied by the device pixel ratio
 * and rounded up before drawing.
 */
#include "ui/foundation/Symbol.h"

#include <cctype>
#include <cmath>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace ovl {

namespace {

QString resourcePath(std::string_view name)
{
    return QStringLiteral(":/ovl/symbols/") +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QStringLiteral(".svg");
}

// A name may only pick a file of the symbol folder, never reach elsewhere in the
// resources.
bool isPlainName(std::string_view name)
{
    if (name.empty())
        return false;
    // A slash is refused, so "../x" fails. The cast is needed because isalnum() is undefined for
    // the negative values a signed char holds for bytes outside ASCII.
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'))
            return false;
    return true;
}

// The drawing in black, on a transparent square of `pixels`, then filled with the
// colour wherever the drawing left ink.
QImage tintedImage(const QString& path, int pixels, const QColor& color)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show through wherever the drawing
    // leaves no ink.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // SourceIn scales the colour by the alpha already there, so a smoothed edge pixel at half
    // cover gets half the colour's opacity and edges stay smooth.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QPixmap cachedPixmap(const QString& path, int pixels, const QColor& color)
{
    // The key holds the colour with its alpha, so faded and full symbols are kept apart. The pixel
    // ratio is left out: callers set it on their own copy.
    const QString key = QStringLiteral("ovl-symbol|%1|%2|%3").arg(path).arg(pixels).arg(color.rgba(), 8, 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(tintedImage(path, pixels, color));
    // A failed drawing is not kept, so the next request tries it again.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString path, QColor color) : m_path(std::move(path)), m_color(color) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already; `scale` is the device pixel ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int pixels = std::min(size.width(), size.height());
        if (pixels <= 0)
            return {};
        QPixmap pixmap = cachedPixmap(m_path, pixels, colorFor(mode));
        // Setting the ratio detaches this copy from the cached pixmap, which stays as it was for
        // users with another ratio.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        // A side of 17 at a scale of 1.5 needs 25.5 pixels and gets 26, which are then drawn into
        // the 17-point square.
        const int pixels = static_cast<int>(std::ceil(side * scale));
        const QPixmap pixmap = scaledPixmap(QSize(pixels, pixels), mode, state, scale);
        const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side,
                           side);
        painter->drawPixmap(square, pixmap);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    // QIcon owns the engine it is given and clones it when a shared icon must be changed
    // separately, so each clone is a new object.
    QIconEngine* clone() const override { return new SymbolIconEngine(m_path, m_color); }
    QString key() const override { return QStringLiteral("OvlSymbol"); }
    bool isNull() override { return false; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
        // An opaque colour fades to an alpha of 0.45, and a translucent one in proportion: 0.5
        // becomes 0.225.
        QColor faded = m_color;
        faded.setAlphaF(m_color.alphaF() * 0.45f);
        return faded;
    }

    QString m_path;
    QColor m_color;
};

} // namespace

bool hasSymbol(std::string_view name)
{
    return isPlainName(name) && QFile::exists(resourcePath(name));
}

QIcon symbolIcon(std::string_view name, const QColor& color)
{
    if (!hasSymbol(name))
        return {};
    return QIcon(new SymbolIconEngine(resourcePath(name), color));
}

QPixmap symbolPixmap(std::string_view name, qreal pointSize, const QColor& color, qreal devicePixelRatio)
{
    if (!hasSymbol(name) || pointSize <= 0 || devicePixelRatio <= 0)
        return {};
    const int pixels = static_cast<int>(std::ceil(pointSize * devicePixelRatio));
    QPixmap pixmap = cachedPixmap(resourcePath(name), pixels, color);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void paintSymbol(QPainter& painter, std::string_view name, QPointF centre, qreal pointSize,
                 const QColor& color, qreal devicePixelRatio)
{
    const QPixmap symbol = symbolPixmap(name, pointSize, color, devicePixelRatio);
    if (symbol.isNull())
        return;
    const QRectF area(centre.x() - pointSize / 2, centre.y() - pointSize / 2, pointSize, pointSize);
    // The source rectangle counts the pixmap's own pixels and the target counts points: 16 points
    // at a ratio of 2 draw a 32-pixel source into a 16-point square.
    painter.drawPixmap(area, symbol, QRectF(symbol.rect()));
}

} // namespace ovl
