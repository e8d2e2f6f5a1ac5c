/*
 * Checks the shared views in three ways: by the numbers their static helpers return, by pixels of
 * an image they are drawn into, and by what accessibility reports. Each test builds its own
 * widgets, so the state that can pass from one test to the next is the application palette, which
 * is put back after each. Colours are mostly compared with the palette functions for a given
 * scheme. Animated or event-driven results are polled with the QTRY macros, while static helpers
 * are compared at once.
 */
#include "Rendering.h"

#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Pill.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/RunningDot.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/VisualEffectBackground.h"

#include "QtTestSupport.h"
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QtMath>

using namespace ovl;
using test::near;
using test::paletteWithWindow;
using test::rendered;

namespace {

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Not reset anywhere, so a counter has to be made right before the change whose paints matter.
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts before the widget gets the event. QWidget::render() sends a paint event as well,
        // so drawing a watched widget into an image also raises the count.
        if (event->type() == QEvent::Paint)
            ++count;
        // The base returns false, which lets the event go on to the widget; returning true would
        // stop it from painting.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class SharedViewsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, a failed one too, so a dark palette set by one
    // test can't reach the checks for light colours in another.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void sectionLabelShowsUpperCaseAndKeepsItsText()
    {
        SectionLabel label(QStringLiteral("Open at Login"));
        QCOMPARE(label.text(), QStringLiteral("Open at Login"));
        QCOMPARE(SectionLabel::shownText(label.text()), QStringLiteral("OPEN AT LOGIN"));
        // Qt stores letter spacing in 64ths, so 0.6 comes back as about 0.594 and an exact
        // comparison would fail.
        QVERIFY(qAbs(SectionLabel::captionFont().letterSpacing() - 0.6) < 0.01);
        QCOMPARE(SectionLabel::captionFont().weight(), QFont::DemiBold);
        // Room for the leading and top padding around the text, which is drawn whole at
        // that width, not cut by a fraction of a point.
        const QFontMetrics metrics(SectionLabel::captionFont());
        // setText() on the same label must also renew its size hint, or the second caption would
        // be measured against the width of the first.
        for (const QString& caption :
             {QStringLiteral("Open at Login"), QStringLiteral("Spaces in this Set")}) {
            label.setText(caption);
            const QString shown = SectionLabel::shownText(caption);
            // elidedText() gives the string back unchanged only if it fits, so equality means that
            // the preferred width less the 4 of leading padding is enough.
            QCOMPARE(metrics.elidedText(shown, Qt::ElideRight, label.sizeHint().width() - 4), shown);
            // The upper bound: rounding up may add one pixel at most, so the label can't pass the
            // check above by simply being too wide.
            QVERIFY(label.sizeHint().width() <= 4 + metrics.horizontalAdvance(shown) + 1);
            // 6 of top padding plus the line height rounded up: a font 13.2 high gives 6 + 14 =
            // 20.
            QCOMPARE(label.sizeHint().height(),
                     6 + qCeil(QFontMetricsF(SectionLabel::captionFont()).height()));
        }
    }

    void rowTextLeavesNoGapForAnEmptyDetail()
    {
        RowText titleOnly(QStringLiteral("Show in title bar"));
        RowText emptyDetail(QStringLiteral("Show in title bar"), QString());
        RowText withDetail(QStringLiteral("Show in title bar"),
                           QStringLiteral("The Space’s name beside the title."));
        // An empty string and no detail at all must be treated alike, or a row with an empty
        // detail would keep the gap of a second line.
        QVERIFY(!RowText::showsDetail(QString()));
        QVERIFY(!RowText::showsDetail(std::nullopt));
        QCOMPARE(emptyDetail.heightForWidth(300), titleOnly.heightForWidth(300));
        const int detailLine = QFontMetrics(RowText::detailFont()).height();
        // A detail adds one pixel of gap and one line of its own font. This holds only while both
        // texts fit on one line at a width of 300.
        QCOMPARE(withDetail.heightForWidth(300), titleOnly.heightForWidth(300) + 1 + detailLine);
        // A long detail wraps to the width instead of being cut.
        QVERIFY(withDetail.heightForWidth(60) > withDetail.heightForWidth(300));

        // At its preferred width no text breaks, whatever fractions its advance has.
        for (const QString& title :
             {QStringLiteral("Show the switcher"), QStringLiteral("Number Spaces in the switcher"),
              QStringLiteral("Open at login"), QStringLiteral("Keep windows on top")}) {
            // The height at 1000 is that of unbroken text. If a title advanced 101.4 and the hint
            // were cut to 101, the title would wrap and the row would be taller than that.
            RowText row(title, QStringLiteral("ok"));
            QCOMPARE(row.heightForWidth(row.sizeHint().width()), row.heightForWidth(1000));
        }
    }

