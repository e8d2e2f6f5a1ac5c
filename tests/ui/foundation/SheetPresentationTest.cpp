/*
 * Presents a dialog as a sheet over a brightly coloured window and checks what can be seen of
 * both. The sheet is drawn into an image to test its panel and shadow margin, and the window is
 * grabbed to test the veil over it. A test that follows the veil goes through the whole course:
 * none before, one over the entire window while the sheet is open, none after it is rejected. The
 * veil is looked up from the window each time, and changes that follow events are polled.
 */
#include "Rendering.h"

#include "ui/foundation/Palette.h"
#include "ui/foundation/SheetPresentation.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace ovl;
using test::near;
using test::rendered;

namespace {

// Strong in red and weak in the rest, so dimming shows as a clear fall in red.
const QColor kPage(220, 30, 30);

// A window filled with a colour no sheet uses, so any of it showing through is seen.
struct Page {
    // Shows the window at once, so a test has only to wait for it to be exposed.
    Page()
    {
        window.setAutoFillBackground(true);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, kPage);
        window.setPalette(colours);
        window.setGeometry(120, 90, 900, 700);
        window.show();
    }
    // A grab draws the window with its child widgets, the veil among them, but not the dialog,
    // which is a window of its own.
    QColor colourAt(QPoint point) { return window.grab().toImage().pixelColor(point); }

    QWidget window;
};

// A small sheet with a text and a button, as the lock and Set sheets have.
struct Sheet {
    // The dialog is a child of the host and also a member here, so a Sheet must be declared after
    // its host and destroyed first; otherwise the host would delete an object it didn't allocate.
    explicit Sheet(QWidget& host) : dialog(&host)
    {
        auto* column = new QVBoxLayout(&dialog);
        label = new QLabel(QStringLiteral("Choose a PIN"));
        column->addWidget(label);
        column->addWidget(new QPushButton(QStringLiteral("Continue")));
    }
    QDialog dialog;
    // Owned by the dialog through its layout; kept to find a point behind the text.
    QLabel* label = nullptr;
};

// Horizontal and vertical distance together may be 2: one pixel off in both directions passes, two
// and one doesn't.
bool close(QPoint a, QPoint b)
{
    return (a - b).manhattanLength() <= 2;
}

} // namespace

class SheetPresentationTest : public QObject {
    Q_OBJECT

private slots:
    void aSheetIsAModalFramedPanelCentredOverADimmedWindow()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QVERIFY(!sheetDimmer(page.window));
        Sheet sheet(page.window);
        // The size is set before presenting, which adds the shadow's margin around it.
        sheet.dialog.resize(360, 240);
        presentAsSheet(sheet.dialog, &page.window);
        // Shown plainly: the presentation alone makes it modal to its window.
        sheet.dialog.show();
        QTRY_VERIFY(sheet.dialog.isVisible());
        QCOMPARE(sheet.dialog.windowModality(), Qt::WindowModal);
        QVERIFY(sheet.dialog.windowFlags() & Qt::FramelessWindowHint);
        QTRY_VERIFY2(close(sheet.dialog.geometry().center(), page.window.geometry().center()),
                     qPrintable(QStringLiteral("sheet centred at %1,%2")
                                    .arg(sheet.dialog.geometry().center().x())
                                    .arg(sheet.dialog.geometry().center().y())));

        // The panel is opaque in its corners and behind its controls; only the shadow's
        // margin outside it lets the window through.
        const QImage panel = rendered(sheet.dialog);
        // Six pixels inside the panel's edge, past the margin that is see-through.
        const int inset = kSheetShadowMargin + 6;
        const QRect inner = panel.rect().adjusted(inset, inset, -inset, -inset);
        for (const QPoint corner :
             {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
            const QColor colour = panel.pixelColor(corner);
            QCOMPARE(colour.alpha(), 255);
            QVERIFY2(near(colour, Palette::windowBackground()), qPrintable(colour.name()));
        }
        // The label is a direct child of the dialog, so its geometry is already in the image's
        // coordinates.
        const QColor behindLabel = panel.pixelColor(sheet.label->geometry().topLeft() + QPoint(1, 1));
        QCOMPARE(behindLabel.alpha(), 255);
        QVERIFY(!near(behindLabel, kPage, 40));
        QVERIFY(panel.pixelColor(0, 0).alpha() < 60);
        // Halfway into the left margin at mid-height the shadow may be visible but must not be
        // solid.
        QVERIFY(panel.pixelColor(kSheetShadowMargin / 2, panel.height() / 2).alpha() < 255);

        // The window is veiled over all its content and stays so when it grows.
        SheetDimmer* dimmer = sheetDimmer(page.window);
        QVERIFY(dimmer);
        QCOMPARE(dimmer->geometry(), page.window.rect());
        // Below 220 - 40 = 180 in red.
        QVERIFY(page.colourAt({5, 5}).red() < kPage.red() - 40);
        page.window.resize(1000, 760);
        QTRY_COMPARE(dimmer->geometry(), page.window.rect());

        sheet.dialog.reject();
        // The veil can outlast reject(), so its end is polled and the earlier pointer isn't used
        // again.
        QTRY_VERIFY(!sheetDimmer(page.window));
        QTRY_VERIFY(near(page.colourAt({5, 5}), kPage));
    }

