#include "Rendering.h"

#include "ui/foundation/Appearance.h"
#include "ui/foundation/ApplicationStyle.h"
#include "ui/foundation/Palette.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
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

// How far apart two colours are, summed over their components.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether some pixel of the middle line of `image` is near white: a label drawn in white.
bool hasWhiteInk(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        if (test::near(image.pixelColor(x, image.height() / 2), Qt::white, 40))
            return true;
    return false;
}

// The columns of `image` that hold some ink, as runs of neighbours: [first, last].
std::vector<std::pair<int, int>> inkRuns(const QImage& image)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = image.pixelColor(x, y).alpha() > 60;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// The contrast of two colours as readers of a screen see it: from 1 (the same) to 21
// (black on white).
qreal contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](qreal v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal x = luminance(a);
    const qreal y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The widget drawn over the window colour of its palette, as it shows on a page.
QImage renderedOnWindow(QWidget& widget)
{
    QImage image = test::rendered(widget);
    QImage page(image.size(), QImage::Format_ARGB32);
    page.fill(widget.palette().color(QPalette::Window));
    QPainter painter(&page);
    painter.drawImage(0, 0, image);
    return page;
}

// The strongest contrast against `background` of any pixel of `image` inside `area`.
qreal strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    qreal strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
    return strongest;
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

    void scrollBarsAndCheckBoxesStandOutInEitherAppearance_data()
    {
        QTest::addColumn<AppearanceMode>("mode");
        QTest::newRow("light") << AppearanceMode::Light;
        QTest::newRow("dark") << AppearanceMode::Dark;
    }

    // A scroll bar is a thin handle that stands out from the page, over a groove of the
    // page's own colour (not a light stock track in dark). An empty check box shows a
    // clear frame; a ticked one is an accent-filled box.
    void scrollBarsAndCheckBoxesStandOutInEitherAppearance()
    {
        QFETCH(AppearanceMode, mode);
        QApplication::setStyle(new ApplicationStyle);
        applyAppearance(mode);
        const QColor window = QApplication::palette().color(QPalette::Window);

        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.setValue(100);
        QVERIFY2(bar.sizeHint().width() <= 12, qPrintable(QString::number(bar.sizeHint().width())));
        bar.resize(bar.sizeHint().width(), 240);
        const QImage barImage = renderedOnWindow(bar);
        QStyleOptionSlider barOption;
        barOption.initFrom(&bar);
        barOption.orientation = bar.orientation();
        barOption.minimum = bar.minimum();
        barOption.maximum = bar.maximum();
        barOption.sliderPosition = bar.sliderPosition();
        barOption.sliderValue = bar.value();
        barOption.pageStep = bar.pageStep();
        barOption.singleStep = bar.singleStep();
        const QRect handle =
            bar.style()->subControlRect(QStyle::CC_ScrollBar, &barOption, QStyle::SC_ScrollBarSlider, &bar);
        QVERIFY(!handle.isEmpty());
        const QColor handleInk = barImage.pixelColor(handle.center());
        QVERIFY2(contrast(handleInk, window) >= 2.5,
                 qPrintable(handleInk.name() + " handle on " + window.name()));
        // Above and below the handle, the groove is the page.
        for (const QRect& groove :
             {QRect(0, 0, bar.width(), handle.top() - 1),
              QRect(0, handle.bottom() + 2, bar.width(), bar.height() - handle.bottom() - 2)})
            QVERIFY2(strongestContrast(barImage, groove, window) < 1.15, qPrintable(window.name()));

        for (const bool ticked : {false, true}) {
            QCheckBox box(QStringLiteral("Ask before deleting"));
            box.setChecked(ticked);
            const QImage image = renderedOnWindow(box);
            QStyleOptionButton option;
            option.initFrom(&box);
            const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
            QVERIFY(!indicator.isEmpty());
            const qreal frame = strongestContrast(image, indicator, window);
            QVERIFY2(frame >= 3,
                     qPrintable(QStringLiteral("frame contrast %1 on %2").arg(frame).arg(window.name())));
            // Left of the tick, the box is filled with the accent; empty, it is not.
            const QColor inside = image.pixelColor(indicator.left() + 1, indicator.center().y());
            QVERIFY2(test::near(inside, Palette::accent(), 24) == ticked, qPrintable(inside.name()));
        }
        applyAppearance(AppearanceMode::Light);
    }

    void stockButtonsTakeTheFamilysShapeAndAChosenSegmentStandsOut_data()
    {
        QTest::addColumn<AppearanceMode>("mode");
        QTest::newRow("light") << AppearanceMode::Light;
        QTest::newRow("dark") << AppearanceMode::Dark;
    }

    // A stock push button and a text tool button are rounded, on the card fill. Three
    // buttons of one choice side by side make one control: only its ends are rounded,
    // and the chosen one is filled with the accent and labelled in white.
    void stockButtonsTakeTheFamilysShapeAndAChosenSegmentStandsOut()
    {
        QFETCH(AppearanceMode, mode);
        QApplication::setStyle(new ApplicationStyle);
        applyAppearance(mode);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* push = new QPushButton(QStringLiteral("Duplicate"));
        layout->addWidget(push);
        auto* segments = new QWidget;
        auto* row = new QHBoxLayout(segments);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        QButtonGroup group;
        std::vector<QToolButton*> choices;
        for (const char* title : {"Letter", "Emoji", "None"}) {
            auto* choice = new QToolButton;
            choice->setText(QString::fromLatin1(title));
            choice->setCheckable(true);
            group.addButton(choice);
            row->addWidget(choice);
            choices.push_back(choice);
        }
        choices[2]->setChecked(true);
        layout->addWidget(segments);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{push, choices[0]}) {
            const QImage image = test::rendered(*button);
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            const QColor fill = image.pixelColor(image.width() / 2, 3);
            QVERIFY2(test::near(fill, Palette::cardBackground(), 6),
                     qPrintable(button->text() + " is filled with " + fill.name()));
        }
        // The seam between two choices is straight: the middle one fills its corner.
        const QImage middle = test::rendered(*choices[1]);
        QCOMPARE(middle.pixelColor(0, middle.height() / 2).alpha(), 255);

        const QImage plain = test::rendered(*choices[1]);
        const QImage chosen = test::rendered(*choices[2]);
        const QColor plainFill = plain.pixelColor(plain.width() / 2, 3);
        const QColor chosenFill = chosen.pixelColor(chosen.width() / 2, 3);
        QVERIFY2(distance(chosenFill, plainFill) >= 120,
                 qPrintable(chosenFill.name() + " beside " + plainFill.name()));
        QVERIFY(hasWhiteInk(chosen));
        applyAppearance(AppearanceMode::Light);
    }

    // A text button that opens a menu shows the menu's arrow after its text, a space
    // apart and level with it, not glued into its corner.
    void aMenusArrowFollowsTheTextApart()
    {
        QApplication::setStyle(new ApplicationStyle);
        QToolButton button;
        button.setText(QStringLiteral("Quit All"));
        button.setAutoRaise(true);
        button.setToolButtonStyle(Qt::ToolButtonTextOnly);
        button.setPopupMode(QToolButton::InstantPopup);
        QMenu menu;
        menu.addAction(QStringLiteral("Quit Work"));
        button.setMenu(&menu);
        const QImage image = test::rendered(button);

        const auto runs = inkRuns(image);
        QVERIFY(runs.size() >= 2);
        const auto [arrowLeft, arrowRight] = runs.back();
        const int gap = arrowLeft - runs[runs.size() - 2].second - 1;
        QVERIFY2(gap >= 3, qPrintable(QString::number(gap)));
        QVERIFY(arrowRight - arrowLeft <= 10);
        int top = image.height();
        int bottom = 0;
        for (int x = arrowLeft; x <= arrowRight; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).alpha() > 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QVERIFY2(std::abs((top + bottom) / 2 - image.height() / 2) <= 3,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(top).arg(bottom).arg(image.height())));
    }
};

QTEST_MAIN(ApplicationStyleTest)
#include "ApplicationStyleTest.moc"