    void pillShowsDotThenSymbolThenText()
    {
        using Part = Pill::Part;
        // The first flag is the dot and the second the symbol; the text is there with neither. The
        // order of the list is the order from left to right.
        QCOMPARE(Pill::parts(true, true), (QList<Part>{Part::dot, Part::symbol, Part::text}));
        QCOMPARE(Pill::parts(false, false), (QList<Part>{Part::text}));
        QCOMPARE(Pill::parts(false, true), (QList<Part>{Part::symbol, Part::text}));

        Pill pill(QStringLiteral("Muted"), PillStyle::gray());
        pill.setDot(true);
        pill.setSymbol(QStringLiteral("bell.slash.fill"));
        const auto parts = pill.layoutParts();
        QCOMPARE(parts.size(), 3);
        // QRectF::right() is left plus width, so a strict comparison demands a real gap between
        // neighbours.
        QVERIFY(parts[0].second.right() < parts[1].second.left());
        QVERIFY(parts[1].second.right() < parts[2].second.left());
        QCOMPARE(parts[0].second.size(), QSizeF(6, 6));
        QCOMPARE(parts[0].second.left(), 8.0);
    }

    void aLongPillTextStaysOnOneLineAndIsCut()
    {
        Pill pill(QStringLiteral("Update available for every Space of this app"), PillStyle::orange());
        const QSize natural = pill.sizeHint();
        QVERIFY(pill.minimumSizeHint().width() < natural.width());
        // The text is the last part, so last() finds it whether or not a dot or symbol stands
        // before it.
        const QRectF narrowText = pill.layoutParts(60).last().second;
        // The text ends at 60 - 8 = 52, which keeps the right padding equal to the 8 on the left
        // even when the text is cut.
        QCOMPARE(narrowText.right(), 60.0 - 8);
        // The same height as at full width shows that the text was shortened and not wrapped to a
        // second line.
        QCOMPARE(pill.layoutParts(60).last().second.height(), pill.layoutParts().last().second.height());
        // An explicit resize marks the widget as sized, so rendered() keeps the 60 instead of
        // going back to the preferred width.
        pill.resize(60, natural.height());
        const QImage image = rendered(pill);
        QCOMPARE(image.height(), natural.height());
    }

    void pillColoursFollowTheirStyle_data()
    {
        // The test below runs once per row. The scheme is stored as an int, so the fetch there has
        // to name int too and cast it back.
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(ColorScheme::Light);
        QTest::newRow("dark") << int(ColorScheme::Dark);
    }
    void pillColoursFollowTheirStyle()
    {
        QFETCH(int, scheme);
        const auto s = static_cast<ColorScheme>(scheme);
        // A Space's pill derives both ink and fill from one hex colour, whereas the named styles
        // take theirs from the palette. Expected values come from the same functions, so this pins
        // which colour is used, not its components.
        const PillStyle space = PillStyle::space(QStringLiteral("3B8FD9"));
        QCOMPARE(space.ink(s), inkColorFromHex("3B8FD9", s));
        QCOMPARE(space.fill(s), tintColorFromHex("3B8FD9", s));
        QCOMPARE(PillStyle::green().ink(s), Palette::green(s));
        QCOMPARE(PillStyle::accent().fill(s), Palette::accentSoft(s));
        QCOMPARE(PillStyle::gray().ink(s), Palette::tertiaryText(s));
        QCOMPARE(PillStyle::blue().fill(s), Palette::blueSoft(s));
        QCOMPARE(PillStyle::orange().ink(s), Palette::orange(s));
    }

