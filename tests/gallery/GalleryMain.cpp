// Renders every window and state of Ombrivel's interface, in light and in dark, from
// the real widgets over sample Spaces, into one folder of pictures with an index page.
//   ovl_gallery FOLDER   renders into FOLDER
//   ovl_gallery --list   names the pictures it makes, one a line

#include "Gallery.h"
#include "GalleryWorld.h"
#include "OffscreenScreen.h"
#include "Shots.h"

#include "ui/foundation/ApplicationStyle.h"

#include <QApplication>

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

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(printMessage);
    const ovl::gallery::OffscreenScreen screen(ovl::gallery::World::kWindowSize);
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
