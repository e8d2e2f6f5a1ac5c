/*
 * Describes a single screen of the given size in a temporary JSON file and points QT_QPA_PLATFORM
 * at it; on an early return the environment stays as it was.
 */
#include "OffscreenScreen.h"

#include <QFile>

namespace ovl::gallery {

OffscreenScreen::OffscreenScreen(QSize size)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen") || !m_folder.isValid())
        return;
    const QString path = m_folder.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"gallery\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    // Closing flushes the buffered text to disk before the path is handed on.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
}

} // namespace ovl::gallery
