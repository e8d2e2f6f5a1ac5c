/*
 * Checks the widgets that show and choose a space's look: badge and colour pickers, the round play
 * and stop button, and the icon. Rules that need no widget, such as the badge after a choice or
 * the button's measures, are called as static functions. The rest is driven by clicks and read
 * back from state, signals and rendered pixels. A visible picker is needed where isVisible() is
 * tested, and the event loop has to run where a fade or spinner must advance.
 */
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "Rendering.h"
#include "SampleSpaces.h"

#include "builder/IconComposer.h"
#include "ui/foundation/BadgePicker.h"
#include "ui/foundation/ColorSwatch.h"
#include "ui/foundation/ColorSwatchPicker.h"
#include "ui/foundation/EmojiGrid.h"
#include "ui/foundation/EmojiTile.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/SpaceIcon.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QStyle>

using namespace ovl;
using test::near;
using test::rendered;

namespace {

// The first emoji on offer, and therefore the one chosen when Emoji is picked without an earlier
// emoji.
const QString kBriefcase = QStringLiteral("\U0001F4BC");
const QString kRocket = QStringLiteral("\U0001F680");

// The tile of the grid that shows `emoji`.
EmojiTile* tileOf(const BadgePicker& picker, const QString& emoji)
{
    for (EmojiTile* tile : picker.grid()->tiles())
        if (tile->emoji() == emoji)
            return tile;
    // Null when the grid does not offer the emoji. Callers click the result directly, so they must
    // ask for one that is on offer.
    return nullptr;
}

// Returns every selected tile instead of the first, so that a tile left selected by mistake shows
// up as a second entry.
QList<EmojiTile*> selectedTiles(const BadgePicker& picker)
{
    QList<EmojiTile*> selected;
    for (EmojiTile* tile : picker.grid()->tiles())
        if (tile->isSelected())
            selected << tile;
    return selected;
}

} // namespace

