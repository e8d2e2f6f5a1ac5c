// Renders every window and state of Ombrivel's interface, in light and in dark, from
// the real widgets over sample Spaces, into one folder of pictures with an index page.
//   ovl_gallery FOLDER   renders into FOLDER
//   ovl_gallery --list   names the pictures it makes, one a line

#include "Gallery.h"
#include "GalleryWorld.h"
#include "Shots.h"

#include "ui/foundation/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The off-screen platform says, for every window it shows or raises, that it cannot
// pass this on to a window manager it does not have; nothing else is dropped.
void printMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Qt's off-screen platform has a single 800×600 screen by default, into which dialogs
// would be pushed: one screen the size of the main window keeps them where they stand
// over it. The file must outlive the application's start only.
void giveOffscreenAScreen(const QTemporaryDir& folder)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen") || !folder.isValid())
        return;
    const QSize size = ovl::gallery::World::kWindowSize;
    const QString path = folder.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"gallery\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(printMessage);
    const QTemporaryDir screens;
    giveOffscreenAScreen(screens);
    QApplication app(argc, argv);
    QApplication::setStyle(new ovl::ApplicationStyle);
    QApplication::setApplicationName(QStringLiteral("Ombrivel"));
    QApplication::setOrganizationDomain(QStringLiteral("quillfen.com"));

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: ovl_gallery FOLDER | --list\n");
        return 2;
    }
    ovl::gallery::World world;
    const std::vector<ovl::gallery::Shot> shots = ovl::gallery::allShots(world);
    if (arguments[1] == QLatin1String("--list")) {
        for (const ovl::gallery::Shot& shot : shots)
            std::printf("%s\n", qPrintable(shot.name));
        return 0;
    }
    return ovl::gallery::render(shots, arguments[1]) ? 0 : 1;
}
