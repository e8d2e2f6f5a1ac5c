#include "ui/foundation/ApplicationStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

using namespace ovl;

namespace {

// Whether an image plugin of Qt's is mapped into this process.
bool anImagePluginIsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// One notch of the wheel, down, over the middle of `widget`.
void turnTheWheel(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

class ApplicationStyleTest : public QObject {
    Q_OBJECT

private slots:
    void theMenuBarReadsItsOverflowIconOnlyWhenItIsDrawn()
    {
        auto* style = new ApplicationStyle;
        QApplication::setStyle(style);
        if (anImagePluginIsLoaded())
            QSKIP("an earlier case of this run has loaded an image plugin");

        QMenuBar bar;
        bar.addMenu(QStringLiteral("File"));
        QVERIFY(!anImagePluginIsLoaded());

        // Once drawn, the icon is the platform style's own.
        auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(overflow);
        const QImage drawn = overflow->icon().pixmap(16).toImage();
        const QImage own = style->baseStyle()
                               ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                               .pixmap(16)
                               .toImage();
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, own);
    }

    void aControlInAScrollingPageTakesTheWheelOnlyWithTheFocus()
    {
        QApplication::setStyle(new ApplicationStyle);
        QScrollArea area;
        area.resize(320, 200);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* combo = new QComboBox;
        combo->addItems(
            {QStringLiteral("Never"), QStringLiteral("After 1 minute"), QStringLiteral("After 5 minutes")});
        auto* spin = new QSpinBox;
        auto* slider = new QSlider(Qt::Horizontal);
        spin->setValue(50); // room to move either way
        slider->setValue(50);
        for (QWidget* control : std::initializer_list<QWidget*>{combo, spin, slider})
            layout->addWidget(control);
        layout->addSpacing(3000);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.show();
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        area.setFocus(); // not the first control, which the window's activation focused
        QTRY_VERIFY(area.hasFocus());

        const std::vector<std::pair<QWidget*, std::function<int()>>> controls = {
            {combo, [&] { return combo->currentIndex(); }},
            {spin, [&] { return spin->value(); }},
            {slider, [&] { return slider->value(); }},
        };
        for (const auto& [control, value] : controls) {
            QVERIFY(control->focusPolicy() != Qt::WheelFocus);
            const int before = value();
            const int scrolled = area.verticalScrollBar()->value();
            turnTheWheel(control);
            QCOMPARE(value(), before);
            QVERIFY(!control->hasFocus());
            QVERIFY2(area.verticalScrollBar()->value() > scrolled, control->metaObject()->className());

            // With the focus, the wheel is the control's.
            control->setFocus();
            QTRY_VERIFY(control->hasFocus());
            turnTheWheel(control);
            QVERIFY2(value() != before, control->metaObject()->className());
        }
    }
};

QTEST_MAIN(ApplicationStyleTest)
#include "ApplicationStyleTest.moc"