    void keycapsDrawOneCapPerText()
    {
        // With no keys there is nothing to pad, so the size is zero in both directions and no
        // empty cap is left in a layout.
        Keycaps none;
        QCOMPARE(none.sizeHint(), QSize(0, 0));
        QVERIFY(Keycaps::capRects({}, false).isEmpty());

        const QStringList keys = {QStringLiteral("⌥"), QStringLiteral("⌘"), QStringLiteral("1")};
        Keycaps caps(keys);
        QCOMPARE(caps.accessibleName(), QStringLiteral("⌥ ⌘ 1"));
        const QList<QRectF> rects = Keycaps::capRects(keys, false);
        QCOMPARE(rects.size(), 3);
        // Minimum 16 wide plus 3 on each side; 2 apart.
        QCOMPARE(rects[0].width(), 22.0);
        QCOMPARE(rects[1].left() - rects[0].right(), 2.0);
        QVERIFY(rects[0].height() >= 17);

        // Equal keys each get a cap of their own; a lookup by text would merge them.
        const QList<QRectF> large = Keycaps::capRects({QStringLiteral("A"), QStringLiteral("A")}, true);
        QCOMPARE(large.size(), 2);
        QCOMPARE(large[0].size(), QSizeF(58, 42));
        QCOMPARE(large[1].left() - large[0].right(), 6.0);
        QCOMPARE(Keycaps::accessibilityText({QStringLiteral("A"), QStringLiteral("A")}),
                 QStringLiteral("A A"));
    }

    void iconTileScalesCornerAndSymbol()
    {
        // The radius is 0.27 of the side and the symbol half of it: 22 × 0.27 = 5.94 and 42 × 0.27
        // = 11.34.
        QCOMPARE(IconTile::cornerRadius(22), 5.94);
        QCOMPARE(IconTile::symbolPoints(22), 11.0);
        QCOMPARE(IconTile::cornerRadius(42), 11.34);
        QCOMPARE(IconTile::symbolPoints(42), 21.0);

        IconTile tile(QStringLiteral("gearshape"), QStringLiteral("2FA37A"), 42);
        QCOMPARE(tile.pointSize(), 42.0);
        const QImage image = rendered(tile);
        QCOMPARE(image.size(), QSize(42, 42));
        // The corner is cut round; the bottom edge has the colour at full strength.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // Column 21 is the middle of 42, well away from both bottom corners with their radius of
        // 11.34.
        QVERIFY(near(image.pixelColor(21, 40), QColor(0x2F, 0xA3, 0x7A), 4));
        // The symbol is drawn in white at the centre.
        QVERIFY(near(image.pixelColor(25, 21), Qt::white, 40));
    }

    void accentButtonLooks()
    {
        // The arguments are filled, large, enabled, how far pressed, and scheme. The press is a
        // fraction, so false and true stand for 0 and 1.
        const auto plain = AccentButtonStyle::look(false, false, true, false, ColorScheme::Light);
        QCOMPARE(plain.font.pointSizeF(), 12.5 * 0.75);
        QCOMPARE(plain.padding, QMarginsF(12, 6, 12, 6));
        QCOMPARE(plain.cornerRadius, 7.0);
        QCOMPARE(plain.label, Palette::text(ColorScheme::Light));
        QVERIFY(plain.border.has_value());
        QCOMPARE(plain.opacity, 1.0);

        // A filled button has a gradient that ends in the accent colour, a white label and no
        // border; the border belongs to the plain look.
        const auto large = AccentButtonStyle::look(true, true, true, false, ColorScheme::Dark);
        QCOMPARE(large.padding, QMarginsF(18, 9, 18, 9));
        QCOMPARE(large.cornerRadius, 9.0);
        QCOMPARE(large.label, QColor(Qt::white));
        QCOMPARE(large.fillTop, QColor(0xEE, 0x5A, 0x5F));
        QCOMPARE(large.fillBottom, Palette::accent(ColorScheme::Dark));
        QVERIFY(!large.border.has_value());

        // The fill fades in proportion to the press: a full press gives 1 - 0.18 = 0.82, half a
        // press 1 - 0.5 × 0.18 = 0.91.
        const auto pressed = AccentButtonStyle::look(true, false, true, true, ColorScheme::Light);
        QCOMPARE(pressed.fillOpacity, 0.82);
        QCOMPARE(pressed.scale, 0.98);
        // Being disabled lowers the opacity of the whole look, which is separate from the fill
        // opacity that a press changes.
        QCOMPARE(AccentButtonStyle::look(true, false, false, false, ColorScheme::Light).opacity, 0.45);
        // Half way through the press spring.
        QCOMPARE(AccentButtonStyle::look(true, false, true, 0.5, ColorScheme::Light).fillOpacity, 0.91);
    }

