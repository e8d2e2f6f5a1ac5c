/*
 * Drives a real SidebarView with key presses, clicks and drops, and checks both what it shows and
 * what it writes into MainUIState and the app state. Requests that leave the sidebar, such as a
 * new Space or a bug report, go through callbacks that only record the call, so tests read them
 * back from vectors. Rows may catch up with a state change after the event loop has run, which is
 * why many checks on them retry, while values written to the state are read at once. Each view is
 * local to its test and is gone before the UI state it refers to is released.
 */
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/sidebar/SetRow.h"
#include "ui/sidebar/SidebarHeader.h"
#include "ui/sidebar/SidebarHelpBar.h"
#include "ui/sidebar/SidebarRow.h"
#include "ui/sidebar/SidebarView.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using namespace ovl;

namespace {

// Titles in the order of the rows, so a comparison covers their order too.
QStringList rowTitles(const std::vector<SidebarRow*>& rows)
{
    QStringList titles;
    for (const SidebarRow* row : rows)
        titles << row->title();
    return titles;
}

// Drops plain text or file URLs on a widget the way a drag would end there.
bool dropOn(QWidget& target, QMimeData& data)
{
    const QPointF centre = QRectF(target.rect()).center();
    // The enter event comes first because a widget decides there whether it wants the data. It
    // takes whole pixels, the drop event a QPointF.
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent delivers before it returns, so the answer can be read from the event on the next
    // line and the caller's data is still alive.
    QCoreApplication::sendEvent(&target, &enter);
    // Without an accepted enter no drop follows, just as in a real drag. The caller sees false for
    // a refusal at either stage.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

} // namespace

class SidebarViewTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    // Ids passed to revealSpace, in the order of the calls.
    std::vector<Uuid> m_revealed;
    // One word for each callback made, in order. Comparing the whole vector also shows that
    // nothing else was asked for.
    std::vector<std::string> m_asked;

    // Makes a shown view whose callbacks write into the two vectors above. The callbacks capture
    // this test object, and the context is given *m_state and *m_ui, so all of these must outlive
    // the view.
    std::unique_ptr<SidebarView> makeView()
    {
        SidebarContext context{.state = *m_state, .ui = *m_ui};
        context.revealSpace = [this](const Uuid& id) { m_revealed.push_back(id); };
        context.newSpace = [this] { m_asked.push_back("newSpace"); };
        context.openNewSetEditor = [this] { m_asked.push_back("newSet"); };
        context.checkForUpdates = [this] { m_asked.push_back("updates"); };
        context.reportBug = [this] { m_asked.push_back("reportBug"); };
        auto view = std::make_unique<SidebarView>(std::move(context));
        view->resize(SidebarView::kIdealWidth, 700);
        view->show();
        // Activation may take effect later. Tests that rely on keyboard focus therefore wait for
        // the window to become active after calling this.
        view->activateWindow();
        return view;
    }

protected:
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        // One test object serves all the test functions, so records of an earlier one would
        // otherwise show up in the next.
        m_revealed.clear();
        m_asked.clear();
    }
    void tearDownCase() override { m_ui.reset(); }