class SpaceViewsTest : public QObject {
    Q_OBJECT

private slots:
    void badgePickerOffersSixteenEmojiInOrder()
    {
        const QStringList& emoji = BadgePicker::emoji();
        QCOMPARE(emoji.size(), 16);
        QCOMPARE(emoji.first(), kBriefcase);
        // A family is one entry made of three people joined by U+200D, so it must be handled as a
        // whole string and never as a single code point.
        QCOMPARE(emoji[5], QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"));
        // The star includes its variation selector U+FE0F. Strings are compared exactly, so a
        // badge stored without it would match no tile.
        QCOMPARE(emoji[10], QStringLiteral("\u2B50\uFE0F"));
        QCOMPARE(emoji.last(), QStringLiteral("\U0001F916"));
        QCOMPARE(EmojiTile::accessibilityLabel(kRocket), QStringLiteral("Emoji ") + kRocket);
    }

    void choosingASegmentSetsTheBadge()
    {
        using Kind = SpaceBadge::Kind;
        const SpaceBadge rocket = SpaceBadge::emoji(kRocket.toStdString());
        // Coming from a letter there is no emoji to keep, so the first on offer is used. A badge
        // that is already an emoji stays as it is.
        QCOMPARE(BadgePicker::badgeAfterChoosing(Kind::Emoji, SpaceBadge::letter()),
                 SpaceBadge::emoji(kBriefcase.toStdString()));
        QCOMPARE(BadgePicker::badgeAfterChoosing(Kind::Emoji, rocket), rocket);
        QCOMPARE(BadgePicker::badgeAfterChoosing(Kind::None, rocket), SpaceBadge::none());
        QCOMPARE(BadgePicker::badgeAfterChoosing(Kind::Letter, rocket), SpaceBadge::letter());
        QVERIFY(BadgePicker::isTileSelected(rocket, kRocket));
        QVERIFY(!BadgePicker::isTileSelected(SpaceBadge::letter(), kRocket));
    }

    void badgePickerSwitchesBetweenLetterEmojiAndNone()
    {
        BadgePicker picker;
        picker.setColorHex(QStringLiteral("3B8FD9"));
        picker.setBadge(SpaceBadge::letter());
        // isVisible() is true only when all parents are shown too, so without this the grid would
        // count as invisible in every state.
        picker.show();
        // The spy starts after the first setBadge, so it counts nothing but what the clicks below
        // cause.
        QSignalSpy changes(&picker, &BadgePicker::badgeChanged);
        QCOMPARE(picker.segments()->checkedId(), int(SpaceBadge::Kind::Letter));
        QVERIFY(!picker.grid()->isVisible());

        picker.segments()->button(int(SpaceBadge::Kind::Emoji))->click();
        QCOMPARE(picker.badge(), SpaceBadge::emoji(kBriefcase.toStdString()));
        QVERIFY(picker.grid()->isVisible());
        QCOMPARE(selectedTiles(picker), QList<EmojiTile*>{tileOf(picker, kBriefcase)});

        tileOf(picker, kRocket)->click();
        QCOMPARE(picker.badge(), SpaceBadge::emoji(kRocket.toStdString()));
        QCOMPARE(selectedTiles(picker), QList<EmojiTile*>{tileOf(picker, kRocket)});

        // After None, Emoji starts again from the briefcase.
        picker.segments()->button(int(SpaceBadge::Kind::None))->click();
        QCOMPARE(picker.badge(), SpaceBadge::none());
        QVERIFY(!picker.grid()->isVisible());
        picker.segments()->button(int(SpaceBadge::Kind::Emoji))->click();
        QCOMPARE(picker.badge(), SpaceBadge::emoji(kBriefcase.toStdString()));
        // One change for each effective click: Emoji, the rocket, None, and Emoji again.
        QCOMPARE(changes.count(), 4);
        QCOMPARE(changes.last().first().value<SpaceBadge>(), SpaceBadge::emoji(kBriefcase.toStdString()));

        // Choosing the segment already shown changes nothing.
        picker.segments()->button(int(SpaceBadge::Kind::Emoji))->click();
        QCOMPARE(changes.count(), 4);
    }

    void anEmojiFromElsewhereShowsTheGridWithNothingChosen()
    {
        BadgePicker picker;
        picker.setBadge(SpaceBadge::emoji("\U0001F99C"));
        picker.show();
        QCOMPARE(picker.segments()->checkedId(), int(SpaceBadge::Kind::Emoji));
        QVERIFY(picker.grid()->isVisible());
        // This emoji is not among the sixteen, so no tile may be marked, not even the briefcase
        // that a fresh choice would start from.
        QVERIFY(selectedTiles(picker).isEmpty());
    }

    void emojiGridFitsItsColumnsToTheWidth()
    {
        QCOMPARE(EmojiGrid::columns(30), 1);
        // Tiles are 30 wide with gaps of 6, so n columns need 36n - 6. Two columns need 66, which
        // is why 65 still gives one.
        QCOMPARE(EmojiGrid::columns(65), 1);
        QCOMPARE(EmojiGrid::columns(66), 2);
        EmojiGrid grid(BadgePicker::emoji());
        // 8 columns: 8 × 30 + 7 × 6; two rows.
        QCOMPARE(grid.sizeHint(), QSize(282, 66));
        // A width of 66 gives two columns, so sixteen tiles make 8 rows of 36, less the gap after
        // the last.
        QCOMPARE(grid.heightForWidth(66), 8 * 36 - 6);
    }

    void colorSwatchPickerMarksThePresetOfTheSelection()
    {
        // The index is found whatever the case of the hex digits; a colour that is no preset has
        // no index.
        QCOMPARE(ColorSwatchPicker::selectedIndex(QStringLiteral("2fa37a")), std::optional<qsizetype>(3));
        QCOMPARE(ColorSwatchPicker::selectedIndex(QStringLiteral("123456")), std::nullopt);
        QVERIFY(ColorSwatchPicker::isSelected(QStringLiteral("e5484d"), QStringLiteral("E5484D")));

        ColorSwatchPicker picker(20);
        QCOMPARE(picker.swatches().size(), 10);
        QCOMPARE(picker.swatches().first()->toolTip(), QStringLiteral("Blue"));
        QCOMPARE(picker.swatches().last()->accessibleName(), QStringLiteral("Graphite"));
        // A dot of 20 has 3 points of padding on each side, the room in which the ring is drawn.
        QCOMPARE(picker.swatches().first()->size(), QSize(26, 26));

        picker.setSelection(QStringLiteral("2fa37a"));
        QVERIFY(picker.swatches()[3]->isSelected());
        picker.setSelection(QStringLiteral("123456"));
        // A colour that is no preset must also clear the mark left by the one before it.
        for (ColorSwatch* swatch : picker.swatches())
            QVERIFY(!swatch->isSelected());

        QSignalSpy changes(&picker, &ColorSwatchPicker::selectionChanged);
        picker.swatches()[3]->click();
        QCOMPARE(changes.count(), 1);
        // A click reports the preset's own spelling in capitals, not the lower-case form that was
        // set earlier.
        QCOMPARE(changes.first().first().toString(), QStringLiteral("2FA37A"));
        QCOMPARE(picker.selection(), QStringLiteral("2FA37A"));
        QVERIFY(picker.swatches()[3]->isSelected());
        QVERIFY(picker.swatches()[3]->isChecked());
        // A second click keeps it chosen.
        picker.swatches()[3]->click();
        QVERIFY(picker.swatches()[3]->isSelected());
    }

    void aSelectedSwatchShowsARingAroundItsDot()
    {
        ColorSwatchPicker picker(20);
        picker.setSelection(QStringLiteral("E5484D"));
        // Swatch 1 has the selected colour and swatch 0 does not. Column 13 is the middle of the
        // 26 points, so the pixel at (13, 1) lies on the ring at the top edge.
        const QImage chosen = rendered(*picker.swatches()[1]);
        const QImage other = rendered(*picker.swatches()[0]);
        // The ring runs through the padding, 1 point in from the edge.
        QVERIFY(near(chosen.pixelColor(13, 1), QColor(0xE5, 0x48, 0x4D), 40));
        QCOMPARE(other.pixelColor(13, 1).alpha(), 0);
        QVERIFY(near(other.pixelColor(13, 13), QColor(0x3B, 0x8F, 0xD9)));
        QCOMPARE(picker.swatches()[1]->shownSelection(), 1.0);

        // A click moves the ring over with a short fade; a change from elsewhere is immediate.
        picker.swatches()[0]->click();
        // Read before the event loop runs again, so the fade has started but cannot have finished:
        // the new ring is not yet full and the old one not yet gone.
        QVERIFY(picker.swatches()[0]->shownSelection() < 1.0);
        QVERIFY(picker.swatches()[1]->shownSelection() > 0.0);
        // Waiting here runs the event loop, which lets the fade go on. When the new ring is full,
        // the old one has to be gone as well.
        QTRY_COMPARE(picker.swatches()[0]->shownSelection(), 1.0);
        QCOMPARE(picker.swatches()[1]->shownSelection(), 0.0);
        QCOMPARE(rendered(*picker.swatches()[0]).pixelColor(13, 1).alpha(), 255);
        picker.setSelection(QStringLiteral("E5484D"));
        // Checked without any wait, since a selection set from code must not fade.
        QCOMPARE(picker.swatches()[0]->shownSelection(), 0.0);
        QCOMPARE(picker.swatches()[1]->shownSelection(), 1.0);
    }

    void playStopButtonLooks()
    {
        // The first three arguments are running, busy and hovering, in that order.
        const auto stopped = PlayStopButton::look(false, false, false, "2FA37A", 30, ColorScheme::Light);
        QCOMPARE(stopped.fill, QColor(0x2F, 0xA3, 0x7A));
        QCOMPARE(QString(stopped.symbol), QStringLiteral("play.fill"));
        QCOMPARE(stopped.symbolColor, QColor(Qt::white));
        // The symbol scales with the diameter: for 30 it is 10.8 points large and moved 0.9 to the
        // right.
        QCOMPARE(stopped.symbolPoints, 0.36 * 30);
        QCOMPARE(stopped.symbolShift, 0.03 * 30);
        QCOMPARE(stopped.shadow.alpha(), qRound(0.35 * 255));
        QCOMPARE(stopped.help, QStringLiteral("Open"));
        QCOMPARE(stopped.scale, 1.0);
        QCOMPARE(stopped.shadowBlur, 2.0);

        const auto running = PlayStopButton::look(true, false, true, "2FA37A", 30, ColorScheme::Dark);
        QCOMPARE(running.fill, Palette::graySoft(ColorScheme::Dark));
        QCOMPARE(QString(running.symbol), QStringLiteral("stop.fill"));
        QCOMPARE(running.symbolColor, Palette::text(ColorScheme::Dark));
        QCOMPARE(running.symbolShift, 0.0);
        QCOMPARE(running.shadow.alpha(), 0);
        QCOMPARE(running.help, QStringLiteral("Quit"));
        // Hovering enlarges the button by 7 percent and widens the blur. While running, the shadow
        // colour is fully transparent, so that blur has no visible effect.
        QCOMPARE(running.scale, 1.07);
        QCOMPARE(running.shadowBlur, 5.0);

        // A busy button has no symbol, so code that draws a look must check for null first.
        QVERIFY(PlayStopButton::look(false, true, false, "2FA37A", 24).symbol == nullptr);
        // The spinner grows with the button at diameter / 40: 24 gives 0.6 and 30 gives 0.75.
        QCOMPARE(PlayStopButton::look(false, true, false, "2FA37A", 24).spinnerScale, 0.6);
        QCOMPARE(PlayStopButton::look(false, true, false, "2FA37A", 30).spinnerScale, 0.75);
    }

    void aBusyButtonShowsTheSpinnerAndIgnoresClicks()
    {
        PlayStopButton button(30);
        button.setColorHex(QStringLiteral("2FA37A"));
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // This click has to count first. It proves that the spot can be hit, so the unchanged
        // count later is due to the busy state.
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.circleRect().center().toPoint());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(button.toolTip(), QStringLiteral("Open"));

        const QImage idle = rendered(button);
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.circleRect().center().toPoint());
        QCOMPARE(clicks.count(), 1);
        // The spinner turns: two frames apart in time differ, and neither is the play symbol.
        const QImage first = rendered(button);
        // Lets the event loop run as time passes; without it the two frames could show the spinner
        // at the same angle.
        QTest::qWait(200);
        const QImage later = rendered(button);
        QVERIFY(first != later);
        QVERIFY(first != idle);

