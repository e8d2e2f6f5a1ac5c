/*
 * Finds a picture for a path and returns it as a square image of the size asked for. Three sources
 * are tried in turn: the bundle's own icon file, the desktop's icon theme by MIME type, and a
 * plain grey tile drawn here. A null image from one step leads to the next.
 */
#include "platform/WorkspaceIcon.h"

#include "platform/BundleIcon.h"

#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

// The largest image of an icon file that may hold several sizes; each image is
// read, since the icon format does not tell sizes ahead. Vector icons are drawn at
// the size asked for.
QImage largestImage(const fs::path& file, int pixelSize)
{
    QImageReader reader(QString::fromStdString(file.string()));
    if (reader.format() == "svg" || reader.format() == "svgz") {
        reader.setScaledSize(QSize(pixelSize, pixelSize));
        return reader.read();
    }
    QImage best;
    // The count can be 0 or less when the format or file does not tell it, so one read is tried
    // regardless. A failed read gives a null image of area 0, which cannot replace the best one.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
            best = image;
    }
    return best;
}

QImage themeIcon(const fs::path& path, int pixelSize)
{
    const QString file = QString::fromStdString(path.string());
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    // An .app bundle is a directory, so its MIME type would lead to a folder icon.
    const QString name =
        file.endsWith(QLatin1String(".app")) ? QStringLiteral("application-x-executable") : type.iconName();
    const QIcon icon = QIcon::fromTheme(name, QIcon::fromTheme(type.genericIconName()));
    return icon.isNull() ? QImage() : icon.pixmap(pixelSize, pixelSize).toImage();
}

QImage plainTile(int pixelSize)
{
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Margins scale with the size: at 1024 pixels the margin is 100 and the tile 824 wide, at 256
    // it is 25 and 206.
    const qreal margin = pixelSize * 100.0 / 1024.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(margin, margin, pixelSize - 2 * margin, pixelSize - 2 * margin),
                        pixelSize * 0.18, pixelSize * 0.18);
    painter.fillPath(tile, QColor(0x8E, 0x8E, 0x93));
    return image;
}

} // namespace

QImage workspaceIcon(const fs::path& path, int pixelSize)
{
    QImage image;
    if (const auto file = bundleIconFile(path))
        image = largestImage(*file, pixelSize);
    if (image.isNull())
        image = themeIcon(path, pixelSize);
    if (image.isNull())
        return plainTile(pixelSize);
    // An image that is not square is stretched to fit.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(pixelSize, pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ovl::platform
