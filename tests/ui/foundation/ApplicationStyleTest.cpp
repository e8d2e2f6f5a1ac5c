#include "Rendering.h"

#include "ui/foundation/Appearance.h"
#include "ui/foundation/ApplicationStyle.h"
#include "ui/foundation/Palette.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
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