    // The main window's shape: a sidebar beside the page that asks for the sheet. The
    // whole window is veiled, the sidebar too, not only the page the sheet came from.
    void theSidebarBesideTheAskingPageIsDimmedToo()
    {
        const QColor sidebarColour(30, 160, 60);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new QScrollArea;
        sidebar->setFixedWidth(240);
        auto* entries = new QWidget;
        entries->setAutoFillBackground(true);
        QPalette colours = entries->palette();
        colours.setColor(QPalette::Window, sidebarColour);
        entries->setPalette(colours);
        entries->setMinimumHeight(2000);
        sidebar->setWidget(entries);
        // Lets the entries fill the sidebar's width, while their minimum height of 2000 still
        // leaves something to scroll.
        sidebar->setWidgetResizable(true);
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        colours.setColor(QPalette::Window, kPage);
        page->setPalette(colours);
        row->addWidget(sidebar);
        row->addWidget(page, 1);
        window.setGeometry(120, 90, 900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The host is the page and not the window; the veil is nevertheless looked up on the
        // window.
        Sheet sheet(*page);
        presentAsSheet(sheet.dialog, page);
        sheet.dialog.show();
        QTRY_VERIFY(sheetDimmer(window));
        const QImage veiled = window.grab().toImage();
        const QPoint inSidebar = sidebar->mapTo(&window, QPoint(100, 600));
        const QPoint inPage = page->mapTo(&window, QPoint(20, 600));
        for (const auto& [point, colour] : {std::pair{inSidebar, sidebarColour}, std::pair{inPage, kPage}}) {
            const QColor seen = veiled.pixelColor(point);
            // Either channel may fall, because each colour is judged by its bright one: green
            // under 140 in the sidebar, red under 200 on the page.
            QVERIFY2(seen.green() < colour.green() - 20 || seen.red() < colour.red() - 20,
                     qPrintable(QStringLiteral("%1 at %2,%3 is not dimmed")
                                    .arg(seen.name())
                                    .arg(point.x())
                                    .arg(point.y())));
        }
        // Scrolling the sidebar under the veil keeps it veiled.
        sidebar->verticalScrollBar()->setValue(300);
        // The point is fixed in the window and the entries have one colour, so scrolling alone
        // can't change what is expected here.
        QTRY_VERIFY(window.grab().toImage().pixelColor(inSidebar).green() < sidebarColour.green() - 20);
        sheet.dialog.reject();
        QTRY_VERIFY(!sheetDimmer(window));
        QTRY_VERIFY(near(window.grab().toImage().pixelColor(inSidebar), sidebarColour));
    }

    void aFixedSizeSheetKeepsItsContentSize()
    {
        Page page;
        Sheet sheet(page.window);
        sheet.dialog.setFixedSize(420, 300);
        presentAsSheet(sheet.dialog, &page.window);
        QCOMPARE(sheet.dialog.contentsRect().size(), QSize(420, 300));
        // The margin is added on both sides: with a margin of 10, content of 420 × 300 would make
        // a dialog of 440 × 320. Without that growth the shadow would take its room from the
        // content.
        QCOMPARE(sheet.dialog.size(), QSize(420, 300) + QSize(2, 2) * kSheetShadowMargin);
    }
};

QTEST_MAIN(SheetPresentationTest)
#include "SheetPresentationTest.moc"
