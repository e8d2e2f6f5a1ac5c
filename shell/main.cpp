#include "platform/FileError.h"
#include "platform/ProgramFiles.h"
#include "platform/SingleInstance.h"
#include "shell/DesktopIntegration.h"

#include <cstdio>
#include <string_view>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    // Set up by the run command: the desktop learns Ombrivel's entry, its URL scheme
    // and its backup files, for this program.
    if (argc == 2 && std::string_view(argv[1]) == "--install-desktop-integration") {
        try {
            ovl::DesktopIntegration::install(ovl::platform::programFolder() / "Ombrivel");
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Ombrivel: %s\n", error.what());
            return 1;
        }
    }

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