    void aPressedButtonSinksAndSpringsBack()
    {
        QPushButton button(QStringLiteral("Create Space"));
        AccentButtonStyle::apply(&button, true, true);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button, ovl::test::kWindowWait));
        // A point of the fill beside the label.
        const auto fillAlpha = [&] { return rendered(button).pixelColor(8, button.height() / 2).alpha(); };
        // Draws the button anew on each call, so the polling checks below see the animation move
        // on; an image kept from before would stay the same.
        QCOMPARE(fillAlpha(), 255);
        QTest::mousePress(&button, Qt::LeftButton);
        // Right after the press the fill has hardly changed, which shows that it is animated. A
        // jump to the end would read (0.82 + 0.054) × 255, about 223.
        QVERIFY(fillAlpha() > 240);
        // The fill at 82 %, over the shadow at 30 %.
        QTRY_VERIFY(std::abs(fillAlpha() - qRound((0.82 + 0.3 * 0.18) * 255)) <= 3);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTRY_COMPARE(fillAlpha(), 255);
    }

    void aDisabledAccentButtonFadesAndIgnoresClicks()
    {
        QPushButton enabled(QStringLiteral("Open"));
        QPushButton disabled(QStringLiteral("Open"));
        AccentButtonStyle::apply(&enabled, true);
        AccentButtonStyle::apply(&disabled, true);
        disabled.setEnabled(false);
        QVERIFY(qobject_cast<AccentButtonStyle*>(enabled.style()));
        // Both buttons share one style object, so it can't hold the state of a single button in a
        // plain field.
        QVERIFY(enabled.style() == disabled.style());

        const QImage on = rendered(enabled);
        const QImage off = rendered(disabled);
        const QPoint middleLeft(6, on.height() / 2);
        // The tolerance is wide because the fill is a gradient and this point lies halfway down,
        // not at the accent end.
        QVERIFY(near(on.pixelColor(middleLeft), Palette::accent(), 30));
        // 0.45 × 255 is about 115, so the limit of 140 tells the faded fill from a full one at
        // 255.
        QVERIFY(off.pixelColor(middleLeft).alpha() < 140);

        QSignalSpy clicks(&disabled, &QAbstractButton::clicked);
        QTest::mouseClick(&disabled, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
    }

    void runningDotPulsesOnlyWhileRunning()
    {
        RunningDot idle(false);
        idle.show();
        // Checked after show(), so it is the idle state that keeps the dot from pulsing and not
        // its being hidden.
        QVERIFY(!idle.isPulsing());
        const QImage still = rendered(idle);
        QCOMPARE(still.size(), QSize(12, 12));
        // Near the edge there is no halo, and the centre is drawn at less than half strength.
        QCOMPARE(still.pixelColor(1, 6).alpha(), 0);
        QVERIFY(still.pixelColor(6, 6).alpha() > 0);
        QVERIFY(still.pixelColor(6, 6).alpha() < 128);

        RunningDot running(true);
        running.show();
        QVERIFY(running.isPulsing());
        running.setRunning(false);
        QVERIFY(!running.isPulsing());
        running.setRunning(true);
        // Still set to running, but hidden: pulsing needs both, so an unseen dot doesn't keep an
        // animation going.
        running.hide();
        QVERIFY(!running.isPulsing());

        // Over one pulse the halo grows from 0.6 to full size while it fades from 0.8 to nothing,
        // so it has vanished when it is largest.
        QCOMPARE(RunningDot::halo(0).scale, 0.6);
        QCOMPARE(RunningDot::halo(0).opacity, 0.8);
        QCOMPARE(RunningDot::halo(1).scale, 1.0);
        QCOMPARE(RunningDot::halo(1).opacity, 0.0);
    }

    void viewsRepaintInTheNewSchemeWithoutBeingRebuilt()
    {
        Card card;
        card.resize(80, 40);
        VisualEffectBackground background(VisualEffectBackground::Material::popover);
        background.resize(20, 20);
        card.show();
        background.show();
        // Relies on the standard palette counting as light.
        QCOMPARE(rendered(card).pixelColor(40, 20), Palette::cardBackground(ColorScheme::Light));
        QCOMPARE(rendered(background).pixelColor(10, 10), Palette::windowBackground(ColorScheme::Light));

        // The paints of first showing the card have to be over before counting starts, or they
        // could be taken for the repaint.
        QVERIFY(QTest::qWaitForWindowExposed(&card, ovl::test::kWindowWait));
        PaintCounter paints;
        card.installEventFilter(&paints);
        // Only the window colour changes; being dark, it alone switches the scheme for widgets
        // that already exist.
        QApplication::setPalette(paletteWithWindow(QColor(0x1e, 0x1e, 0x20)));
        // Must come before the card is drawn again, since rendered() would itself raise the count
        // and hide a missing repaint.
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(rendered(card).pixelColor(40, 20), Palette::cardBackground(ColorScheme::Dark));
        QCOMPARE(rendered(background).pixelColor(10, 10), Palette::windowBackground(ColorScheme::Dark));
        QCOMPARE(VisualEffectBackground::fill(VisualEffectBackground::Material::hudWindow, ColorScheme::Dark),
                 Palette::windowBackground(ColorScheme::Dark));
    }

    void captionsAreHeadingsAndDecorationsAreLeftOut()
    {
        // Shown, since hidden widgets count as invisible anyway.
        QWidget window;
        // The window owns these children and deletes them when it leaves scope.
        auto* label = new SectionLabel(QStringLiteral("General"), &window);
        auto* tile = new IconTile(QStringLiteral("gearshape"), QStringLiteral("2FA37A"), 22, &window);
        auto* dot = new RunningDot(true, &window);
        auto* logo = new Logo(32, &window);
        auto* caps =
            new Keycaps({QStringLiteral("⌃"), QStringLiteral("⇧"), QStringLiteral("K")}, false, &window);
        window.show();

        QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(label);
        QVERIFY(caption);
        QCOMPARE(caption->role(), QAccessible::Heading);
        // The name is the text as written, so a reader doesn't get the upper case that is only
        // drawn.
        QCOMPARE(caption->text(QAccessible::Name), QStringLiteral("General"));
        QVERIFY(!caption->state().invisible);
        // Decorations still have an interface, but its state says invisible even though the
        // widgets are shown, which is how readers are told to pass over them.
        for (QWidget* decoration : std::initializer_list<QWidget*>{tile, dot, logo}) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(decoration);
            QVERIFY(item);
            QVERIFY(item->state().invisible);
        }
        QAccessibleInterface* keys = QAccessible::queryAccessibleInterface(caps);
        QCOMPARE(keys->text(QAccessible::Name), QStringLiteral("⌃ ⇧ K"));
        QVERIFY(!keys->state().invisible);
    }

    void aReaderAskingForAScrollBarThatHidGetsNothing()
    {
        // A reader counted a page's scroll area with its bar showing; the page then
        // redrew itself shorter and the bar hid.
        SectionLabel caption(QStringLiteral("General"));
        QScrollArea area;
        auto* body = new QWidget;
        body->setMinimumSize(100, 2000);
        // The scroll area takes ownership of the body.
        area.setWidget(body);
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QAccessibleInterface* scroller = QAccessible::queryAccessibleInterface(&area);
        QVERIFY(scroller);
        // The viewport comes first and the vertical bar second. The body is only 100 wide in an
        // area of 300, so no horizontal bar adds a third child.
        QTRY_COMPARE(scroller->childCount(), 2);
        QCOMPARE(scroller->child(0)->object(), area.viewport());
        QCOMPARE(scroller->indexOfChild(scroller->child(1)), 1);

        body->setMinimumSize(100, 10);
        // Lowering the minimum alone would leave the body 2000 high, as the area doesn't resize
        // it, and the bar would stay.
        body->resize(100, 10);
        QTRY_COMPARE(scroller->childCount(), 1);
        // 1 is the index the bar had a moment ago; the others are just past it, far past it and
        // negative. Each must give null.
        for (int index : {1, 2, 1 << 24, -1})
            QVERIFY2(!scroller->child(index), qPrintable(QString::number(index)));
    }

    void logoIsDrawnFromTheResources()
    {
        Logo logo(48);
        QCOMPARE(logo.size(), QSize(48, 48));
        const QImage image = Logo::render(96);
        QCOMPARE(image.size(), QSize(96, 96));
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
        // An empty image would pass the corner check as well; this opaque point shows that
        // something was drawn.
        QCOMPARE(image.pixelColor(48, 30).alpha(), 255);
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file follows because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(SharedViewsTest)
#include "SharedViewsTest.moc"