private slots:
    void aSelectionRevealedFromBelowBringsItsSectionTitle()
    {
        const auto view = makeView();
        view->resize(SidebarView::kIdealWidth, 300); // room for a few rows only
        // The last entry of the list, which in a window this low can be shown only by scrolling
        // down.
        m_ui->setSidebar(SidebarItem::page(AppPage::updates));
        QScrollBar* bar = view->list()->verticalScrollBar();
        // Makes sure that the list really has scrolled. If it had stayed at the top, the check at
        // the end would pass without testing anything.
        QTRY_VERIFY(bar->value() > 0);

        m_ui->setSidebar(SidebarItem::all());
        SidebarHeader* library = view->header(QStringLiteral("Library"));
        QVERIFY(library);
        // Maps the header's top left corner into the visible part of the list. A negative y would
        // mean that the row was brought into view but its title was left above the edge.
        const QPoint top = library->mapTo(view->list()->viewport(), QPoint(0, 0));
        QVERIFY2(top.y() >= 0, std::to_string(top.y()).c_str());
    }

    void sectionsFollowTheStateAndTheSearch()
    {
        const auto view = makeView();
        // Without Spaces there are neither Apps nor Sets among the sections.
        QCOMPARE(view->sectionTitles(), (QStringList{"Library", "Features", "Settings"}));
        QCOMPARE(rowTitles(view->rows("Library")), (QStringList{"All Spaces", "Running"}));
        QCOMPARE(rowTitles(view->rows("Settings")), (QStringList{"General", "New Spaces", "Updates"}));
        QCOMPARE(view->rows("Features").size(), 9u);
        QCOMPARE(view->rows("Features")[0]->title(), QStringLiteral("Space Sets"));
        // The row does hold a zero; leaving it out of the visible text is a separate step.
        QCOMPARE(view->rows("Library")[0]->badge(), std::optional<int>(0));

        std::vector<Space> spaces;
        for (int i = 0; i < 12; ++i)
            spaces.push_back(test::sampleSpace("Work " + std::to_string(i + 1), "Slack", i));
        m_state->setSpaces(spaces);
        // Retried, because the sections are rebuilt some time after the state has changed.
        QTRY_COMPARE(view->sectionTitles(), (QStringList{"Library", "Apps", "Sets", "Features", "Settings"}));
        QCOMPARE(rowTitles(view->rows("Sets")), QStringList{"New Set\u2026"});
        // All twelve Spaces belong to one app, so they share a single row that carries their
        // number.
        QCOMPARE(view->rows("Apps")[0]->badge(), std::optional<int>(12));
        view->rows("Sets")[0]->click();
        QCOMPARE(m_asked, std::vector<std::string>{"newSet"});
        // The header's "+" opens the same editor.
        QVERIFY(!view->header(QStringLiteral("Library"))->addButton());
        QCOMPARE(view->header(QStringLiteral("Sets"))->addButton()->toolTip(),
                 QStringLiteral("New Set\u2026"));
        view->header(QStringLiteral("Sets"))->addButton()->click();
        // The record still holds the click on the row, so the button adds a second, equal entry.
        QCOMPARE(m_asked, (std::vector<std::string>{"newSet", "newSet"}));

        // Twelve Spaces match; eight rows show.
        QTest::keyClicks(view->searchField(), QStringLiteral("work"));
        // value(0) gives an empty string while the list has no sections, so retrying cannot read
        // past its end.
        QTRY_COMPARE(view->sectionTitles().value(0), QStringLiteral("Spaces"));
        QVERIFY(!view->sectionTitles().contains(QStringLiteral("Library")));
        QCOMPARE(view->rows("Spaces").size(), 8u);
        QCOMPARE(view->rows("Spaces")[0]->title(), QStringLiteral("Slack \u00B7 Work 1"));

        // Typed after the text already there, which makes the search "workzz".
        QTest::keyClicks(view->searchField(), QStringLiteral("zz"));
        QTRY_COMPARE(view->nothingMatchesShown(), QStringLiteral("Nothing matches \u201Cworkzz\u201D."));
        QVERIFY(view->sectionTitles().isEmpty());
    }

    // Rows are compared by pointer here: the same pointer before and after a change means that the
    // row was updated in place and not made anew.
    void aChangeMakesOnlyTheRowsThatComeAndUpdatesTheOnesThatStay()
    {
        std::vector<Space> spaces;
        for (int i = 0; i < 3; ++i)
            spaces.push_back(test::sampleSpace("Work " + std::to_string(i + 1), "Slack", i));
        SpaceSet team = test::sampleSet("Team", 0);
        m_state->setSpaces(spaces);
        m_state->setSets({team});
        const auto view = makeView();
        // Taken before any change, to be compared with what the view returns afterwards.
        SidebarRow* all = view->rowFor(SidebarItem::all());
        SidebarRow* slack = view->rowFor(SidebarItem::app(spaces[0].source.bundleID));
        SidebarRow* set = view->rowFor(SidebarItem::set(team.id));
        const std::vector<SidebarRow*> features = view->rows("Features");
        QVERIFY(all && slack && set);

        // A Space added and a Set renamed: the counts and the name change in the rows there.
        m_state->addSpace(test::sampleSpace("Work 4", "Slack", 3));
        team.name = "Crew";
        m_state->setCommands().updateSet(team);
        // Read through the pointer taken earlier, so the new name has to arrive in the row that
        // was already there.
        QTRY_COMPARE(set->title(), QStringLiteral("Crew"));
        QTRY_COMPARE(all->badge(), std::optional<int>(4));
        QCOMPARE(slack->badge(), std::optional<int>(4));
        QCOMPARE(view->rowFor(SidebarItem::all()), all);
        QCOMPARE(view->rowFor(SidebarItem::app(spaces[0].source.bundleID)), slack);
        QCOMPARE(view->rowFor(SidebarItem::set(team.id)), set);
        // The feature pages have nothing to do with the change, and all nine rows must be the very
        // same objects.
        QCOMPARE(view->rows("Features"), features);

        // The found Spaces follow the list: a rename changes its row, an added Space
        // brings one row and a removed one takes its own away.
        m_ui->setSearch("work");
        // The three Spaces from the start and the one added above.
        QTRY_COMPARE(view->rows("Spaces").size(), 4u);
        const std::vector<SidebarRow*> found = view->rows("Spaces");
        // The new name still contains "work", so the Space stays among the results and only the
        // text of its row has to change.
        Space renamed = spaces[1];
        renamed.name = "Work Two";
        m_state->updateSpace(renamed, false);
        QTRY_COMPARE(found[1]->title(), QStringLiteral("Slack \u00B7 Work Two"));
        QCOMPARE(view->rows("Spaces"), found);
        m_state->addSpace(test::sampleSpace("Work 5", "Slack", 4));
        QTRY_COMPARE(view->rows("Spaces").size(), 5u);
        const std::vector<SidebarRow*> more = view->rows("Spaces");
        // The added Space has the highest order number and comes last, so the first four rows must
        // be the old ones in their old order.
        QCOMPARE(std::vector<SidebarRow*>(more.begin(), more.begin() + 4), found);
        // Leaves out Work 4 and Work 5 in one step. The three that remain keep their rows, which
        // were the first three of those found.
        m_state->setSpaces({spaces[0], renamed, spaces[2]});
        QTRY_COMPARE(view->rows("Spaces").size(), 3u);
        QCOMPARE(view->rows("Spaces"), std::vector<SidebarRow*>(found.begin(), found.begin() + 3));
    }

    void theAppMenuOpensQuitsAndMakesSpacesOfItsApp()
    {
        // Declared before the view, because the callback writes into it by reference and the view
        // is then destroyed first.
        std::vector<std::string> apps;
        // Not made by makeView, since this test needs newSpaceFromApp, which the shared context
        // does not set.
        SidebarContext context{.state = *m_state, .ui = *m_ui};
        context.newSpaceFromApp = [&apps](const std::filesystem::path& app) { apps.push_back(app.string()); };
        m_state->setSpaces({test::sampleSpace("Work", "Slack", 0)});
        SidebarView view(std::move(context));
        view.show();
        SidebarRow* slack = view.rowFor(SidebarItem::app("com.example.slack"));
        QVERIFY(slack);
        // Sends the signal that a right click would cause, so the test does not depend on how the
        // platform opens context menus.
        emit slack->customContextMenuRequested({4, 4});
        QMenu* menu = nullptr;
        // The assignment is part of the condition, so each retry searches again until the menu
        // exists and is on the screen.
        QTRY_VERIFY((menu = view.findChild<QMenu*>()) && menu->isVisible());
        QStringList titles;
        for (const QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The separator is an action of its own and takes index 2, which puts the last entry at
        // index 3 for the trigger below.
        QCOMPARE(titles, (QStringList{"Open All Slack Spaces", "Quit All Slack Spaces", "-",
                                      "New Slack Space\u2026"}));
        // The app is handed on by its path, so one that is gone is answered like a drop.
        menu->actions()[3]->trigger();
        QCOMPARE(apps, std::vector<std::string>{"/Applications/Slack.app"});
        // Triggering an action from code does not close the menu the way a click does, so it is
        // closed here.
        menu->close();
    }

    void theFieldWritesEveryKeystrokeAndClears()
    {
        const auto view = makeView();
        QSignalSpy changes(m_ui.get(), &MainUIState::searchChanged);
        // isHidden tells the button's own state; isVisible would also be false for as long as a
        // parent is not shown.
        QVERIFY(view->clearButton()->isHidden());
        QTest::keyClicks(view->searchField(), QStringLiteral("  "));
        // One signal for each key, blanks included: the text is neither trimmed nor held back
        // until typing pauses.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(m_ui->search(), std::string("  "));
        // Blanks alone show the clear button and filter nothing.
        QTRY_VERIFY(!view->clearButton()->isHidden());
        QCOMPARE(view->sectionTitles(), (QStringList{"Library", "Features", "Settings"}));
        view->clearButton()->click();
        // Clearing empties the state and the field together and hides the button, all before
        // click() returns.
        QCOMPARE(m_ui->search(), std::string());
        QCOMPARE(view->searchField()->text(), QString());
        QVERIFY(view->clearButton()->isHidden());

        // Set elsewhere, the field follows.
        m_ui->setSearch("lock");
        // The other direction: a search written to the state appears in the field without any
        // typing.
        QCOMPARE(view->searchField()->text(), QStringLiteral("lock"));
    }

    void theKeyboardWalksAndSubmits()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        m_state->setSpaces({work});
        const auto view = makeView();
        // Key and focus checks mean something only in an active window, so the test stops here if
        // it does not become one.
        QVERIFY(QTest::qWaitForWindowActive(view.get(), ovl::test::kWindowWait));

        // Find… focuses the field, twice in a row too.
        m_ui->setSearchFocusRequest(1);
        QTRY_VERIFY(view->isSearchFocused());
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        // An empty search selects the first feature page; the field keeps focus and text.
        QVERIFY(m_ui->sidebar() == SidebarItem::page(AppPage::sets));
        QVERIFY(view->isSearchFocused());

        // Down in the field hands the focus to the list and steps from there.
        m_ui->setSidebar(SidebarItem::all());
        // A single key does two things: it moves the focus to the list and steps the selection
        // from All Spaces to Running.
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QVERIFY(view->isListFocused());
        QVERIFY(m_ui->sidebar() == SidebarItem::running());
        // Two steps up from Running: the first reaches All Spaces, the second stays there because
        // it is the end.
        QTest::keyClick(view->list(), Qt::Key_Up);
        QTest::keyClick(view->list(), Qt::Key_Up);
        QVERIFY(m_ui->sidebar() == SidebarItem::all());
        // Down twice from the top passes Running and crosses into the Apps section.
        QTest::keyClick(view->list(), Qt::Key_Down);
        QTest::keyClick(view->list(), Qt::Key_Down);
        QVERIFY(m_ui->sidebar() == SidebarItem::app("com.example.slack"));
        // The selection in the state changes at once, while the row's look may follow later.
        QTRY_VERIFY(view->rowFor(SidebarItem::app("com.example.slack"))->isSelected());
        QVERIFY(!view->rowFor(SidebarItem::all())->isSelected());

        // The list has the focus by now, so this second request, with the next number, has
        // something to bring back.
        m_ui->setSearchFocusRequest(2);
        QTRY_VERIFY(view->isSearchFocused());

        // A Space found: Return reveals it and leaves the text.
        QTest::keyClicks(view->searchField(), QStringLiteral("wor"));
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QCOMPARE(m_revealed, std::vector<Uuid>{work.id});
        // Return must not clear the search, so the results stay for another try.
        QCOMPARE(m_ui->search(), std::string("wor"));
        // A click on a Space result reveals it too, and the focus stays in the field.
        QTRY_COMPARE(view->rows("Spaces").size(), 1u);
        view->rows("Spaces")[0]->click();
        QCOMPARE(m_revealed.size(), 2u);
        // Unlike a click on a page, which hands the focus to the list, a click on a found Space
        // leaves it where the user is typing.
        QVERIFY(view->isSearchFocused());

        // Nothing found: the list takes the focus, the arrows are not handled.
        QTest::keyClicks(view->searchField(), QStringLiteral("zzqx"));
        // Noted once the search is without matches, to show that the keys below leave the
        // selection alone.
        const SidebarItem before = m_ui->sidebar();
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QVERIFY(view->isListFocused());
        // False tells the caller that the key was not used, as there is no entry to move to.
        QVERIFY(!view->moveSelection(+1));
        QVERIFY(m_ui->sidebar() == before);
    }

    void aClickSelectsAndLetsTheArrowsGoOn()
    {
        const auto view = makeView();
        QVERIFY(QTest::qWaitForWindowActive(view.get(), ovl::test::kWindowWait));
        // The focus starts in the field, so finding it in the list later proves that the click
        // moved it.
        view->searchField()->setFocus();
        SidebarRow* storage = view->rowFor(SidebarItem::page(AppPage::storage));
        QVERIFY(storage);
        // Three pixels from the right edge, away from icon and title: the row has to take the
        // click over its whole width.
        QTest::mouseClick(storage, Qt::LeftButton, {}, {storage->width() - 3, storage->height() / 2});
        QVERIFY(m_ui->sidebar() == SidebarItem::page(AppPage::storage));
        QVERIFY(view->isListFocused());
        QTRY_VERIFY(storage->isSelected());
        QTest::keyClick(view->list(), Qt::Key_Down);
        // Storage is the last feature page and General the first settings page, so the step
        // crosses from one section into the next.
        QVERIFY(m_ui->sidebar() == SidebarItem::page(AppPage::general));
    }

    void setRowsShowCountsFocusAndTakeDrops()
    {
        const Space a = test::sampleSpace("A", "Slack", 0);
        const Space b = test::sampleSpace("B", "Slack", 1);
        SpaceSet team = test::sampleSet("Team", 0);
        team.spaceIDs = {a.id};
        SpaceSet empty = test::sampleSet("Empty", 1);
        m_state->setSpaces({a, b});
        m_state->setSets({team, empty});
        const auto view = makeView();

        // Finds the row again by the Set's id on each call, so no pointer is kept across the
        // changes below. The cast gives null for a row of another kind.
        const auto setRow = [&view](const SpaceSet& set) {
            return qobject_cast<SetRow*>(view->rowFor(SidebarItem::set(set.id)));
        };
        QCOMPARE(rowTitles(view->rows("Sets")), (QStringList{"Team", "Empty"}));
        // The badge counts the members: one Space in Team.
        QCOMPARE(setRow(team)->badge(), std::optional<int>(1));
        QCOMPARE(setRow(empty)->accessibleDescription(), QString());
        QVERIFY(!setRow(team)->hasDot());
        // Puts the focus on Team by hand; the dot must appear on its row and on no other Set's.
        m_state->setSetFocus(SetFocus{team.id, SetFocus::Source::Manual, test::dateAt(1700000000), {}});
        QTRY_VERIFY(setRow(team)->hasDot());
        QVERIFY(!setRow(empty)->hasDot());
        // The "set:" prefix tells a dragged Set from a dragged Space, whose text is the bare id.
        QCOMPARE(setRow(team)->dragText(),
                 QStringLiteral("set:") + QString::fromStdString(team.id.toString()));

        // A Space's id dropped on a Set adds it; files are left to the window.
        QMimeData space;
        space.setText(QString::fromStdString(b.id.toString()));
        QVERIFY(dropOn(*setRow(team), space));
        // The member is in the state as soon as the drop has been delivered; only the badge is
        // waited for.
        QCOMPARE(m_state->setWithID(team.id)->spaceIDs, (std::vector<Uuid>{a.id, b.id}));
        QTRY_COMPARE(setRow(team)->badge(), std::optional<int>(2));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Some.app"))});
        // The row has to refuse file URLs, or the window around it would not get to handle them.
        QVERIFY(!dropOn(*setRow(empty), files));

        // Another Set's drag moves it.
        QMimeData set;
        set.setText(setRow(empty)->dragText());
        // Empty is dragged upwards onto Team, takes its place at the top and pushes it down.
        QVERIFY(dropOn(*setRow(team), set));
        QTRY_COMPARE(rowTitles(view->rows("Sets")), (QStringList{"Empty", "Team"}));
    }

    void theFootAsksForANewSpaceUpdatesAndAReport()
    {
        const auto view = makeView();
        view->footer()->newSpaceButton()->click();
        SidebarHelpBar& bar = *view->footer()->helpBar();
        QCOMPARE(bar.updatesButton()->text(), QStringLiteral("Updates"));
        QCOMPARE(bar.updatesButton()->toolTip(), QStringLiteral("Check for Updates"));
        QVERIFY(!bar.updatesButton()->hasDot());
        // The whole pill takes the click, its empty edge too.
        QTest::mouseClick(bar.updatesButton(), Qt::LeftButton, {}, {2, 2});
        // Near the right edge this time, so that both ends of a pill are covered.
        QTest::mouseClick(bar.reportButton(), Qt::LeftButton, {}, {bar.reportButton()->width() - 2, 2});
        // Each of the three clicks is recorded once and in order, so no button sets off another's
        // request.
        QCOMPARE(m_asked, (std::vector<std::string>{"newSpace", "updates", "reportBug"}));

        Space outdated = test::sampleSpace("Old");
        // Recipe 5 makes the Space an outdated one, which is what brings up the dot and the count
        // below.
        outdated.build = BuildInfo{"/x/Old.app", "stamp", "1.0", test::dateAt(1700000000), 5};
        m_state->setSpaces({outdated});
        QTRY_VERIFY(bar.updatesButton()->hasDot());
        QTRY_COMPARE(view->rowFor(SidebarItem::page(AppPage::updates))->badge(), std::optional<int>(1));
        // The same fact is shown in two ways: the button at the foot gets a dot, the Updates row a
        // number and no dot.
        QVERIFY(!view->rowFor(SidebarItem::page(AppPage::updates))->hasDot());
    }
};

// As the class with Q_OBJECT is defined in this source file, its moc output has to be included
// below for the program to link.
QTEST_MAIN(SidebarViewTest)
#include "SidebarViewTest.moc"
