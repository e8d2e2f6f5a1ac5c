/*
 * Draws the row widgets into an image over white and reads single pixels, so any wash shows up as
 * a pixel that is no longer white. Clicks and hover events are sent to the widgets directly, and
 * the drawing is compared before and after each change of state.
 */
#include "QtTestSupport.h"

#include "shell/HoverHighlight.h"
#include "shell/MenuRowButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

using namespace ovl;

namespace {

// The widget drawn over white, as a popover's light background would show it.
QImage renderedOverWhite(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Leaving out DrawWindowBackground keeps the white fill wherever the widget paints nothing;
    // otherwise the palette's window colour would cover it.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

} // namespace

// The menu-bar panel's row widgets, drawn offscreen.
class MenuRowWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void rowButtonClicksAnywhereAndWashesWhilePressed()
    {
        MenuRowButton button;
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(14, 9, 14, 9);
        auto* label = new QLabel("Clone Slack\u2026");
        layout->addWidget(label);
        button.setContentLayout(layout);
        button.resize(350, button.sizeHint().height());
        // Showing the button activates its layout, which gives the label the geometry that mapTo()
        // needs below.
        button.show();
        QVERIFY(button.sizeHint().height() > label->sizeHint().height());

        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        const QPoint onLabel = label->mapTo(&button, label->rect().center());
        QCOMPARE(button.childAt(onLabel), nullptr); // the label takes no clicks
        QTest::mouseClick(&button, Qt::LeftButton, {}, onLabel);
        QCOMPARE(clicked.count(), 1);

        const QPoint corner(1, 1); // no rounding: the very corner is washed too
        QVERIFY(isWhite(renderedOverWhite(button).pixel(corner)));
        // Holds the button down without a click. A wash of 8% black leaves about 255 × 0.92 = 235
        // per channel, above the limit of 220 checked below.
        button.setDown(true);
        const QRgb pressed = renderedOverWhite(button).pixel(corner);
        QVERIFY(!isWhite(pressed));
        QVERIFY(qRed(pressed) > 220); // a faint wash, not a fill
        button.setPressedBackground(false);
        QVERIFY(isWhite(renderedOverWhite(button).pixel(corner)));
    }

    void pressedFillIsFaintPrimaryOrNothing()
    {
        QCOMPARE(MenuRowButton::pressedFill(false, Qt::black).alpha(), 0);
        const QColor fill = MenuRowButton::pressedFill(true, Qt::black);
        QCOMPARE(fill.rgb(), QColor(Qt::black).rgb());
        // The tolerance allows for alpha stored in steps of 1/255: 0.08 may come back as 20/255,
        // about 0.078.
        QVERIFY(qAbs(fill.alphaF() - 0.08) < 0.01);
        QVERIFY(qAbs(HoverHighlight::fill(true, Qt::white).alphaF() - 0.07) < 0.01);
        QCOMPARE(HoverHighlight::fill(false, Qt::white).alpha(), 0);
    }

    void hoverHighlightFollowsThePointer()
    {
        QWidget row;
        row.resize(300, 44);
        auto* highlight = new HoverHighlight(&row);
        row.show();
        QVERIFY(!highlight->isHovered());
        const QPoint middle(150, 22);
        QVERIFY(isWhite(renderedOverWhite(row).pixel(middle)));

        QEvent enter(QEvent::Enter);
        // The event goes to the row, not to the highlight, which has to notice it on its parent.
        // sendEvent() delivers it before returning, so no wait is needed.
        QCoreApplication::sendEvent(&row, &enter);
        QVERIFY(highlight->isHovered());
        const QImage hovered = renderedOverWhite(row);
        QVERIFY(!isWhite(hovered.pixel(middle)));
        QVERIFY(isWhite(hovered.pixel(0, 0))); // rounded corners

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        QVERIFY(!highlight->isHovered());
        QVERIFY(isWhite(renderedOverWhite(row).pixel(middle)));
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(MenuRowWidgetsTest)
#include "MenuRowWidgetsTest.moc"
