/*
 * Builds the row, chip, button and highlight widgets one at a time and checks their texts, their
 * clicks and the pixels they paint. Rows read their Space through a list model over an AppState,
 * while the chip strip takes the state directly; a test changes the state or starts a copy and
 * looks at what the widget shows. Changes made to the state are mostly visible at once, but news
 * of a real process arrives through the monitor and has to be waited for. State, model and widget
 * are declared in that order, so the widget goes first.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SpaceFixture.h"

#include "model/preferences/Preferences.h"
#include "platform/ByteCountFormatter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Keycaps.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/TextLabels.h"
#include "ui/menubar/HoverHighlight.h"
#include "ui/menubar/MenuRowButton.h"
#include "ui/menubar/MenuSetChip.h"
#include "ui/menubar/MenuSetChips.h"
#include "ui/menubar/MenuSpaceRow.h"
#include "ui/models/SpaceListModel.h"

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
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so the
    // white stays wherever nothing is painted.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString statusOf(const MenuSpaceRow& row)
{
    return row.findChild<QLabel*>("status")->text();
}

bool shows(const MenuSpaceRow& row, const char* part)
{
    // isVisibleTo() asks whether the part would show if the row did, so it also works for rows
    // that are never put on screen.
    return row.findChild<QWidget*>(part)->isVisibleTo(&row);
}

// Stores `spaces` as the state's Spaces and hands the first back.
Space stored(AppState& state, std::vector<Space> spaces)
{
    state.setSpaces(spaces);
    // There has to be at least one Space, as front() of an empty vector is undefined.
    return spaces.front();
}

// A built Space in a state of its own, shown by a row that counts how often it
// closes the popover.
struct RowScene {
    // The members depend on this order. Initialising work fills the state, which has to happen
    // before the row looks its Space up, and the button is found inside the finished row.
    // Destruction runs the other way, so the row goes before the model and the state.
    AppState state;
    SpaceListModel list{state};
    Space work;
    int closes = 0;
    MenuSpaceRow row;
    PlayStopButton* button;

    // The row's callback captures this, so a scene has to stay where it was built and must not be
    // copied or moved.
    explicit RowScene(const test::TestEnvironment& env)
        : work(stored(state, {test::builtSpace(env, "Work")})), row(list, work.id, [this] { ++closes; }),
          button(row.findChild<PlayStopButton*>("playStop"))
    {
    }
};

// Whether the widget draws some pixel close to `color` (antialiased text has a few
// pixels of its full colour).
bool drawsIn(QWidget& widget, const QColor& color)
{
    const QImage image = renderedOverWhite(widget);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The differences of the three channels are added up and must stay below 24: a pixel
            // off by 7 in each gives 21 and counts, one off by 8 gives 24 and doesn't.
            if (qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green()) +
                    qAbs(pixel.blue() - color.blue()) <
                24)
                return true;
        }
    return false;
}

bool isWhite(QRgb pixel)
{
    // Alpha is left out of the comparison; the image was filled with opaque white to begin with.
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

} // namespace

// The menu-bar panel's row widgets, drawn offscreen.
class MenuRowWidgetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // A fresh environment for each test function, so Spaces built by one are not found by another.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void runningRowShowsBuildingThenOpenThenMemory()
    {
        RowScene scene(*m_env);
        // The names bind to the scene's members in the order they are declared. A member added to
        // RowScene has to be added to each of these lists too.
        auto& [state, list, work, closes, row, button] = scene;
        row.show();
        QCOMPARE(statusOf(row), QString("Not open"));
        QVERIFY(!button->isRunning());

        const auto copy = test::runCopy(work);
        // The start is noticed by the monitor and not by the row itself, hence the wait of up to
        // five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(row), QString("Open"), 5000);
        QVERIFY(button->isRunning() && button->isEnabled());

        // Building takes precedence over a running copy in the status text. The button still
        // stands for a running copy but can't be clicked until the build state is gone.
        state.buildCommands().setBuildStates({{work.id, BuildState::building(BuildStep::prepare)}});
        QCOMPARE(statusOf(row), QString("Building\u2026"));
        QVERIFY(button->isBusy() && !button->isEnabled() && button->isRunning());
        // The copy ran on throughout, so the row falls back to "Open" and not to "Not open".
        state.buildCommands().setBuildStates({});
        QCOMPARE(statusOf(row), QString("Open"));

        // Memory is added to the status once watching is switched on, for the bundle ID and path
        // given here.
        state.running().setMemoryWatching(true, {{work.copyBundleID(), work.build->bundlePath}});
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(row).startsWith("Open \u00b7 "), 10000);
        const auto footprint = state.running().footprint(work.id);
        QVERIFY(footprint);
        // The size can't be known beforehand, so the expected text is made from the monitor's own
        // reading with the same formatter.
        QCOMPARE(statusOf(row), QString::fromStdString(
                                    "Open \u00b7 " + platform::ByteCountFormatter::memoryString(*footprint)));
    }

    void stoppedRowFollowsLaunchMarksAndSourceChanges()
    {
        RowScene scene(*m_env);
        auto& [state, list, work, closes, row, button] = scene;
        // The stamp differs from the one the Space was built with, which is what makes the row
        // offer an update.
        state.setSourceStamps({{work.source.path, "changed since the build"}});
        QCOMPARE(statusOf(row), QString("Update ready"));
        // The source still differs from the build here, so this shows that the launch mark
        // outranks the update notice.
        state.running().markLaunching(work.id);
        QCOMPARE(statusOf(row), QString("Opening\u2026"));
        QVERIFY(button->isBusy());
    }

    void titleAndStatusDrawInTheirColours()
    {
        RowScene scene(*m_env);
        auto& [state, list, work, closes, row, button] = scene;
        // The labels need a real size before they can be rendered, and 350 is the panel's width.
        row.resize(350, row.sizeHint().height());
        row.show();
        auto& spaceName = *row.findChild<QLabel*>("spaceName");
        auto& status = *row.findChild<QLabel*>("status");
        QCOMPARE(spaceName.text(), QString("\u00b7 Work"));
        QVERIFY(drawsIn(spaceName, inkColorFromHex(QString::fromStdString(work.colorHex))));
        QVERIFY(drawsIn(status, Palette::secondaryText()));
        // Without this check the green found later could have been there from the start.
        QVERIFY(!drawsIn(status, Palette::green()));

        const auto copy = test::runCopy(work);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(row), QString("Open"), 5000);
        QVERIFY(drawsIn(status, Palette::green()));
    }

    void bellShowsOnlyWhileTheMuteLiesAhead()
    {
        AppState state;
        Space work = test::sampleSpace("Work");
        // A mute that ended a second ago is still stored in the record, so the row has to compare
        // the date with the present and not just look for one.
        work.mutedUntil = currentDate() - std::chrono::seconds(1);
        state.setSpaces({work});
        SpaceListModel list(state);
        MenuSpaceRow row(list, work.id, [] {});
        QVERIFY(!shows(row, "mutedMark"));

        // The row follows the Space's record in the state and looks again when the
        // mute runs out.
        state.updateSpace(
            work.id, [](Space& space) { space.mutedUntil = currentDate() + std::chrono::milliseconds(600); });
        QVERIFY(shows(row, "mutedMark"));
        // Nothing in the state changes during this wait; the date passing is enough to take the
        // bell away.
        QTRY_VERIFY_WITH_TIMEOUT(!shows(row, "mutedMark"), 10000);

        // A mute with no end in sight lies ahead as well, and the bell comes back at once.
        state.updateSpace(work.id, [](Space& space) { space.mutedUntil = kDistantFuture; });
        QVERIFY(shows(row, "mutedMark"));
    }

    void lockShowsOnlyWhileTheLockedCopyRuns()
    {
        RowScene scene(*m_env);
        auto& [state, list, work, closes, row, button] = scene;
        // The Space is locked but has no running copy, so one of the two conditions for the mark
        // is missing.
        state.setLockedSpaces({work.id});
        QVERIFY(!shows(row, "lockMark"));
        QCOMPARE(row.findChild<QLabel*>("lockMark")->accessibleName(), QString("Locked"));

        auto copy = test::runCopy(work);
        QTRY_VERIFY_WITH_TIMEOUT(shows(row, "lockMark"), 5000);
        // With the copy still running, the mark follows the lock alone, off and on again without a
        // wait.
        state.setLockedSpaces({});
        QVERIFY(!shows(row, "lockMark"));
        state.setLockedSpaces({work.id});
        QVERIFY(shows(row, "lockMark"));
        // Now the lock stays and the copy ends, which has to hide the mark just the same.
        copy->terminate();
        QTRY_VERIFY_WITH_TIMEOUT(!shows(row, "lockMark"), 5000);
    }

    void longNamesAreCutInsteadOfWideningThePanel()
    {
        AppState state;
        // 120 wide letters can't fit in the row, so the name has to be cut. The app name and the
        // hot key compete with it for the same width.
        Space work = test::sampleSpace(std::string(120, 'W'), "An App With A Rather Long Name Indeed");
        work.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        state.setSpaces({work});
        SpaceListModel list(state);
        MenuSpaceRow row(list, work.id, [] {});
        QVERIFY(row.minimumSizeHint().width() <= 338); // the panel's 350 less its list padding
        row.resize(338, row.sizeHint().height());
        row.show();
        // The cast is unchecked and relies on this label being an ElidedLabel. shownText() is the
        // text after cutting, which the base class can't give.
        auto* name = static_cast<ElidedLabel*>(row.findChild<QLabel*>("spaceName"));
        QVERIFY(name->shownText().endsWith(QChar(0x2026)));
        QVERIFY(name->shownText().startsWith(QString::fromUtf8("\u00b7 W")));
        // The app's name gives way first, but not all of it.
        auto* app = static_cast<ElidedLabel*>(row.findChild<QLabel*>("appName"));
        QVERIFY(app->shownText().startsWith("An"));
        QVERIFY(name->shownText().size() > app->shownText().size());
        QVERIFY(shows(row, "keycaps"));
        // The key caps keep the full width they ask for; the labels are what shrinks.
        QVERIFY(row.findChild<Keycaps*>("keycaps")->width() >=
                row.findChild<Keycaps*>("keycaps")->sizeHint().width());
    }

    // A Space's name of the usual length reads whole beside a long app name, which
    // gives way: it is what tells the rows apart.
    void theSpacesOwnNameStaysWholeBesideALongAppName()
    {
        AppState state;
        Space personal = test::sampleSpace("Personal", "Firefox Web Browser");
        personal.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        state.setSpaces({personal});
        SpaceListModel list(state);
        MenuSpaceRow row(list, personal.id, [] {});
        row.resize(338, row.sizeHint().height());
        row.show();
        auto* name = static_cast<ElidedLabel*>(row.findChild<QLabel*>("spaceName"));
        // The wait allows the layout to settle, since the text shown depends on the width the
        // label ends up with.
        QTRY_COMPARE(name->shownText(), QString::fromUtf8("\u00b7 Personal"));
        auto* app = static_cast<ElidedLabel*>(row.findChild<QLabel*>("appName"));
        // Two letters are asked for and no more, because how much of the app's name fits depends
        // on the font.
        QVERIFY(app->shownText().startsWith("Fi"));
    }

    void keyCapsOnlyWithAHotKeyAndSpaceShortcutsOn()
    {
        AppState state;
        Space work = test::sampleSpace("Work");
        work.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        // Home has no hot key, so its row shows no key caps even while the shortcuts are on.
        const Space home = test::sampleSpace("Home");
        state.setSpaces({work, home});
        SpaceListModel list(state);
        MenuSpaceRow withKey(list, work.id, [] {});
        MenuSpaceRow without(list, home.id, [] {});

        QVERIFY(shows(withKey, "keycaps"));
        QStringList expected;
        for (const auto& cap : work.hotKey->keycaps())
            expected << QString::fromStdString(cap);
        QCOMPARE(withKey.findChild<Keycaps*>("keycaps")->keys(), expected);
        QVERIFY(!shows(without, "keycaps"));

        // Switching the shortcuts off hides the caps but leaves the hot key in the Space, so
        // switching them on again is enough to bring them back.
        state.prefs().setSpaceShortcutsEnabled(false);
        QVERIFY(!shows(withKey, "keycaps"));
        state.prefs().setSpaceShortcutsEnabled(true);
        QVERIFY(shows(withKey, "keycaps"));
    }

    void rowTapClosesThenOpens()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        SpaceListModel list(state);
        int closes = 0;
        bool openedBeforeClose = false;
        MenuSpaceRow row(list, work.id, [&] {
            ++closes;
            // Looks at the launch marks at the moment of closing; a mark already there would mean
            // the Space was opened too early.
            openedBeforeClose = !state.running().launching().empty();
        });
        row.resize(350, row.sizeHint().height());
        row.show();
        auto* open = row.findChild<MenuRowButton*>("open");
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        // The popover is closed within the click itself, while the launch mark may come a little
        // later and is waited for below.
        QCOMPARE(closes, 1);
        QVERIFY(!openedBeforeClose);
        QTRY_VERIFY(state.running().launching().count(work.copyBundleID()));
        QCOMPARE(statusOf(row), QString("Opening\u2026"));
    }

    void playStopNeverClosesThePopover()
    {
        RowScene scene(*m_env);
        auto& [state, list, work, closes, row, button] = scene;
        auto copy = test::runCopy(work);
        QTRY_VERIFY_WITH_TIMEOUT(button->isRunning(), 5000);
        // The copy is running, so this first click is a stop.
        button->click();
        QVERIFY(copy->wait(std::chrono::seconds(5)).has_value()); // asked to quit
        QTRY_VERIFY_WITH_TIMEOUT(!button->isRunning(), 5000);
        QTRY_VERIFY(!button->isBusy()); // the stop mark ends with the copy

        // The button has turned back to play, so the same click now opens the Space.
        button->click();
        QVERIFY(state.running().launching().count(work.copyBundleID()));
        // Covers both clicks, the one that stopped the copy and the one that opened it.
        QCOMPARE(closes, 0);
    }

    void stopOfACopyThatHasJustEndedDoesNothing()
    {
        RowScene scene(*m_env);
        auto& [state, list, work, closes, row, button] = scene;
        auto copy = test::runCopy(work);
        QTRY_VERIFY_WITH_TIMEOUT(button->isRunning(), 5000);

        // The copy ends; the click comes before the monitor has heard of it.
        copy->terminate();
        // No event loop has run since the copy was ended, so the row still shows it as running and
        // the click is taken as a stop.
        button->click();
        QVERIFY(state.running().stopping().empty());
        QVERIFY(state.running().launching().empty()); // not opened instead
        QCOMPARE(closes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(row), QString("Not open"), 5000);
        // An opening would have left a date here, so its absence shows that the stop was not
        // turned into one.
        QVERIFY(!state.spaceWithID(work.id)->lastOpenedAt);
    }

    void chipStripFollowsTheSets()
    {
        AppState state;
        MenuSetChips strip(state, [] {});
        QVERIFY(strip.chips().isEmpty());

        const SpaceSet day = test::sampleSet("Day", 1);
        const SpaceSet work = test::sampleSet("Work", 0);
        state.setSets({day});
        QCOMPARE(strip.chips().size(), 1);
        // Day comes first in this vector, but Work has the lower order number, 0 against 1, and so
        // its chip leads.
        state.setSets({day, work});
        QCOMPARE(strip.chips().size(), 2);
        QCOMPARE(strip.chips().front()->chip().set.name, std::string("Work"));
        QCOMPARE(strip.chips().front()->toolTip(),
                 QString("Focus on Work: open its Spaces and quiet the rest"));
        QCOMPARE(strip.chips().front()->accessibleName(), QString("Focus on Work"));
        // The strip keeps at least 16 pixels of height beyond the chip itself.
        QVERIFY(strip.sizeHint().height() >= strip.chips().front()->sizeHint().height() + 16);
    }

    void focusedChipEndsTheFocusAndOthersCloseAndFocus()
    {
        AppState state;
        Space member = test::sampleSpace("Member");
        Space other = test::sampleSpace("Other");
        state.setSpaces({member, other});
        SpaceSet day = test::sampleSet("Day", 0);
        // Member belongs to Day and Other doesn't. Since the Set mutes the others, Other is where
        // the effect of the focus can be seen.
        day.spaceIDs = {member.id};
        day.others = SpaceSet::Others::Mute;
        const SpaceSet night = test::sampleSet("Night", 1);
        state.setSets({day, night});
        int closes = 0;
        MenuSetChips strip(state, [&] { ++closes; });
        strip.show();
        MenuSetChip* dayChip = strip.chips().at(0);

        QTest::mouseClick(dayChip, Qt::LeftButton, {}, dayChip->rect().center());
        QCOMPARE(closes, 1);
        // Called without arguments, setFocus() reads the current focus and changes nothing. The
        // focus begins after the popover has closed, so it is waited for.
        QTRY_VERIFY(state.setFocus() && state.setFocus()->setID == day.id);
        QVERIFY(state.spaceWithID(other.id)->mutedUntil); // the focus quiets the rest
        QVERIFY(dayChip->chip().focused);
        QCOMPARE(dayChip->toolTip(), QString("Stop focusing on Day"));
        // A focused chip asks for more width than an unfocused one of the same Set, which is built
        // here just for the comparison.
        QVERIFY(dayChip->sizeHint().width() >
                MenuSetChip(MenuSetChipState::make(day, std::nullopt)).sizeHint().width());

        // The second click takes the focus away again. It doesn't go through the close callback,
        // and the changes are there without a wait.
        QTest::mouseClick(dayChip, Qt::LeftButton, {}, dayChip->rect().center());
        QCOMPARE(closes, 1); // the popover stays open
        QVERIFY(!state.setFocus());
        // Ending the focus also lifts the mute it had put on Other.
        QVERIFY(!state.spaceWithID(other.id)->mutedUntil);
        QCOMPARE(strip.chips().at(0), dayChip); // the same chip, drawn unfocused
        QVERIFY(!dayChip->chip().focused);
    }

    void chipTakesClicksOnItsCapsuleOnly()
    {
        AppState state;
        state.setSets({test::sampleSet("Day")});
        int closes = 0;
        MenuSetChips strip(state, [&] { ++closes; });
        strip.show();
        // The corner belongs to the widget's rectangle but lies outside the rounded shape, so a
        // click there must do nothing.
        MenuSetChip* chip = strip.chips().at(0);
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(1, 1)); // (0, 0) would mean the middle
        QCOMPARE(closes, 0);
        QVERIFY(!state.setFocus());
    }

    void chipColoursFollowTheFocus()
    {
        const QString hex = "8A6BE0";
        const auto focused = MenuSetChip::look(true, hex, ColorScheme::Dark);
        QCOMPARE(focused.foreground, QColor(Qt::white));
        // In focus the Set's colour is used in full behind white text. Out of focus, below, the
        // text takes an ink and the background a tint of it, and both depend on the colour scheme.
        QCOMPARE(focused.background, colorFromHex(hex));
        for (const auto scheme : {ColorScheme::Light, ColorScheme::Dark}) {
            const auto idle = MenuSetChip::look(false, hex, scheme);
            QCOMPARE(idle.foreground, inkColorFromHex(hex, scheme));
            QCOMPARE(idle.background, tintColorFromHex(hex, scheme));
        }
    }

    void rowButtonClicksAnywhereAndWashesWhilePressed()
    {
        MenuRowButton button;
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(14, 9, 14, 9);
        auto* label = new QLabel("Clone Slack\u2026");
        layout->addWidget(label);
        button.setContentLayout(layout);
        button.resize(350, button.sizeHint().height());
        button.show();
        // The button's height takes in the layout's margins, 9 above and 9 below the label.
        QVERIFY(button.sizeHint().height() > label->sizeHint().height());

        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        const QPoint onLabel = label->mapTo(&button, label->rect().center());
        // mouseClick() below sends the event straight to the button, so this is the check that a
        // real click on the text would get there too.
        QCOMPARE(button.childAt(onLabel), nullptr); // the label takes no clicks
        QTest::mouseClick(&button, Qt::LeftButton, {}, onLabel);
        QCOMPARE(clicked.count(), 1);

        const QPoint corner(1, 1); // no rounding: the very corner is washed too
        QVERIFY(isWhite(renderedOverWhite(button).pixel(corner)));
        button.setDown(true);
        const QRgb pressed = renderedOverWhite(button).pixel(corner);
        QVERIFY(!isWhite(pressed));
        // Black at an opacity of 0.08 over white gives a red of about 235, well above the limit; a
        // solid fill in a dark colour would fall far below it.
        QVERIFY(qRed(pressed) > 220); // a faint wash, not a fill
        // The button is still down here, so it is this switch that removes the wash and not a
        // release.
        button.setPressedBackground(false);
        QVERIFY(isWhite(renderedOverWhite(button).pixel(corner)));
    }

    void pressedFillIsFaintPrimaryOrNothing()
    {
        QCOMPARE(MenuRowButton::pressedFill(false, Qt::black).alpha(), 0);
        const QColor fill = MenuRowButton::pressedFill(true, Qt::black);
        // rgb() leaves the alpha out, so this compares the colour alone; the opacity is checked on
        // the next line.
        QCOMPARE(fill.rgb(), QColor(Qt::black).rgb());
        // Alpha is stored in whole steps, so 0.08 can't be expected to come back exactly.
        QVERIFY(qAbs(fill.alphaF() - 0.08) < 0.01);
        QVERIFY(qAbs(HoverHighlight::fill(true, Qt::white).alphaF() - 0.07) < 0.01);
        QCOMPARE(HoverHighlight::fill(false, Qt::white).alpha(), 0);
    }

    void hoverHighlightFollowsThePointer()
    {
        QWidget row;
        row.resize(300, 44);
        // The highlight is a child of the row and is deleted with it. It reacts to events sent to
        // its parent, which is why the ones below go to the row.
        auto* highlight = new HoverHighlight(&row);
        row.show();
        QVERIFY(!highlight->isHovered());
        const QPoint middle(150, 22);
        QVERIFY(isWhite(renderedOverWhite(row).pixel(middle)));

        // There is no real pointer to move, so the enter and leave events are made by hand and
        // delivered directly.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&row, &enter);
        QVERIFY(highlight->isHovered());
        const QImage hovered = renderedOverWhite(row);
        QVERIFY(!isWhite(hovered.pixel(middle)));
        QVERIFY(isWhite(hovered.pixel(0, 0))); // rounded corners

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        QVERIFY(!highlight->isHovered());
        // Leaving has to clear the paint as well as the flag.
        QVERIFY(isWhite(renderedOverWhite(row).pixel(middle)));
    }
};

// Rendering widgets needs a full QApplication, even when the drawing goes into an image.
QTEST_MAIN(MenuRowWidgetsTest)
#include "MenuRowWidgetsTest.moc"
