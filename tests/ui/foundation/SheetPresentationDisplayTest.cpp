#include "QtTestSupport.h"

#include "platform/WindowSystem.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SheetPresentation.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace ovl;

namespace {

const QColor kPage(40, 140, 220);

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// On an X server without a compositing manager (the test session runs none), what a
// window leaves see-through comes out black: a sheet there is an opaque panel.
class SheetPresentationDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OVL_QREQUIRE_DISPLAY(); }

    void withoutACompositorTheSheetHasNoBlackFrame()
    {
        QVERIFY(!platform::translucentWindowsShow());
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, kPage);
        window.setPalette(colours);
        window.setGeometry(100, 80, 800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QDialog sheet(&window);
        auto* column = new QVBoxLayout(&sheet);
        column->addWidget(new QLabel(QStringLiteral("Choose a PIN")));
        sheet.resize(360, 240);
        presentAsSheet(sheet, &window);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));

        // Every edge of the sheet on the screen is the panel, not black. The sheet has no
        // frame; its frame geometry can read 1×1 until the window manager reports one.
        QRect edges;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                edges = sheet.geometry().adjusted(3, 3, -3, -3);
                for (const QPoint point : {edges.topLeft(), edges.topRight(), edges.bottomLeft(),
                                           edges.bottomRight(), QPoint(edges.left(), edges.center().y())})
                    if (!near(screen.pixelColor(point), Palette::windowBackground()))
                        return false;
                return true;
            }(),
            5000);
        // The window around it is veiled once the veil has been painted.
        QColor beside;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                beside = screen.pixelColor(window.geometry().topLeft() + QPoint(20, 300));
                return beside.blue() < kPage.blue() - 30;
            }(),
            qPrintable(beside.name()), 5000);
    }
};

QTEST_MAIN(SheetPresentationDisplayTest)
#include "SheetPresentationDisplayTest.moc"
