#include "platform/SingleInstance.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrivel"));
    QApplication::setOrganizationDomain(QStringLiteral("quillfen.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.quillfen.Ombrivel"));

    // A second start hands what it was given to the running Ombrivel and ends.
    ovl::platform::SingleInstance instance;
    if (!instance.claimOrForward(QApplication::arguments().mid(1)))
        return 0;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ombrivel"));
    window.resize(960, 640);
    QObject::connect(&instance, &ovl::platform::SingleInstance::activateRequested, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return app.exec();
}
