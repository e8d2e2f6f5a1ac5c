#pragma once

#include "GalleryWorld.h"
#include "OffscreenScreen.h"

#include "ui/foundation/ApplicationStyle.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace ovl::gallery {

// The off-screen platform says, for every window it shows or raises, that it cannot
// pass this on to a window manager it does not have.
inline void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support ")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Runs a test of the gallery's windows: off screen on a screen the size of the main
// window, with the application's style.
template <class Test> int runWorldTest(int argc, char** argv)
{
    qInstallMessageHandler(dropPlatformNotes);
    const OffscreenScreen screen(World::kWindowSize);
    QApplication app(argc, argv);
    QApplication::setStyle(new ApplicationStyle);
    QApplication::setApplicationName(QStringLiteral("Ombrivel"));
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace ovl::gallery
