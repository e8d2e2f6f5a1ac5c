#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrivel"));
    QApplication::setOrganizationDomain(QStringLiteral("quillfen.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.quillfen.Ombrivel"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ombrivel"));
    window.resize(960, 640);
    window.show();
    return app.exec();
}