        button.setBusy(false);
        button.setRunning(true);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.toolTip(), QStringLiteral("Quit"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Quit"));
    }

    void theButtonIsFilledWithTheSpaceColourOrGrey()
    {
        PlayStopButton button(30);
        button.setColorHex(QStringLiteral("8A6BE0"));
        const QRectF circle = button.circleRect();
        QCOMPARE(circle.size(), QSizeF(30, 30));
        // 11 points left of the centre is inside the radius of 15 but clear of the symbol, so the
        // pixel shows the plain fill.
        const QPoint nearEdge = (circle.center() + QPointF(-11, 0)).toPoint();
        QVERIFY(near(rendered(button).pixelColor(nearEdge), QColor(0x8A, 0x6B, 0xE0)));
        // The play symbol sits a little right of the centre and is white.
        const QImage stopped = rendered(button);
        QVERIFY(near(stopped.pixelColor((circle.center() + QPointF(1, 0)).toPoint()), Qt::white, 10));

        button.setRunning(true);
        const QImage running = rendered(button);
        QVERIFY(near(running.pixelColor(nearEdge), Palette::graySoft(), 4));
        QVERIFY(near(running.pixelColor(circle.center().toPoint()), Palette::text(), 30));
        // No shadow below a running button.
        QCOMPARE(running.pixelColor((circle.center() + QPointF(0, 17)).toPoint()).alpha(), 0);
        // One point outside the circle, where the stopped button's shadow still falls. This uses
        // the image taken before setRunning.
        QVERIFY(stopped.pixelColor((circle.center() + QPointF(0, 16)).toPoint()).alpha() > 0);
    }

