/*
 * Checks the tray item, its drawn icon and the popover panel without a real tray, by standing a
 * recording fake in for the tray backend. A test sets up the app state, calls makeController(),
 * and the controller asks the fake for an item; the test then changes state or clicks through the
 * fake, and reads the result from the item, the controller or the popover. The state, the list
 * built on it and the fake tray are shared members and have to outlive the controller. Drawing,
 * wording and popover placement are also tested directly, with no controller.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "platform/TrayBackend.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/menubar/MenuBarIcon.h"
#include "ui/menubar/MenuBarPanel.h"
#include "ui/menubar/PanelPopover.h"
#include "ui/menubar/StatusItemController.h"
#include "ui/models/SpaceListModel.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <memory>

using namespace ovl;

namespace {

// A tray that records what its items show; a click is a call of `click`.
class FakeTray final : public platform::TrayBackend {
public:
    // Keeps the last icon and tooltip it was given and reports its own birth and death to the
    // tray, so that a test can tell a destroyed item from a hidden one.
    class FakeItem final : public Item {
    public:
        FakeItem(FakeTray& tray, std::function<void()> onClick) : m_tray(tray), activated(std::move(onClick))
        {
            ++m_tray.live;
        }
        ~FakeItem() override
        {
            --m_tray.live;
            // Cleared only if this is still the newest item: when a replacement is added before
            // the old item dies, `last` already points at the replacement and must stay.
            if (m_tray.last == this)
                m_tray.last = nullptr;
        }
        void setIcon(const QIcon& newIcon) override { icon = newIcon; }
        void setToolTip(const QString& text) override { toolTip = text; }
        // A null rectangle, the same "no geometry" anchor that thePopoverStaysOnScreen() passes to
        // placement().
        QRect geometry() const override { return {}; }

        // The destructor writes through this reference, so the tray has to outlive its items.
        FakeTray& m_tray;
        std::function<void()> activated;
        QIcon icon;
        QString toolTip;
    };

    std::unique_ptr<Item> addItem(std::function<void()> activated) override
    {
        ++added;
        auto item = std::make_unique<FakeItem>(*this, std::move(activated));
        // Noted before the return, which hands the item to the caller and leaves the local pointer
        // empty.
        last = item.get();
        return item;
    }
    // Needs a live item: `last` is null before the first addItem() and again once the newest item
    // is destroyed.
    void click() { last->activated(); }

    // Counts items ever added and never goes down, whereas `live` follows those that still exist;
    // together they show that an item was replaced and not kept.
    int added = 0;
    int live = 0;
    // Not owned: the caller of addItem() holds the item, and the item's destructor clears this.
    FakeItem* last = nullptr;
};

// The strongest alpha of any pixel of the icon: the mark's solid parts.
int strongestAlpha(const QIcon& icon)
{
    // QIcon may return a smaller pixmap than the size asked for, so the loops go by the image's
    // own size. An icon without a picture gives 0.
    const QImage image = icon.pixmap(QSize(64, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    return strongest;
}

} // namespace

class StatusItemTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<SpaceListModel> m_list;
    std::unique_ptr<FakeTray> m_tray;
    std::unique_ptr<StatusItemController> m_controller;

    // Called by the tests themselves, not by setUpCase(), so that a test can put its Spaces in
    // place before the item is created.
    void makeController()
    {
        m_controller = std::make_unique<StatusItemController>(*m_list, MenuBarPanel::Actions{}, *m_tray);
    }
    // What the item must show now; other tests' copies may run on this machine too.
    StatusButton expectedButton(bool building = false) const
    {
        // Reads the monitor and the preference afresh at each call. Inside QTRY_COMPARE it is
        // therefore worked out again at every try, and a copy that starts or stops meanwhile does
        // not leave a stale expectation.
        return StatusButton::make(m_state->running().running().size(), building,
                                  m_state->prefs().menuBarShowsCount());
    }

protected:
    void setUpCase() override
    {
        m_list = std::make_unique<SpaceListModel>(*m_state);
        m_tray = std::make_unique<FakeTray>();
    }
    void tearDownCase() override
    {
        // The controller goes first: it was built on references to the list and the tray, and its
        // item's destructor still counts itself out of the tray.
        m_controller.reset();
        m_list.reset();
        m_tray.reset();
    }

private slots:
    void theCountAndToolTipSayHowManySpacesAreOpen_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<bool>("showsCount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("none") << 0 << true << ""
                              << "Ombrivel · No Spaces open";
        QTest::newRow("one") << 1 << true << " 1"
                             << "Ombrivel · 1 Space open";
        QTest::newRow("two") << 2 << true << " 2"
                             << "Ombrivel · 2 Spaces open";
        // With the count off the title is empty even for three, but the tooltip keeps the number.
        QTest::newRow("count off") << 3 << false << ""
                                   << "Ombrivel · 3 Spaces open";
    }
    void theCountAndToolTipSayHowManySpacesAreOpen()
    {
        QFETCH(int, running);
        QFETCH(bool, showsCount);
        QFETCH(QString, title);
        QFETCH(QString, toolTip);
        const StatusButton button = StatusButton::make(static_cast<std::size_t>(running), false, showsCount);
        QCOMPARE(button.title, title);
        QCOMPARE(button.toolTip, toolTip);
        QCOMPARE(button.accessibilityValue, toolTip);
        QCOMPARE(button.accessibilityLabel, QStringLiteral("Ombrivel"));
        QCOMPARE(button.alpha, 1.0);
    }

    void theCountIsDrawnAfterTheMark()
    {
        // A count of 0 gives an empty title even with the count switched on, so this picture is
        // the mark alone, 22 by 22.
        const QPixmap bare = drawMenuBarIcon(StatusButton::make(0, false, true), Qt::black);
        const QPixmap counted = drawMenuBarIcon(StatusButton::make(12, false, true), Qt::black);
        QCOMPARE(bare.height(), 22);
        QCOMPARE(bare.width(), 22);
        QVERIFY2(counted.width() > bare.width() + 8, "the count widens the picture");
        // Something is drawn right of the mark: the digits.
        const QImage image = counted.toImage().convertToFormat(QImage::Format_ARGB32);
        // Each pixel that is not fully transparent adds one, from column 20 to the right edge.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 20; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(inked > 10);
    }

    void theItemFollowsRunningCopiesAndTheCountPreference()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        makeController();
        QVERIFY(m_controller->hasItem());
        QCOMPARE(m_tray->last->toolTip, expectedButton().toolTip);

        auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);
        // The monitor notices the new copy only after a while, hence the retry.
        QTRY_COMPARE(m_controller->button(), std::optional<StatusButton>(expectedButton()));
        // Guards against both sides agreeing on an empty count, which the comparison above would
        // accept.
        QVERIFY(!m_controller->button()->title.isEmpty());
        QCOMPARE(m_tray->last->toolTip, m_controller->button()->toolTip);

        // The count goes at once, the tooltip still gives the number.
        m_state->prefs().setMenuBarShowsCount(false);
        QTRY_COMPARE(m_controller->button()->title, QString());
        QVERIFY(m_controller->button()->toolTip != QStringLiteral("Ombrivel · No Spaces open"));

        m_state->prefs().setMenuBarShowsCount(true);
        copy->terminate();
        // This wait has to come first: expectedButton() reads the same monitor, so the comparison
        // below could hold at once while the copy is still counted.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->running().isRunning(work.id), 5000);
        QTRY_COMPARE(m_controller->button(), std::optional<StatusButton>(expectedButton()));
    }

    void aBuildDimsTheIconUntilItEndsEvenInFailure()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        makeController();
        // The mark has fully opaque pixels when nothing is being built, which makes the strongest
        // alpha a direct measure of the dimming.
        QCOMPARE(strongestAlpha(m_tray->last->icon), 255);

        m_state->buildCommands().setBuildStates({{work.id, BuildState::building(BuildStep::copy)}});
        QTRY_COMPARE(m_controller->button()->alpha, 0.6);
        // 0.6 of 255 is 153; the margin of 2 leaves room for rounding in the drawing. There is no
        // retry here, so the icon must already be set when button() reports the new alpha.
        QVERIFY(std::abs(strongestAlpha(m_tray->last->icon) - 153) <= 2);

        m_state->buildCommands().setBuildStates({{work.id, BuildState::failed("copy failed", "log")}});
        QTRY_COMPARE(m_controller->button()->alpha, 1.0);
        QCOMPARE(strongestAlpha(m_tray->last->icon), 255);
    }

    void theIconReadsOnLightAndDarkPanels()
    {
        // A panel's colour is not Ombrivel's to know: a light bar, a dark one (many
        // desktops' bars are dark whatever the theme), each in both of Ombrivel's schemes.
        makeController();
        // Paints the icon over a plain panel colour and returns the share of pixels whose
        // lightness is more than 60 away from it. On 0x1D, lightness 29, a pixel has to be lighter
        // than 89 to count; on white it has to be darker than 195. Of the 484 pixels, a share
        // above 0.3 takes at least 146.
        const auto standsOut = [&](const QColor& panel) {
            QImage shot(22, 22, QImage::Format_ARGB32);
            shot.fill(panel);
            QPainter painter(&shot);
            painter.drawPixmap(0, 0, m_tray->last->icon.pixmap(QSize(22, 22)));
            painter.end();
            int differing = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor seen = shot.pixelColor(x, y);
                    differing += std::abs(seen.lightness() - panel.lightness()) > 60;
                }
            return static_cast<double>(differing) / (shot.width() * shot.height());
        };
        for (const QColor& panel :
             {QColor(Qt::white), QColor(0xEE, 0xEE, 0xEE), QColor(0x1D, 0x1D, 0x1D), QColor(Qt::black)})
            QVERIFY2(standsOut(panel) > 0.3, qPrintable(panel.name()));
    }

    void turningTheItemOffAndOnGivesAFreshItem()
    {
        makeController();
        QCOMPARE(m_tray->added, 1);
        m_state->prefs().setShowInMenuBar(false);
        // Called directly, so the checks below need not wait for the preference change to arrive.
        m_controller->refresh();
        QCOMPARE(m_tray->live, 0);
        QVERIFY(!m_controller->hasItem());
        // Hidden, it can neither be clicked nor open the panel.
        m_controller->showPopover();
        QVERIFY(!m_controller->popover().isShown());

        m_state->prefs().setShowInMenuBar(true);
        m_controller->refresh();
        QCOMPARE(m_tray->added, 2);
        QCOMPARE(m_tray->live, 1);
        QCOMPARE(m_tray->last->toolTip, expectedButton().toolTip);
        QVERIFY(!m_tray->last->icon.isNull());
        // Goes through the second item's own callback, which shows that the fresh item is wired to
        // the panel too.
        m_tray->click();
        QVERIFY(m_controller->popover().isShown());
    }

    void openingThePanelWatchesMemoryAndClosingStops()
    {
        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        makeController();
        auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);
        // A running copy alone does not start the memory watch; the open panel does.
        QVERIFY(!m_state->running().isWatchingMemory());

        m_tray->click();
        QVERIFY(m_controller->popover().isShown());
        QVERIFY(StatusItemController::isPanelOpen());
        QVERIFY(m_state->isMenuBarPanelOpen());
        QVERIFY(m_state->running().isWatchingMemory());

        // A second click closes it.
        m_tray->click();
        QVERIFY(!m_controller->popover().isShown());
        QVERIFY(!StatusItemController::isPanelOpen());
        QVERIFY(!m_state->running().isWatchingMemory());

        // So does the panel's own close, and the main window keeps memory watched.
        m_state->setMainWindowVisible(true);
        // The main window now wants the memory figures as well, so closing the panel must leave
        // the watch on.
        m_tray->click();
        m_controller->popover().close();
        QVERIFY(!StatusItemController::isPanelOpen());
        QVERIFY(m_state->running().isWatchingMemory());
    }

    void theOpenPopoverFollowsTheContentsSize()
    {
        std::vector<Space> spaces = {test::sampleSpace("Work")};
        m_state->setSpaces(spaces);
        makeController();
        m_tray->click();
        // The height with a single Space, used both as the base for the growth and as the exact
        // height to return to.
        const int oneRow = m_controller->popover().height();
        for (const char* name : {"Home", "Play", "Side", "Late"})
            spaces.push_back(test::sampleSpace(name));
        m_state->setSpaces(spaces);
        QTRY_VERIFY(m_controller->popover().height() > oneRow + 100);
        // And back: no room is left empty below the list.
        m_state->setSpaces({spaces.front()});
        QTRY_COMPARE(m_controller->popover().height(), oneRow);
        // The content is 350 wide, and the frame adds its width on both sides.
        QCOMPARE(m_controller->popover().width(), 350 + 2 * m_controller->popover().frameWidth());
    }

    void searchTextSurvivesReopening()
    {
        std::vector<Space> spaces;
        for (int index = 0; index < 8; ++index)
            spaces.push_back(test::sampleSpace("Space " + std::to_string(index), "Slack", index));
        m_state->setSpaces(spaces);
        makeController();
        // The panel and its rows are built at the first click, not with the item.
        QVERIFY(!m_controller->popover().findChild<MenuBarPanel*>());
        m_tray->click();
        QVERIFY(m_controller->popover().findChild<MenuBarPanel*>());
        auto* field = m_controller->panel().findChild<QLineEdit*>(QStringLiteral("searchField"));
        QVERIFY(field && field->isVisible());
        QTest::keyClicks(field, QStringLiteral("space 3"));
        // This click closes the panel and the next one reopens it; the typed text has to come
        // through both.
        m_tray->click();
        QVERIFY(!m_controller->popover().isShown());
        m_tray->click();
        QCOMPARE(m_controller->panel().search(), QStringLiteral("space 3"));
    }

    void aGrowingPopoverStaysAboveABottomTray()
    {
        PanelPopover popover;
        auto* content = new QWidget;
        content->setFixedSize(350, 200);
        popover.setContent(content);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // 24 pixels high from bottom - 23, so its last row is the screen's last usable row and
        // there is no room below it.
        const QRect item(screen.center().x(), screen.bottom() - 23, 24, 24);
        popover.showBelow(item);
        QVERIFY(popover.frameGeometry().bottom() < item.top());
        // Content that grows while open (a row more) keeps the item and the footer in view.
        content->setFixedSize(350, 300);
        // The popover takes up the new content size through the event loop, so its position is
        // checked only after it has grown.
        QTRY_VERIFY(popover.height() >= 300);
        QVERIFY(popover.frameGeometry().bottom() < item.top());
        QVERIFY(screen.contains(popover.frameGeometry()));
    }

    void thePopoverStaysOnScreen_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        // 350 × 400 below a 24-pixel item in the top right corner: pushed left.
        QTest::newRow("top right") << QRect(1250, 0, 24, 24) << QPoint(1280 - 350, 28);
        // The centre is (600 + 623) / 2 = 611 in whole pixels, and half the width is 175, so the
        // left edge is 436. The top is 24 for the item plus a gap of 4. In the row above, the same
        // sum gives 1261 - 175 = 1086, which would end at 1436, past 1280, so the left edge
        // becomes 930.
        QTest::newRow("centred") << QRect(600, 0, 24, 24) << QPoint(611 - 175, 28);
        // A tray at the bottom: above the item.
        QTest::newRow("bottom") << QRect(600, 776, 24, 24) << QPoint(611 - 175, 776 - 4 - 400);
        // No geometry from the tray: at the pointer.
        QTest::newRow("no geometry") << QRect() << QPoint(0, 105);
    }
    // At the bottom tray the popover would start at 804, below the 800-pixel screen, so it goes
    // above: 776 - 4 - 400 = 372. Without an anchor the pointer at (100, 100) takes over: 100 -
    // 175 is negative and becomes 0, and the top is 105.
    void thePopoverStaysOnScreen()
    {
        QFETCH(QRect, anchor);
        QFETCH(QPoint, expected);
        QCOMPARE(PanelPopover::placement(QSize(350, 400), anchor, QPoint(100, 100), QRect(0, 0, 1280, 800)),
                 expected);
    }
};

QTEST_MAIN(StatusItemTest)
#include "StatusItemTest.moc"
