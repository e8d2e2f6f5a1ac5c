// The floor of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the size of Ombrivel's main window.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setCentralWidget(new QLabel(QStringLiteral("Minimal")));
    window.resize(1120, 720);
    window.show();
    return application.exec();
}