    void hoveringGrowsTheButton()
    {
        PlayStopButton button(30);
        button.show();
        // Enter and leave are sent as events, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovering());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QVERIFY(!button.isHovering());
    }

    void spaceIconShowsTheComposedPreview()
    {
        test::TestEnvironment env;
        test::FixtureBundle bundle;
        const auto app = bundle.write(env.makeFolder("Applications"));
        Space space = test::sampleSpace("Work");
        space.source.path = app.string();
        space.badge = SpaceBadge::emoji(kRocket.toStdString());

        SpaceIcon icon(space, 40);
        QCOMPARE(icon.size(), QSize(40, 40));
        // The expected picture comes from the same composer with the same path, style and size, so
        // this checks what the icon passes on and not how the picture looks.
        const QImage preview = IconComposer::preview(app, IconComposer::style(space), 40);
        QCOMPARE(icon.image(1.0), preview);

        // A missing app still shows what the composer gives for its path.
        Space gone = space;
        gone.source.path = (env.root() / "Gone.app").string();
        icon.setSpace(gone);
        // Two null images would be equal, so the comparison below would prove nothing without this
        // check.
        QVERIFY(!icon.image(1.0).isNull());
        QCOMPARE(icon.image(1.0), IconComposer::preview(gone.source.path, IconComposer::style(gone), 40));
        QCOMPARE(rendered(icon).size(), QSize(40, 40));
    }
};

QTEST_MAIN(SpaceViewsTest)
#include "SpaceViewsTest.moc"
