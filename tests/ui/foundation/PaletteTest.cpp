/*
 * Checks how colour texts are read, how ink and tint are mixed from them for light and dark, which
 * values the palette holds, and how symbols are drawn in a given colour. Functions called without
 * a scheme take it from the application's palette, state shared by the whole process. The scheme
 * test changes that palette, so cleanup puts the standard one back after each test.
 */
#include "ui/foundation/Palette.h"
#include "Rendering.h"

#include "ui/foundation/HexColor.h"
#include "ui/foundation/Symbol.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTest>

using namespace ovl;
using test::paletteWithWindow;

namespace {

// What colorFromHex gives for a text it cannot read. It equals E5484D, which the tests below also
// write as text.
const QColor kFallback(0xE5, 0x48, 0x4D);

// QColor::fromRgb ignores the top byte, so a value such as 0x3B8FD9 gives an opaque colour.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// Compares in 8-bit components, as colours are drawn.
bool sameColor(const QColor& a, const QColor& b)
{
    // QColor stores 16 bits a component and its own comparison looks at all of them, so two mixes
    // that draw alike could still count as different.
    return a.toRgb().rgba() == b.toRgb().rgba();
}

} // namespace

class PaletteTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void colorFromHexReadsColourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("empty") << "" << kFallback;
        // Nothing is left once the marks and blanks around the text are taken off.
        QTest::newRow("only marks") << "# # #" << kFallback;
        QTest::newRow("marks and blanks around") << " #3b8fd9 " << rgb(0x3B8FD9);
        QTest::newRow("two marks before, one after") << "##3B8FD9#" << rgb(0x3B8FD9);
        // Only the ends are trimmed; a blank between digits makes the text unreadable.
        QTest::newRow("inner blank") << "3B 8FD9" << kFallback;
        QTest::newRow("tab is not trimmed") << "\t3B8FD9" << kFallback;
        // Three digits are not doubled as in CSS: ABC is the number 0x000ABC, with red 0, green
        // 0x0A and blue 0xBC.
        QTest::newRow("short form is a number") << "ABC" << rgb(0x000ABC);
        QTest::newRow("top byte ignored") << "FF3B8FD9" << rgb(0x3B8FD9);
        // Nine digits here give a number above 0xFFFFFFFF, which is refused. The eight digits of
        // the row before still fit, and only their lower 24 bits count.
        QTest::newRow("above 32 bits") << "1FF3B8FD9" << kFallback;
        QTest::newRow("plus sign") << "+3B8FD9" << rgb(0x3B8FD9);
        // A minus sign is accepted as long as the value is zero; minus one falls back.
        QTest::newRow("minus zero") << "-0" << rgb(0x000000);
        QTest::newRow("minus zeros") << "-000" << rgb(0x000000);
        QTest::newRow("minus one") << "-1" << kFallback;
        QTest::newRow("lone sign") << "+" << kFallback;
        QTest::newRow("two signs") << "+-0" << kFallback;
        QTest::newRow("letters beyond F") << "GG0000" << kFallback;
        // The limit is on the value, not on the number of digits: these twelve amount to 255,
        // which is plain blue.
        QTest::newRow("leading zeros beyond eight digits") << "0000000000FF" << rgb(0x0000FF);
    }
    void colorFromHexReadsColourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = colorFromHex(text);
        QVERIFY2(sameColor(color, expected), qPrintable(color.name() + " != " + expected.name()));
        // Opaque in each row, also where the text carries a top byte or cannot be read.
        QCOMPARE(color.alpha(), 255);
        // The same text as UTF-8 reads alike.
        QVERIFY(sameColor(colorFromHex(text.toStdString()), expected));
    }

    void inkAndTintFollowTheScheme()
    {
        const QColor base = rgb(0x3B8FD9);
        const QColor darkTint = tintColorFromHex("3B8FD9", ColorScheme::Dark);
        QCOMPARE(darkTint.rgb(), base.rgb());
        // In dark the tint is the colour itself at a fifth of full opacity: 0.2 × 255 = 51. In
        // light it is an opaque mix, 88% of the way to white.
        QCOMPARE(darkTint.alpha(), 51);
        QVERIFY(
            sameColor(tintColorFromHex("3B8FD9", ColorScheme::Light), blendedColor(base, 0.88, Qt::white)));
        // 59 + (255 - 59) × 0.88 = 231.48.
        QCOMPARE(tintColorFromHex("3B8FD9", ColorScheme::Light).red(), 231);
        // Ink moves away from the background: 35% towards white in dark, 12% towards black in
        // light.
        QVERIFY(sameColor(inkColorFromHex("3B8FD9", ColorScheme::Dark), blendedColor(base, 0.35, Qt::white)));
        QVERIFY(
            sameColor(inkColorFromHex("3B8FD9", ColorScheme::Light), blendedColor(base, 0.12, Qt::black)));
        // 0xD9 is 217, and 217 × 0.88 = 190.96, which rounds to 191.
        QCOMPARE(inkColorFromHex("3B8FD9", ColorScheme::Light).blue(), qRound(0xD9 * 0.88));
    }

    // colorFromHex takes a leading mark off, but ink and tint read the text as it stands. For them
    // #3B8FD9 is unreadable and ends as the fallback, the same as passing E5484D.
    void inkAndTintDoNotTrimTheirText()
    {
        QVERIFY(sameColor(colorFromHex("#3B8FD9"), rgb(0x3B8FD9)));
        for (const ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
            QVERIFY(sameColor(inkColorFromHex("#3B8FD9", scheme), inkColorFromHex("E5484D", scheme)));
            QVERIFY(sameColor(tintColorFromHex("#3B8FD9", scheme), tintColorFromHex("E5484D", scheme)));
            QVERIFY(sameColor(tintColorFromHex(" 3B8FD9", scheme), tintColorFromHex("", scheme)));
        }
    }

    void paletteEntriesHaveTheirTwoValues()
    {
        QCOMPARE(Palette::accent(ColorScheme::Light).rgb(), rgb(0xE5484D).rgb());
        QCOMPARE(Palette::accent(ColorScheme::Dark).rgb(), rgb(0xF0676E).rgb());
        QCOMPARE(Palette::windowBackground(ColorScheme::Dark).rgb(), rgb(0x1D1718).rgb());
        QCOMPARE(Palette::graySoft(ColorScheme::Light).rgb(), rgb(0xF4EEEE).rgb());
        // This entry has one value for both schemes, unlike the accent above.
        QCOMPARE(Palette::running(ColorScheme::Dark).rgb(), Palette::running(ColorScheme::Light).rgb());
        QCOMPARE(Palette::red(ColorScheme::Dark).rgb(), rgb(0xE5484D).rgb());
        const QLinearGradient gradient = Palette::warmGradient(QRectF(0, 0, 100, 50), ColorScheme::Dark);
        // The gradient runs from the rectangle's top left corner to its bottom right one.
        QCOMPARE(gradient.start(), QPointF(0, 0));
        QCOMPARE(gradient.finalStop(), QPointF(100, 50));
        QCOMPARE(gradient.stops().first().second.rgb(), rgb(0x2A1E20).rgb());
        QCOMPARE(gradient.stops().last().second.rgb(), rgb(0x351F24).rgb());
    }

    void theApplicationPaletteDecidesTheScheme()
    {
        // A dark window colour alone is enough to switch the scheme, and the calls below that name
        // no scheme follow it.
        QApplication::setPalette(paletteWithWindow(QColor(0x2b, 0x2b, 0x2d)));
        QCOMPARE(currentColorScheme(), ColorScheme::Dark);
        QCOMPARE(Palette::text().rgb(), rgb(0xF3E9EA).rgb());
        QCOMPARE(tintColorFromHex("3B8FD9").alpha(), 51);

        QApplication::setPalette(paletteWithWindow(QColor(0xef, 0xef, 0xef)));
        QCOMPARE(currentColorScheme(), ColorScheme::Light);
        QCOMPARE(Palette::text().rgb(), rgb(0x2B1F22).rgb());
        // The tint's alpha tells the schemes apart: opaque in light, 51 in dark.
        QCOMPARE(tintColorFromHex("3B8FD9").alpha(), 255);
    }

    void symbolsAreDrawnInTheirColour()
    {
        const char* names[] = {"play.fill",
                               "stop.fill",
                               "bell.slash.fill",
                               "lock.fill",
                               "xmark",
                               "checkmark",
                               "rectangle.on.rectangle",
                               "gearshape",
                               "sparkles",
                               "plus",
                               "square.on.square.dashed",
                               "macwindow",
                               "power",
                               "plus.square.on.square"};
        const QColor ink(0x12, 0x34, 0x56);
        for (const char* name : names) {
            const QPixmap pixmap = symbolPixmap(name, 16, ink, 2.0);
            QVERIFY2(!pixmap.isNull(), name);
            // A size of 16 at a pixel ratio of 2 makes 32 real pixels a side.
            QCOMPARE(pixmap.size(), QSize(32, 32));
            QCOMPARE(pixmap.devicePixelRatio(), 2.0);
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Only fully opaque pixels are compared. Those on smoothed edges are partly
                    // transparent, and their colour may be off by rounding.
                    if (pixel.alpha() == 255) {
                        ++inked;
                        QVERIFY2(sameColor(pixel, ink), name);
                    }
                }
            // Without this, a symbol that drew nothing would pass, since the loop would have had
            // no pixel to compare.
            QVERIFY2(inked > 20, name);
            QVERIFY2(!symbolIcon(name, ink).isNull(), name);
        }
    }

    void iconsRenderAtTheirSizeAndFadeWhenDisabled()
    {
        const QIcon icon = symbolIcon("stop.fill", Qt::black);
        const QImage normal = icon.pixmap(QSize(24, 24), 1.0).toImage();
        const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(normal.size(), QSize(24, 24));
        QCOMPARE(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
        // The middle of this symbol is filled, so its alpha shows the icon's opacity directly:
        // full when enabled, under half when disabled.
        QCOMPARE(normal.pixelColor(12, 12).alpha(), 255);
        QVERIFY(disabled.pixelColor(12, 12).alpha() < 128);
    }

    void unknownNamesGiveNothing()
    {
        // play.fill is a known name, but not with a folder in front of it: a name is never taken
        // as a path.
        for (const char* name : {"", "no.such.symbol", "../Logo", "symbols/play.fill"}) {
            QVERIFY2(symbolIcon(name, Qt::black).isNull(), name);
            QVERIFY2(symbolPixmap(name, 16, Qt::black, 1.0).isNull(), name);
        }
    }
};

QTEST_MAIN(PaletteTest)
#include "PaletteTest.moc"
