#include "builder/AppIcon.h"

#include "platform/BundleIcon.h"

#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>

#include <map>

namespace ovl {
namespace {

std::map<std::string, QImage>& cache()
{
    static std::map<std::string, QImage> icons;
    return icons;
}

// The largest image of an icon file that holds several sizes. Each image is read,
// since the icon format does not tell sizes ahead.
QImage largestImage(const QString& file)
{
    QImageReader reader(file);
    QImage best;
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
            best = image;
    }
    return best;
}

QImage lookUp(const std::string& path)
{
    if (const auto file = platform::bundleIconFile(path)) {
        QImage image = largestImage(QString::fromStdString(file->string()));
        if (!image.isNull())
            return image;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    const QString themeName =
        path.ends_with(".app") ? QStringLiteral("application-x-executable") : type.iconName();
    const QIcon icon = QIcon::fromTheme(themeName, QIcon::fromTheme(type.genericIconName()));
    return icon.isNull() ? QImage() : icon.pixmap(256).toImage();
}

} // namespace

QImage appIcon(const std::string& path)
{
    auto& icons = cache();
    if (const auto found = icons.find(path); found != icons.end())
        return found->second;
    QImage image = lookUp(path);
    icons.emplace(path, image);
    return image;
}

void forgetAppIcon(const std::string& path)
{
    cache().erase(path);
}

} // namespace ovl
