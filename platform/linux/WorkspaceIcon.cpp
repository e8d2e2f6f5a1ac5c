#include "platform/WorkspaceIcon.h"

#include "platform/PropertyValue.h"

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> bundleIconFile(const fs::path& bundle)
{
    QFile info(QString::fromStdString((bundle / "Contents/Info.plist").string()));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = info.readAll();
    const auto parsed = parsePropertyList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    const auto* dict = parsed ? parsed->as<PropertyDictionary>() : nullptr;
    const auto entry = dict ? dict->find("CFBundleIconFile") : PropertyDictionary::const_iterator{};
    if (!dict || entry == dict->end() || !entry->second.as<std::string>())
        return std::nullopt;
    const std::string name = *entry->second.as<std::string>();
    if (name.empty() || name.find('/') != std::string::npos || name == "..")
        return std::nullopt;
    const fs::path resources = bundle / "Contents/Resources";
    for (const char* suffix : {"", ".icns", ".png", ".svg"}) {
        const fs::path candidate = resources / (name + suffix);
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

QImage largestImage(const fs::path& file, int pixelSize)
{
    QImageReader reader(QString::fromStdString(file.string()));
    if (reader.format() == "svg" || reader.format() == "svgz") {
        reader.setScaledSize(QSize(pixelSize, pixelSize));
        return reader.read();
    }
    QImage best;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    return best;
}

QImage plainTile(int pixelSize)
{
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = pixelSize * 100.0 / 1024.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(margin, margin, pixelSize - 2 * margin, pixelSize - 2 * margin), pixelSize * 0.18,
                        pixelSize * 0.18);
    painter.fillPath(tile, QColor(0x8E, 0x8E, 0x93));
    return image;
}

} // namespace

QImage workspaceIcon(const fs::path& path, int pixelSize)
{
    if (auto file = bundleIconFile(path)) {
        QImage image = largestImage(*file, pixelSize);
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(pixelSize, pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!generic.isNull()) {
        QImage image = generic.pixmap(pixelSize, pixelSize).toImage();
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(pixelSize, pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return plainTile(pixelSize);
}

} // namespace ovl::platform
