/*
 * Exercises the building of a Space's taskbar icon, from colour and badge text to finished pixels,
 * .icns files and cached previews. Small pictures drawn here go through IconComposer, and single
 * pixels at known coordinates on a 1024-pixel canvas are then compared with expected colours. A
 * flat square and a tile with transparent margins represent the two shapes that decide whether a
 * ring is drawn. Tests that touch the disk work in a test::TestEnvironment, and those that need an
 * app write a FixtureBundle into it.
 */
#include "FixtureBundle.h"
#include "QtTestSupport.h"

#include "builder/IconComposer.h"
#include "model/Space.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

QImage fullSquareIcon()
{
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x20, 0x40, 0xC0));
    return image;
}

// An icon in the usual shape: a rounded tile with transparent margins.
QImage tileIcon()
{
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // The tile spans 100 to 924 on both axes. Shrunk to 0.88 about the centre, its left edge moves
    // from 100 to 512 - 412 * 0.88, about 149; the ring test picks its pixels around these two
    // edges.
    tile.addRoundedRect(QRectF(100, 100, 824, 824), 185, 185);
    painter.fillPath(tile, QColor(0x20, 0x40, 0xC0));
    return image;
}

// Allows for antialiasing and scaling by giving each colour channel its own tolerance. Alpha is
// left out, so tests that care about transparency check alpha() separately.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels inside the badge's inner disc (design centre 804, 218 from the bottom).
QList<QColor> innerDiscPixels(const QImage& image)
{
    QList<QColor> pixels;
    const QPointF centre(804, 1024 - 218);
    // Takes every fourth pixel both ways. The bounds just enclose the circle of radius 160 around
    // (804, 806), which yields about 5000 samples, so the minimum counts of 20 and 50 used below
    // are small shares.
    for (int y = 640; y < 972; y += 4)
        for (int x = 640; x < 968; x += 4)
            if (QLineF(centre, QPointF(x, y)).length() < 160)
                pixels << image.pixelColor(x, y);
    return pixels;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs a slot ending in _data to fill the table for the slot of the same name, which then
// runs once per row. Column names and types must match the QFETCH lines there.
class IconComposerTest : public QObject {
    Q_OBJECT

private slots:
    void spaceColorParsing_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QColor>("expected");
        const QColor fallback(0xE5, 0x48, 0x4D);
        QTest::newRow("green") << "00FF00" << QColor(0, 255, 0);
        QTest::newRow("lower case with plus") << "+00ff00" << QColor(0, 255, 0);
        QTest::newRow("top byte ignored") << "FF00FF00" << QColor(0, 255, 0);
        QTest::newRow("number sign") << "#00FF00" << fallback;
        QTest::newRow("beyond F") << "GG0000" << fallback;
        QTest::newRow("empty") << "" << fallback;
        // Nine digits make 2 to the power of 32, one more than 32 bits hold. The result is the
        // fallback, not a value cut down to black.
        QTest::newRow("too big for 32 bits") << "100000000" << fallback;
    }
    void spaceColorParsing()
    {
        QFETCH(QString, hex);
        QFETCH(QColor, expected);
        QCOMPARE(IconComposer::spaceColor(hex), expected);
    }

    void emojiTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emoji");
        QTest::newRow("rocket") << QString::fromUtf8("\U0001F680") << true;
        QTest::newRow("watch") << QString::fromUtf8("\u231A") << true;
        QTest::newRow("smile symbol") << QString::fromUtf8("\u263A") << true;
        QTest::newRow("letter") << "A" << false;
        QTest::newRow("digit") << "7" << false;
        QTest::newRow("hash") << "#" << false;
        QTest::newRow("copyright") << QString::fromUtf8("\u00A9") << false;
        QTest::newRow("trade mark") << QString::fromUtf8("\u2122") << false;
    }
    void emojiTest()
    {
        QFETCH(QString, text);
        QFETCH(bool, emoji);
        QCOMPARE(IconComposer::isEmoji(text), emoji);
    }

    void transparentMargins()
    {
        QVERIFY(IconComposer::hasTransparentMargins(tileIcon()));
        QVERIFY(!IconComposer::hasTransparentMargins(fullSquareIcon()));
        QVERIFY(!IconComposer::hasTransparentMargins(QImage(1024, 1024, QImage::Format_ARGB32_Premultiplied)
                                                         .copy()
                                                         .convertToFormat(QImage::Format_ARGB32)));
    }

    void ringOnlyAroundIconsWithMargins()
    {
        const QColor green(0, 255, 0);
        // Full-square icon: no ring even when asked, drawn full size.
        auto plain = IconComposer::render(fullSquareIcon(), {"00FF00", std::nullopt, true}, 1024);
        QVERIFY(plain);
        // The style asks for a ring, so this shows that the missing margins decide. Shrunk to
        // 0.88, the square would begin at about 61 and leave (2, 2) uncovered.
        QVERIFY(near(plain->pixelColor(2, 2), QColor(0x20, 0x40, 0xC0)));
        QVERIFY(near(plain->pixelColor(119, 512), QColor(0x20, 0x40, 0xC0)));

        // Tile with margins and a ring: white inner ring, Space-coloured outer ring,
        // the icon shrunk to 0.88.
        auto ringed = IconComposer::render(tileIcon(), {"00FF00", std::nullopt, true}, 1024);
        QVERIFY(ringed);
        // At mid-height the shrunk tile begins at about 149, so x = 140 falls in the white ring
        // beside it and x = 119 in the coloured ring further out.
        QVERIFY2(near(ringed->pixelColor(119, 512), green), "outer ring in the Space colour");
        QVERIFY2(near(ringed->pixelColor(140, 512), Qt::white), "inner ring in white");
        QVERIFY(near(ringed->pixelColor(512, 512), QColor(0x20, 0x40, 0xC0)));
        QCOMPARE(ringed->pixelColor(30, 30).alpha(), 0);

        // Tile without the ring: drawn full size, nothing around it.
        auto unringed = IconComposer::render(tileIcon(), {"00FF00", std::nullopt, false}, 1024);
        QCOMPARE(unringed->pixelColor(90, 512).alpha(), 0);
        QVERIFY(near(unringed->pixelColor(105, 512), QColor(0x20, 0x40, 0xC0)));
    }

    void badgeDrawsLettersAndEmoji()
    {
        const QColor green(0, 255, 0);
        auto none = IconComposer::render(tileIcon(), {"00FF00", std::nullopt, false}, 1024);
        auto empty = IconComposer::render(tileIcon(), {"00FF00", QString(), false}, 1024);
        // A badge text that is present but empty draws no badge, just like an absent one; the
        // whole pictures are compared.
        QCOMPARE(*none, *empty);

        auto letter = IconComposer::render(tileIcon(), {"00FF00", QStringLiteral("Z"), false}, 1024);
        const auto letterPixels = innerDiscPixels(*letter);
        const auto whites = std::count_if(letterPixels.begin(), letterPixels.end(),
                                          [](QColor c) { return near(c, Qt::white, 20); });
        const auto greens = std::count_if(letterPixels.begin(), letterPixels.end(),
                                          [&](QColor c) { return near(c, green, 60); });
        QVERIFY2(whites > 20, "the letter is drawn in white on the disc");
        QVERIFY2(greens > 50, "the disc is filled with the Space colour");
        // The white rim of the disc sits between the inner disc and the disc's edge.
        QVERIFY(near(letter->pixelColor(804 - 187, 1024 - 218), Qt::white, 20));

        auto rocket =
            IconComposer::render(tileIcon(), {"00FF00", QString::fromUtf8("\U0001F680"), false}, 1024);
        const auto rocketPixels = innerDiscPixels(*rocket);
        // Counts pixels that are neither white nor green. The tolerance of 90 around green also
        // discards mixtures such as (80, 255, 80) from antialiased edges.
        const auto coloured = std::count_if(rocketPixels.begin(), rocketPixels.end(), [&](QColor c) {
            return !near(c, Qt::white, 30) && !near(c, green, 90);
        });
        QVERIFY2(coloured > 20, "the emoji is drawn in its own colours");
    }

    void theBadgesShadowSpreadsAroundTheDiscAndNoFurther()
    {
        // With a fully transparent source, whatever is visible in the result belongs to the badge
        // or its shadow.
        QImage clear(64, 64, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        const auto icon = IconComposer::render(clear, {"00FF00", QStringLiteral("Z"), false}, 1024);
        QVERIFY(icon);
        // The disc spans 604 to 1004 across and 606 to 1006 down; its shadow falls 10
        // lower and fades out over about 30 pixels.
        const struct {
            int x, y;
            bool shaded;
        } points[] = {
            {804, 1016, true}, // under the disc
            {590, 806, true},  // just left of it
            {580, 806, true},  // further out, fainter
            {560, 806, false}, // past the blur
            {804, 590, true},  // just above it
            {804, 560, false}, // above it, past the blur
            {100, 100, false}, // far away
        };
        // The lowered shadow has its top edge at 616, not 606: y = 590 is 26 above that and still
        // shaded, while y = 560 is 56 above and clear. To the left, x = 590, 580 and 560 lie 14,
        // 24 and 44 outside the disc's edge at 604.
        for (const auto& point : points)
            QCOMPARE(icon->pixelColor(point.x, point.y).alpha() > 0, point.shaded);
        // The shadow must fade with distance; a band of even alpha would also satisfy the table.
        QVERIFY(icon->pixelColor(590, 806).alpha() > icon->pixelColor(580, 806).alpha());
    }

    void writesEveryIcnsSizeWithoutTemporaryFiles()
    {
        test::TestEnvironment env;
        // Without an icon tool nothing goes through a temporary folder, so none is needed.
        env.setVariable("TMPDIR", env.writeFile("not-a-folder", "").string());
        const fs::path destination = env.root() / "OmbrivelIcon.icns";
        env.writeFile("OmbrivelIcon.icns", "stale");

        // The destination already holds a file, which has to be replaced and not kept or reported
        // as an error.
        IconComposer::writeIcns(tileIcon(), {"E5484D", QStringLiteral("W"), true}, destination);

        QImageReader reader(QString::fromStdString(destination.string()));
        QCOMPARE(reader.imageCount(), 6);
        QList<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            sizes << reader.read().width();
        }
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{16, 32, 128, 256, 512, 1024}));
    }

    void unwritableDestinationFails()
    {
        test::TestEnvironment env;
        try {
            IconComposer::writeIcns(tileIcon(), {"E5484D", std::nullopt, false},
                                    env.root() / "missing/Icon.icns");
            QFAIL("writing into a missing folder must fail");
        } catch (const IconComposer::IconError& error) {
            QCOMPARE(error.kind(), IconComposer::IconError::Kind::cannotWrite);
            QCOMPARE(QString::fromUtf8(error.what()),
                     QString::fromUtf8("Couldn\u2019t save the taskbar icon."));
        }
    }

    void sourceIconOfABundle()
    {
        test::TestEnvironment env;
        test::FixtureBundle withIcon;
        withIcon.iconName = "AppIcon";
        // The PNG is smaller than the expected result, so the size check below shows that
        // sourceIcon scales up.
        const QByteArray png = pngOf(tileIcon().scaled(256, 256));
        withIcon.iconPng = png.toStdString();
        const fs::path app = withIcon.write(env.root());
        auto icon = IconComposer::sourceIcon(app);
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSize(1024, 1024));
        QVERIFY(near(icon->pixelColor(512, 512), QColor(0x20, 0x40, 0xC0)));

        test::FixtureBundle bare;
        bare.bundleName = "Bare";
        // This bundle is given no icon, and sourceIcon still has to return a full-size picture
        // instead of an empty optional.
        auto fallback = IconComposer::sourceIcon(bare.write(env.root()));
        QVERIFY(fallback);
        QCOMPARE(fallback->size(), QSize(1024, 1024));
    }

    void styleOfASpace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("badge"); // 0 letter, 1 emoji, 2 none
        QTest::addColumn<QString>("expected");
        QTest::newRow("first letter") << "work" << 0 << "W";
        QTest::newRow("trimmed") << QString::fromUtf8(" \t\u00A0élan ") << 0 << QString::fromUtf8("É");
        QTest::newRow("blank") << " \t " << 0 << "?";
        QTest::newRow("line break is not trimmed") << "\nx" << 0 << "\n";
        QTest::newRow("line separator is not trimmed")
            << QString::fromUtf8("\u2028x") << 0 << QString::fromUtf8("\u2028");
        // Two regional indicator code points, four UTF-16 units, form one visible character;
        // cutting after the first would break the flag.
        QTest::newRow("flag is one character")
            << QString::fromUtf8("\U0001F1E9\U0001F1EA de") << 0 << QString::fromUtf8("\U0001F1E9\U0001F1EA");
        QTest::newRow("emoji") << "work" << 1 << QString::fromUtf8("\U0001F680");
        QTest::newRow("none") << "work" << 2 << QString();
    }

    void styleOfASpace()
    {
        QFETCH(QString, name);
        QFETCH(int, badge);
        QFETCH(QString, expected);
        Space space;
        space.name = name.toStdString();
        space.colorHex = "2FA37A";
        space.showsRing = true;
        space.badge = badge == 0   ? SpaceBadge::letter()
                      : badge == 1 ? SpaceBadge::emoji("\U0001F680")
                                   : SpaceBadge::none();
        const IconStyle style = IconComposer::style(space);
        QCOMPARE(style.colorHex, QStringLiteral("2FA37A"));
        QVERIFY(style.showsRing);
        // No badge is expressed by an absent text, not an empty one, so the expected text of the
        // "none" row is not compared.
        QCOMPARE(style.badgeText.has_value(), badge != 2);
        if (style.badgeText)
            QCOMPARE(*style.badgeText, expected);
    }

    void iconutilMakesTheFileWhenItSucceeds()
    {
        test::TestEnvironment env;
        const fs::path destination = env.root() / "OmbrivelIcon.icns";
        std::vector<std::string> seen;
        long pngFiles = 0;
        SystemTools tools = SystemTools::standard();
        // This lambda takes the tool's place. It counts the folder's files during the call because
        // writeIcns removes the folder before returning, and it writes to the same path as
        // destination. It captures by reference, so env, seen and pngFiles must outlive tools.
        tools.useBuiltIn(SystemTool::iconutil, [&](const std::vector<std::string>& arguments) {
            seen = arguments;
            pngFiles = std::distance(fs::directory_iterator(arguments[2]), fs::directory_iterator());
            env.writeFile("OmbrivelIcon.icns", "from iconutil");
            Shell::Result result;
            result.status = 0;
            return result;
        });
        IconComposer::writeIcns(tileIcon(), {"E5484D", QStringLiteral("W"), false}, destination, tools);
        // Checked first because QCOMPARE leaves the slot on failure, which keeps the indexing
        // below within bounds.
        QCOMPARE(seen.size(), std::size_t{5});
        // An iconset holds five sizes, 16, 32, 128, 256 and 512, each at single and double
        // density.
        QCOMPARE(pngFiles, 10L);
        QCOMPARE(seen[0], std::string("-c"));
        QVERIFY(seen[2].ends_with(".iconset"));
        QCOMPARE(seen[4], destination.string());
        QCOMPARE(test::readFile(destination), std::string("from iconutil"));
        QVERIFY(!fs::exists(seen[2]));

        // A failing iconutil leaves the work to the direct writer.
        tools.useBuiltIn(SystemTool::iconutil, [](const std::vector<std::string>&) {
            Shell::Result result;
            result.status = 1;
            return result;
        });
        IconComposer::writeIcns(tileIcon(), {"E5484D", QStringLiteral("W"), false}, destination, tools);
        // The destination still held the text from the first run, so six readable pictures show
        // that it was overwritten.
        QCOMPARE(QImageReader(QString::fromStdString(destination.string())).imageCount(), 6);
    }

    void previewsRenderAtBucketSizesAtDoubleDensity_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        QTest::newRow("tiny") << 4.0 << 64;
        QTest::newRow("20 points") << 20.0 << 64;
        QTest::newRow("32 points") << 32.0 << 64;
        QTest::newRow("fraction rounds up") << 32.2 << 128;
        QTest::newRow("128 points") << 128.0 << 256;
        QTest::newRow("600 points") << 600.0 << 1024;
        QTest::newRow("beyond the largest") << 5000.0 << 1024;
    }
    void previewsRenderAtBucketSizesAtDoubleDensity()
    {
        QFETCH(double, points);
        QFETCH(int, pixels);
        // Points are doubled, then rounded up to a bucket between 64 and 1024: 20 gives 40 and so
        // 64, 32.2 gives 64.4 and so 128, and 600 gives 1200, which is capped at 1024.
        QCOMPARE(IconComposer::previewPixels(points), pixels);
    }

    void previewsAreCachedByStyle()
    {
        test::TestEnvironment env;
        test::FixtureBundle withIcon;
        withIcon.iconName = "AppIcon";
        withIcon.iconPng = pngOf(tileIcon().scaled(256, 256)).toStdString();
        const fs::path app = withIcon.write(env.root());

        const IconStyle plain{"2FA37A", std::nullopt, false};
        const QImage small = IconComposer::preview(app, plain, 20);
        QCOMPARE(small.size(), QSize(64, 64));
        QCOMPARE(small.devicePixelRatio(), 2.0);
        QCOMPARE(small.deviceIndependentSize(), QSizeF(32, 32));
        // Same app and style as before, yet a larger picture: the size has to tell cached previews
        // apart as well.
        QCOMPARE(IconComposer::preview(app, plain, 600).size(), QSize(1024, 1024));

        // Only the ring differs, and it is drawn: the two are kept apart.
        IconStyle ringed = plain;
        ringed.showsRing = true;
        const QImage withRing = IconComposer::preview(app, ringed, 20);
        QVERIFY(withRing != small);
        QCOMPARE(IconComposer::preview(app, plain, 20), small);

        // A cached rendering outlives the bundle it was drawn from.
        const QImage badged = IconComposer::preview(app, {"2FA37A", QStringLiteral("W"), false}, 20);
        // With the bundle gone its icon cannot be read again, so an equal picture afterwards means
        // the earlier rendering was reused.
        fs::remove_all(app);
        QCOMPARE(IconComposer::preview(app, {"2FA37A", QStringLiteral("W"), false}, 20), badged);
    }

    void stylesAreValuesWithHashes()
    {
        const IconStyle a{"E5484D", QStringLiteral("W"), true};
        IconStyle b = a;
        QCOMPARE(a, b);
        // Equal styles must hash alike to work as hash keys. Differing hashes for unequal styles
        // are more than qHash requires in general; here they show that showsRing goes into the
        // hash.
        QCOMPARE(qHash(a), qHash(b));
        b.showsRing = false;
        QVERIFY(!(a == b));
        QVERIFY(qHash(a) != qHash(b));
    }
};

// Drawing text needs a GUI application object, which QTEST_MAIN creates before the slots run when
// Qt Gui is linked.
QTEST_MAIN(IconComposerTest)
#include "IconComposerTest.moc"
