/*
 * Drives the Space list's widgets from the application state, the preferences and the window's UI
 * state, and checks what they show and what their buttons and clicks send back. A test puts its
 * Spaces into the state, builds a view on the shared UI state, changes one input at a time and
 * compares. What a view asks of its surroundings goes through a set of actions whose callbacks
 * only record their arguments, so no editor opens. Plain comparisons mark what must hold as soon
 * as a call returns; the QTRY forms run the event loop and mark what may arrive later. The views
 * are locals of their tests, so they are gone before the UI state they refer to is reset.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "SpaceFixture.h"
#include "StateTestCase.h"

#include "builder/AppCatalog.h"
#include "builder/SpaceBuilder.h"
#include "model/preferences/Preferences.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/Appearance.h"
#include "ui/foundation/Dialogs.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlayStopButton.h"
#include "ui/foundation/RunningDot.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/BannerStack.h"
#include "ui/spaces/EmptyLibraryView.h"
#include "ui/spaces/SpaceCard.h"
#include "ui/spaces/SpaceGridView.h"
#include "ui/spaces/SpacesContentView.h"
#include "ui/spaces/SpaceTableModel.h"
#include "ui/spaces/SpaceTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <memory>
#include <numeric>

using namespace ovl;
using namespace std::chrono_literals;

namespace {

// Gives a sample Space the build record of a finished copy, though the path it names need not
// exist. That is enough for tests which only look at state and labels.
Space builtSample(const std::string& name, const std::string& app = "Slack", std::int64_t sortIndex = 0)
{
    Space space = test::sampleSpace(name, app, sortIndex);
    // The recipe is the builder's current one, so it gives no reason for a rebuild by itself. The
    // stamp is what bannersAndTheirButtons plays against: it reports "stamp-2" for the source, and
    // the copy recorded with "stamp-1" then counts as old.
    space.build = BuildInfo{"/nowhere/" + name + ".app", "stamp-1", "1.0", test::dateAt(1'700'000'000),
                            SpaceBuilder::kCurrentRecipe};
    return space;
}

// Answers each question without showing a window. Neither coroutine awaits anything, so an action
// that asks goes straight on and a test can't hang on a modal dialog. A file panel is answered as
// if no file had been chosen.
class NoDialogs : public Dialogs {
public:
    QCoro::Task<AlertAnswer> ask(Alert) override { co_return AlertAnswer{}; }
    QCoro::Task<std::optional<std::filesystem::path>> choose(FilePanel) override { co_return std::nullopt; }
};

// Finds a button by its exact label, ellipsis included. The result is null when no visible button
// has that text, and anEmptySetOffersItsEditor uses that null to show that a button has gone.
QPushButton* button(QWidget& parent, const QString& text)
{
    // Visibility is asked relative to the parent, so buttons on a hidden page inside it are passed
    // over, while the parent itself need not be on screen.
    for (QPushButton* candidate : parent.findChildren<QPushButton*>())
        if (candidate->text() == text && candidate->isVisibleTo(&parent))
            return candidate;
    return nullptr;
}

// The popup menu open now, once it is.
QMenu* openMenu()
{
    // The wait's condition also stores what it finds, so the menu returned is the very one that
    // ended the wait. A popup of another kind fails the cast and counts as not there yet; after
    // two seconds the answer is null.
    QMenu* menu = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000);
    return shown ? menu : nullptr;
}

// Writes separators as "-", so one list comparison covers the entries, their order and their
// grouping.
QStringList titles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

} // namespace

// The Space list's widgets over a real state: the content's switch between the
// first-run page, the grid, the table and the empty states; the table's selection
// and menus; the grid's lazily made cards; the banners' and first-run page's buttons.
class SpaceListViewsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    NoDialogs m_dialogs;
    // One entry for each call of newSpace, in order. An empty optional means that the Space was
    // asked for without a chosen app.
    std::vector<std::optional<AppInfo>> m_newSpaces;
    // One entry for each call of editSet: the Set's id, the Spaces passed along and the name, with
    // empty values kept as they came.
    std::vector<std::tuple<std::optional<Uuid>, std::vector<Uuid>, std::optional<std::string>>> m_setEdits;

    // Makes a new set of actions for each view, all of them recording into the same two vectors.
    // The callbacks capture this, so they must not be called after the test object is gone.
    SpaceActions actions()
    {
        SpaceActions actions{ActionContext{*m_state, m_dialogs}, {}, {}};
        actions.editSet = [this](std::optional<Uuid> set, std::vector<Uuid> ids,
                                 std::optional<std::string> name) {
            m_setEdits.emplace_back(set, std::move(ids), std::move(name));
        };
        actions.newSpace = [this](std::optional<AppInfo> app) { m_newSpaces.push_back(std::move(app)); };
        return actions;
    }

    // Needs m_ui and m_state to be in place. The fixed size matters: how many cards the grid
    // makes, whether scroll bars show and how wide the columns get all depend on it. The caller
    // owns the view and must let it go before tearDownCase.
    std::unique_ptr<SpacesContentView> makeContent()
    {
        auto content = std::make_unique<SpacesContentView>(*m_ui, actions());
        content->resize(900, 640);
        content->show();
        return content;
    }

protected:
    // Qt Test runs all slots on one object, so entries recorded by one test would still be there
    // in the next, where sizes are compared with exact counts. The new UI state likewise drops the
    // last test's sidebar, search and selection.
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        m_newSpaces.clear();
        m_setEdits.clear();
    }
    void tearDownCase() override { m_ui.reset(); }

private slots:
    // The sidebar and search are set before any Space exists, to show that an empty library wins
    // over both. The later steps then take away one reason at a time and see which page comes up
    // next.
    void withNoSpaceTheFirstRunPageShowsWhatever()
    {
        m_ui->setSidebar(SidebarItem::running());
        m_ui->setSearch("work");
        const auto content = makeContent();
        QCOMPARE(content->content(), SpacesContentView::Content::emptyLibrary);

        const Space work = test::sampleSpace("Work");
        m_state->setSpaces({work});
        // One Space, not running, under Running with a search that finds it.
        QTRY_COMPARE(content->content(), SpacesContentView::Content::emptyState);
        // The search text does fit the Space's name, yet the title speaks of the search: while
        // there is a search, its message goes before the sidebar's own. Clearing it uncovers
        // "Nothing Running".
        QCOMPARE(content->emptyState().title, QStringLiteral("No Spaces Match"));
        m_ui->setSearch("");
        QTRY_COMPARE(content->emptyState().title, QStringLiteral("Nothing Running"));
        m_ui->setSidebar(SidebarItem::all());
        QTRY_COMPARE(content->content(), SpacesContentView::Content::grid);

        // The view mode only picks between grid and table when there are Spaces to show. With the
        // list emptied below, the first-run page comes back although the mode is still List.
        m_state->prefs().setViewMode(SpaceViewMode::List);
        QTRY_COMPARE(content->content(), SpacesContentView::Content::table);
        m_state->setSpaces({});
        QTRY_COMPARE(content->content(), SpacesContentView::Content::emptyLibrary);
    }

    void theListFollowsTheSidebarSearchAndOrder()
    {
        // The sort indexes run against the alphabet: Zed 0, Alpha 1, Beta 2. Getting Alpha, Beta,
        // Zed therefore proves that the name order is used and not the stored one.
        Space zed = test::sampleSpace("Zed", "Slack", 0);
        zed.cliSlug = "zed-main";
        const Space alpha = test::sampleSpace("Alpha", "Notion", 1);
        const Space beta = test::sampleSpace("Beta", "Slack", 2);
        SpaceSet team = test::sampleSet("Team");
        team.spaceIDs = {zed.id, alpha.id}; // the Set's own order
        m_state->setSpaces({zed, alpha, beta});
        m_state->setSets({team});
        m_state->prefs().setSort(SpaceSort::Name);
        const auto content = makeContent();
        // Reads the visible Spaces anew at each call. The comparisons below don't wait, so
        // visibleSpaces() must already be right when setSidebar() or setSearch() returns; only the
        // Set's header bar may come later.
        const auto names = [&] {
            QStringList shown;
            for (const Space& space : content->visibleSpaces())
                shown << QString::fromStdString(space.name);
            return shown;
        };
        QCOMPARE(names(), (QStringList{"Alpha", "Beta", "Zed"}));
        m_ui->setSidebar(SidebarItem::app("com.example.slack"));
        QCOMPARE(names(), (QStringList{"Beta", "Zed"}));
        // A Set's members in the list's order, not the Set's.
        m_ui->setSidebar(SidebarItem::set(team.id));
        QCOMPARE(names(), (QStringList{"Alpha", "Zed"}));
        QTRY_VERIFY(content->setBar());

        m_ui->setSidebar(SidebarItem::all());
        QTRY_VERIFY(!content->setBar());
        const auto search = [&](const char* text) {
            m_ui->setSearch(text);
            return names();
        };
        // Blanks around the text are ignored, the tab included, and the next search shows that
        // case is too.
        QCOMPARE(search("  alpha\t"), QStringList{"Alpha"});
        QCOMPARE(search("SLACK"), (QStringList{"Beta", "Zed"}));
        // The text searched runs over app and name together: "k · b" is the end of "Slack", the
        // dot and the start of "Beta". "Slack · Zed" lacks it, so only Beta is left.
        QCOMPARE(search("k \u00B7 b"), QStringList{"Beta"}); // across the middle dot
        QCOMPARE(search("main"), QStringList{"Zed"});        // the command-line slug
        QCOMPARE(search("nothing"), QStringList{});
        QTRY_COMPARE(content->content(), SpacesContentView::Content::emptyState);
        QCOMPARE(content->emptyState().description, QStringLiteral("No Space matches “nothing”."));
    }

    void anEmptySetOffersItsEditor()
    {
        const Space work = test::sampleSpace("Work");
        const SpaceSet empty = test::sampleSet("Empty");
        m_state->setSpaces({work});
        m_state->setSets({empty});
        m_ui->setSidebar(SidebarItem::set(empty.id));
        const auto content = makeContent();
        QTRY_COMPARE(content->content(), SpacesContentView::Content::emptyState);
        // A Set without members still has its header bar; only the space below it turns into the
        // empty state.
        QVERIFY(content->setBar());
        QCOMPARE(content->emptyState().title, QStringLiteral("No Spaces in This Set"));
        QPushButton* edit = button(*content, QStringLiteral("Edit Set…"));
        QVERIFY(edit);
        edit->click();
        // The click must reach editSet before it returns, and once only. It passes the Set's id
        // with no Spaces and no name.
        QCOMPARE(m_setEdits.size(), 1u);
        QVERIFY(std::get<0>(m_setEdits[0]) == std::optional<Uuid>(empty.id));
        QVERIFY(std::get<1>(m_setEdits[0]).empty() && !std::get<2>(m_setEdits[0]));

        // Blanks alone keep the editor; a real search takes it away.
        m_ui->setSearch("  ");
        QTRY_VERIFY(button(*content, QStringLiteral("Edit Set…")));
        m_ui->setSearch("x");
        QTRY_VERIFY(!button(*content, QStringLiteral("Edit Set…")));

        // A Set that is gone: the same state without a header, the id still passed.
        m_ui->setSearch("");
        m_state->setSets({});
        QTRY_VERIFY(!content->setBar());
        QTRY_VERIFY(button(*content, QStringLiteral("Edit Set…")));
        // Looked up again instead of using the earlier pointer, so the test doesn't depend on
        // whether the view kept its button or made a new one.
        button(*content, QStringLiteral("Edit Set…"))->click();
        QVERIFY(std::get<0>(m_setEdits.back()) == std::optional<Uuid>(empty.id));
    }

    void pageButtonsShowThePage()
    {
        m_state->setSpaces({test::sampleSpace("Work")});
        const auto content = makeContent();
        // The word matches no Space but does match a page of the app, so the empty state offers
        // that page as a button.
        m_ui->setSearch("storage");
        QTRY_COMPARE(content->content(), SpacesContentView::Content::emptyState);
        QVERIFY(!content->emptyState().pages.empty());
        // The label is taken from the page the view itself offers first, so the test holds
        // whichever page that is. fromUtf8 gets no length here and reads up to the terminating
        // null, which the title must therefore have.
        QPushButton* page =
            button(*content, QString::fromUtf8(title(content->emptyState().pages.front()).data()));
        QVERIFY(page);
        page->click();
        QCOMPARE(m_ui->sidebar(), SidebarItem::page(content->emptyState().pages.front()));
    }

    // Leaving for another list narrows the selection to what that list holds, while a search only
    // hides. Here all five are selected; "zzz" finds none and changes nothing, then the Set of B
    // and D leaves just those two.
    void changingTheListKeepsOnlyTheSelectedSpacesItShows()
    {
        std::vector<Space> spaces;
        for (const char* name : {"A", "B", "C", "D", "E"})
            spaces.push_back(test::sampleSpace(name));
        SpaceSet set = test::sampleSet("Two");
        set.spaceIDs = {spaces[1].id, spaces[3].id};
        m_state->setSpaces(spaces);
        m_state->setSets({set});
        const auto content = makeContent();
        std::set<Uuid> all;
        for (const Space& space : spaces)
            all.insert(space.id);
        m_ui->setSelection(all);

        // A search alone leaves the selection as it is.
        m_ui->setSearch("zzz");
        QCOMPARE(m_ui->selection(), all);
        m_ui->setSearch("");
        m_ui->setSidebar(SidebarItem::set(set.id));
        QCOMPARE(m_ui->selection(), (std::set<Uuid>{spaces[1].id, spaces[3].id}));
    }

    // Checks both directions in turn: a selection set in the state shows in the table, and one
    // made by mouse in the table is written to the state. Rows 0, 1 and 2 are A, B and C by their
    // sort indexes.
    void theTableAndTheSelectionFollowEachOther()
    {
        const Space a = test::sampleSpace("A", "Slack", 0);
        const Space b = test::sampleSpace("B", "Slack", 1);
        const Space c = test::sampleSpace("C", "Slack", 2);
        m_state->setSpaces({a, b, c});
        m_state->prefs().setViewMode(SpaceViewMode::List);
        const auto content = makeContent();
        QTRY_VERIFY(content->table());
        SpaceTableView& table = *content->table();

        m_ui->setSelection({b.id});
        QCOMPARE(table.selectedIDs(), std::set<Uuid>{b.id});

        // Clicks in the table select as tables do, and land in the state.
        const auto rowCentre = [&](int row) {
            // visualRect gives viewport coordinates, so the clicks have to be sent to the viewport
            // and not to the table itself.
            return table.visualRect(table.model()->index(row, SpaceTableModel::StatusColumn)).center();
        };
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCentre(0));
        QCOMPARE(m_ui->selection(), std::set<Uuid>{a.id});
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
        QCOMPARE(m_ui->selection(), (std::set<Uuid>{a.id, c.id}));

        // A row that leaves through a search stays selected, and is selected again when back.
        m_ui->setSearch("k · c");
        QCOMPARE(table.model()->rowCount(), 1);
        QCOMPARE(m_ui->selection(), (std::set<Uuid>{a.id, c.id}));
        m_ui->setSearch("");
        QTRY_COMPARE(table.selectedIDs(), (std::set<Uuid>{a.id, c.id}));

        // The table is one Tab stop; the arrow keys move inside it.
        table.setCurrentIndex(table.model()->index(0, 0));
        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(table.currentIndex().row(), 1);
        // Kept to compare after Tab: had Tab walked the cells, the current index would have moved
        // to a neighbour.
        const QModelIndex current = table.currentIndex();
        QTest::keyClick(&table, Qt::Key_Tab); // leaves the table rather than walking its cells
        QCOMPARE(table.currentIndex(), current);

        // The status shows whole.
        const QFontMetrics metrics(Drawing::systemFont(12, QFont::Normal));
        // Measured with a long status text in the same font size, plus the dot beside it, so a
        // column that would cut the text short fails on whatever font the machine has.
        QVERIFY(table.columnWidth(SpaceTableModel::StatusColumn) >
                metrics.horizontalAdvance(QStringLiteral("Running \u00b7 1.2 GB")) + RunningDot::kSide + 17);

        // A selected row's grey dot stays seen on the selection's colour.
        m_ui->setSelection({b.id});
        QTRY_COMPARE(table.selectedIDs(), std::set<Uuid>{b.id});
        const QRect status = table.visualRect(table.model()->index(1, SpaceTableModel::StatusColumn));
        const QImage shot = table.viewport()->grab().toImage();
        // One pixel is taken inside the dot and one near the cell's corner, where only the row's
        // background is painted.
        const QColor dot = shot.pixelColor(status.left() + 6 + RunningDot::kSide / 2, status.center().y());
        const QColor around = shot.pixelColor(status.left() + 2, status.top() + 3);
        // Adds up the differences of the three colour channels, so the sum runs from 0 to 765.
        // Grey 128 on grey 90 gives 114 and passes; on grey 100 it gives 84 and fails.
        const int contrast = std::abs(dot.red() - around.red()) + std::abs(dot.green() - around.green()) +
                             std::abs(dot.blue() - around.blue());
        QVERIFY2(contrast > 100, qPrintable(dot.name() + " on " + around.name()));

        // The headers do not sort.
        QVERIFY(!table.isSortingEnabled());
        QVERIFY(!table.horizontalHeader()->sectionsClickable());
        QCOMPARE(table.model()->headerData(SpaceTableModel::LastOpenedColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Last Opened"));
        QCOMPARE(table.model()->headerData(SpaceTableModel::PlayStopColumn, Qt::Horizontal).toString(),
                 QString());
    }

    // The first half asks the static width calculation alone, with no widget; the second checks
    // that a real table applies its results.
    void theColumnsNarrowTogetherAndTheSpaceKeepsRoomForItsName()
    {
        const auto sum = [](const auto& widths) { return std::accumulate(widths.begin(), widths.end(), 0); };
        // Wide: the others at their ideal, the Space column takes the rest.
        const auto wide = SpaceTableView::columnWidths(1400);
        // A width of 0 can't be met, so this yields each column's minimum, the floor for the
        // comparisons below.
        const auto least = SpaceTableView::columnWidths(0);
        QCOMPARE(sum(wide), 1400);
        QVERIFY(wide[SpaceTableModel::SpaceColumn] > 600);
        // Narrow, as beside the inspector (536 at the window's first size): every column
        // gives up some, the Space's names keep their room, and the row fits without
        // scrolling sideways.
        for (const int available : {640, 560, 536}) {
            const auto narrow = SpaceTableView::columnWidths(available);
            QCOMPARE(sum(narrow), available);
            QVERIFY2(narrow[SpaceTableModel::SpaceColumn] >= 150, qPrintable(QString::number(available)));
            // Lying strictly between the wide and the least width shows that the Status column
            // gives up some of its room without being pushed to its minimum. At 536, with at least
            // 150 for the Space column, the other columns share at most 386.
            QVERIFY(narrow[SpaceTableModel::StatusColumn] < wide[SpaceTableModel::StatusColumn]);
            QVERIFY(narrow[SpaceTableModel::StatusColumn] > least[SpaceTableModel::StatusColumn]);
        }
        // Narrower than every minimum together: nothing shrinks further, the table scrolls.
        QCOMPARE(SpaceTableView::columnWidths(200), least);
        QVERIFY(sum(least) > 200);

        // The table follows the width it is given.
        m_state->setSpaces({test::sampleSpace("Work", "HexChat", 0)});
        m_state->prefs().setViewMode(SpaceViewMode::List);
        const auto content = makeContent();
        QTRY_VERIFY(content->table());
        SpaceTableView& table = *content->table();
        for (const int width : {900, 560}) {
            content->resize(width, 640);
            // The expected value comes from the viewport's width, not the content's, because what
            // surrounds the rows takes its share. Both sides are worked out again at each try, so
            // the comparison holds once the layout has settled.
            QTRY_COMPARE(
                table.columnWidth(SpaceTableModel::SpaceColumn),
                SpaceTableView::columnWidths(table.viewport()->width())[SpaceTableModel::SpaceColumn]);
            QVERIFY(table.columnWidth(SpaceTableModel::SpaceColumn) >= 150);
            // Equal lengths mean that the columns fill the row exactly: nothing to scroll sideways
            // and no gap at the right.
            QCOMPARE(table.horizontalHeader()->length(), table.viewport()->width());
        }
    }

    void aMultipleSelectionInTheTableQuitsBoth()
    {
        const Space first = builtSample("First", "Slack", 0);
        const Space second = builtSample("Second", "Slack", 1);
        const Space idle = builtSample("Idle", "Slack", 2);
        m_state->setSpaces({first, second, idle});
        m_state->prefs().setViewMode(SpaceViewMode::List);
        // Started before the view is made. The handles are kept because the test later asks them,
        // not the state, whether the processes have ended.
        const auto firstCopy = test::startRunningCopy(*m_state, first);
        const auto secondCopy = test::startRunningCopy(*m_state, second);
        QVERIFY(firstCopy && secondCopy);
        const auto content = makeContent();
        QTRY_VERIFY(content->table());
        SpaceTableView& table = *content->table();
        // The menu's wording depends on which Spaces run, so the table has to know of the running
        // copies before the menu is asked for.
        QTRY_COMPARE(table.model()->index(0, SpaceTableModel::StatusColumn).data().toString(),
                     QStringLiteral("Running"));

        m_ui->setSelection({first.id, second.id});
        table.showMenu(table.visualRect(table.model()->index(1, 0)).center());
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(titles(*menu), (QStringList{"Open 2 Spaces", "Quit 2 Spaces", "-", "Delete 2 Spaces…"}));
        // Entry 1 is "Quit 2 Spaces", as the comparison above has just made sure. Triggering an
        // action from code doesn't close its popup, so the menu is closed by hand, or the next
        // openMenu() could find this one.
        menu->actions()[1]->trigger();
        menu->close();
        // Both copies end; their marks as stopping are too short-lived to look for
        // on a busy machine. The quit runs on the event loop, so the wait spins it.
        QTRY_VERIFY_WITH_TIMEOUT(!firstCopy->running() && !secondCopy->running(), 10000);

        // A right-click on a row outside the selection shows that Space's own menu.
        table.showMenu(table.visualRect(table.model()->index(2, 0)).center());
        menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(titles(*menu).front(), QStringLiteral("Open Slack · Idle"));
        menu->close();
        // Below the rows: none.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Three rows leave the bottom of the viewport empty, so a point two pixels above its edge
        // lies on no row. The wait before it matters: an old menu still closing would look like a
        // new one.
        table.showMenu(QPoint(10, table.viewport()->height() - 2));
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Cards are made for what is in view, so cardFor() gives null for a Space scrolled away. Of
    // 300 Spaces the last has no card at first; at the end of the scroll it has one and the first
    // has none.
    void theGridMakesCardsOnlyForWhatShows()
    {
        std::vector<Space> spaces;
        for (int i = 0; i < 300; ++i)
            spaces.push_back(test::sampleSpace("Space " + std::to_string(i), "Slack", i));
        m_state->setSpaces(spaces);
        const auto content = makeContent();
        QTRY_VERIFY(content->grid());
        SpaceGridView& grid = *content->grid();
        QTRY_VERIFY(!grid.cards().empty());
        QVERIFY(grid.cards().size() < 100);
        QVERIFY(!grid.cardFor(spaces.back().id));
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QTRY_VERIFY(grid.cardFor(spaces.back().id));
        QVERIFY(!grid.cardFor(spaces.front().id));
    }

    // The same content view is given three Spaces and then sixty, so the bar must also appear when
    // the list grows under a view already shown.
    void scrollBarsShowOnlyWhenThereIsSomethingToScroll()
    {
        m_state->setSpaces({test::sampleSpace("A", "Slack", 0), test::sampleSpace("B", "Slack", 1),
                            test::sampleSpace("C", "Slack", 2)});
        const auto content = makeContent();
        QTRY_VERIFY(content->grid() && !content->grid()->cards().empty());
        QVERIFY(!content->grid()->verticalScrollBar()->isVisible());

        std::vector<Space> many;
        for (int i = 0; i < 60; ++i)
            many.push_back(test::sampleSpace("Space " + std::to_string(i), "Slack", i));
        m_state->setSpaces(many);
        QTRY_VERIFY(content->grid()->verticalScrollBar()->isVisible());

        EmptyLibraryView page(actions());
        page.resize(900, 4000);
        page.show();
        // The next check is for something absent. A scroll bar in a window not yet shown reports
        // itself as not visible in any case, so the page has to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!page.verticalScrollBar()->isVisible());
    }

    void theBackgroundFollowsASwitchToDark()
    {
        m_state->setSpaces({test::sampleSpace("A", "Slack", 0)});
        const auto content = makeContent();
        QTRY_VERIFY(content->grid());
        applyAppearance(AppearanceMode::Dark);
        // Read after the switch, since the palette's answer follows the appearance in force. The
        // background must reach this colour and then leave it again.
        const QColor dark = Palette::windowBackground();
        QTRY_COMPARE(content->palette().color(QPalette::Window), dark);
        // The appearance belongs to the whole application, so this also leaves Light in force for
        // the tests that run after this one.
        applyAppearance(AppearanceMode::Light);
        QTRY_VERIFY(content->palette().color(QPalette::Window) != dark);
    }

    void gridClicksSelectAndTheBackgroundClears()
    {
        const Space a = test::sampleSpace("A", "Slack", 0);
        const Space b = test::sampleSpace("B", "Slack", 1);
        m_state->setSpaces({a, b});
        const auto content = makeContent();
        QTRY_VERIFY(content->grid() && content->grid()->cards().size() == 2);
        SpaceGridView& grid = *content->grid();
        SpaceCard& card = *grid.cardFor(b.id);
        // The card's drawn rectangle is smaller than its widget, so the click aims at the centre
        // of cardRect() and not at a corner of the widget.
        QTest::mouseClick(&card, Qt::LeftButton, {}, card.cardRect().center().toPoint());
        QCOMPARE(m_ui->selection(), std::set<Uuid>{b.id});
        QVERIFY(card.isSelected());
        QVERIFY(!grid.cardFor(a.id)->isSelected());
        // The card's shadow room is background too.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(m_ui->selection().empty());
        // Selects the card again; without this, the click on the empty corner would have nothing
        // to clear and would prove nothing.
        QTest::mouseClick(&card, Qt::LeftButton, {}, card.cardRect().center().toPoint());
        QTest::mouseClick(grid.widget(), Qt::LeftButton, {},
                          QPoint(grid.widget()->width() - 5, grid.widget()->height() - 5));
        QVERIFY(m_ui->selection().empty());
        QVERIFY(!card.isSelected());
    }

    void cardsFollowTheirSpace()
    {
        Space work = builtSample("Work");
        m_state->setSpaces({work});
        const auto content = makeContent();
        QTRY_VERIFY(content->grid() && content->grid()->cardFor(work.id));
        // One reference is held through all the changes below, so the grid has to update this card
        // in place. Even setSpaces() with a changed Space of the same id must not replace it.
        SpaceCard& card = *content->grid()->cardFor(work.id);
        QCOMPARE(card.look().statusText, QStringLiteral("Ready to sign in"));
        QVERIFY(!card.findChild<QWidget*>("mutedBadge")->isVisibleTo(&card));

        m_state->spaceCommands().setMuted(work.id, kDistantFuture);
        QTRY_VERIFY(card.findChild<QWidget*>("mutedBadge")->isVisibleTo(&card));
        // The states are put in by hand and no build runs. Building makes the play button busy; a
        // failure must set it free again, or the Space could not be tried once more.
        m_state->buildCommands().setBuildStates({{work.id, BuildState::building(BuildStep::sign)}});
        QTRY_COMPARE(card.look().statusText, QStringLiteral("Signing…"));
        QVERIFY(card.playStopButton().isBusy());
        m_state->buildCommands().setBuildStates({{work.id, BuildState::failed("no", "")}});
        QTRY_COMPARE(card.look().statusText, QStringLiteral("Needs attention"));
        QVERIFY(!card.playStopButton().isBusy());

        // Starts from the Space as the state now has it and not from work, which was copied before
        // the mute and would undo it.
        Space locked = *m_state->spaceWithID(work.id);
        locked.lock = SpaceLock{};
        locked.lock->enabled = true;
        locked.lock->method = SpaceLock::Method::Question;
        m_state->setSpaces({locked});
        QTRY_VERIFY(card.findChild<QWidget*>("lockBadge")->isVisibleTo(&card));
        QCOMPARE(card.findChild<QWidget*>("lockBadge")->toolTip(),
                 QStringLiteral("Locks with a security question"));
    }

    void theCardsButtonOfACopyThatQuitMeanwhileDoesNothing()
    {
        const Space work = builtSample("Work");
        m_state->setSpaces({work});
        auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);
        const auto content = makeContent();
        QTRY_VERIFY(content->grid() && content->grid()->cardFor(work.id));
        SpaceCard& card = *content->grid()->cardFor(work.id);
        // The button acts as a stop button only once the card knows that the copy runs, so this
        // wait has to come before the copy is ended.
        QTRY_VERIFY(card.look().running);
        // The copy ends before the card hears of it: the stop click finds nothing to quit
        // and opens nothing either.
        copy->terminate();
        QVERIFY(copy->wait(5s).has_value());
        // Clicked with no QTRY in between, as that would run the event loop and could let the card
        // learn of the end. The checks after it show that the click neither started a launch nor
        // left a stop pending.
        card.playStopButton().click();
        QVERIFY(m_state->running().launching().empty());
        QVERIFY(m_state->running().stopping().empty());
    }

    void bannersAndTheirButtons()
    {
        const Space running = test::builtSpace(*m_env, "Work", 0);
        const Space stopped = builtSample("Home", "Slack", 1);
        m_state->setSpaces({running, stopped});
        const auto copy = test::startRunningCopy(*m_state, running);
        QVERIFY(copy);
        BannerStack banners(*m_ui, actions());
        banners.show();
        QVERIFY(banners.isHidden() || !banners.updateBanner()->isVisibleTo(&banners));

        // A single new stamp, given for one source path, makes both Spaces outdated, as the count
        // of 2 in the banner's text shows.
        m_state->setSourceStamps({{running.source.path, "stamp-2"}});
        QTRY_VERIFY(banners.updateBanner()->isVisibleTo(&banners));
        QCOMPARE(
            banners.shown().update->detail,
            QStringLiteral("2 Spaces still run the old copy. Logins and data are kept. Open ones update when "
                           "they quit."));
        button(banners, QStringLiteral("Details"))->click();
        QCOMPARE(m_ui->sidebar(), SidebarItem::page(AppPage::updates));

        // Update All: the stopped one builds at once, the running one waits for its quit.
        button(banners, QStringLiteral("Update All"))->click();
        QTRY_VERIFY(m_state->buildCommands().buildStates().count(stopped.id));
        QVERIFY(!m_state->buildCommands().buildStates().count(running.id));
        // The running Space is not built over while it is open: it has no build state and stays
        // outdated even after Update All.
        QVERIFY(m_state->buildCommands().isOutdated(*m_state->spaceWithID(running.id)));

        // While links are lent to a Space the banner shows. Giving them back must both hide it and
        // leave no route behind.
        m_state->links().lend(running, {"slack"}, 10);
        QTRY_VERIFY(banners.linkBanner()->isVisibleTo(&banners));
        button(banners, QStringLiteral("Give Back Now"))->click();
        QTRY_VERIFY(!banners.linkBanner()->isVisibleTo(&banners));
        QVERIFY(!m_state->links().route());

        // Ends the copy through the application's own quit command and makes sure that the process
        // is really gone within five seconds.
        m_state->spaceCommands().askToQuit(running.id);
        QVERIFY(copy->wait(5s).has_value());
    }

    void theFirstRunPageStartsSpaces()
    {
        EmptyLibraryView page(actions());
        page.resize(900, 700);
        page.show();
        // Shown, it asks the catalogue for a scan.
        QVERIFY(m_state->catalog().isLoading() || m_state->catalog().lastScan());
        // The scan looks at the apps on the machine at hand, so its length varies and the limit is
        // generous.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->catalog().isLoading(), 120000);
        // A tile for each of the first twelve recommended apps installed here; no
        // section without one. The steps are there either way.
        const auto popular = m_state->catalog().popular();
        // With fifteen popular apps installed twelve tiles are expected, with three just three,
        // and with none the section is hidden. The test adapts to the machine instead of counting
        // on certain apps.
        QTRY_COMPARE(page.shownApps().size(), std::min<std::size_t>(popular.size(), 12));
        QCOMPARE(page.appSection()->isVisibleTo(&page), !popular.empty());
        QCOMPARE(page.findChildren<StepCard*>().size(), 3);

        button(page, QStringLiteral("Make Your First Space"))->click();
        // The general button starts a Space without an app, so an empty optional is recorded. A
        // tile, tried below, passes its own app, and the first tile must match the first popular
        // app by its URL.
        QCOMPARE(m_newSpaces.size(), 1u);
        QVERIFY(!m_newSpaces[0]);
        if (!popular.empty()) {
            const auto tiles = page.findChildren<QAbstractButton*>(QStringLiteral("appTile"));
            QCOMPARE(static_cast<std::size_t>(tiles.size()), page.shownApps().size());
            tiles.front()->click();
            QCOMPARE(m_newSpaces.size(), 2u);
            QVERIFY(m_newSpaces[1] && m_newSpaces[1]->url == popular.front().url);
        }
    }
};

// Creates the QApplication that widgets need and runs the private slots. The moc output is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(SpaceListViewsTest)
#include "SpaceListViewsTest.moc"
