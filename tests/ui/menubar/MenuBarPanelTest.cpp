/*
 * Checks the menu-bar panel in two ways: through static functions that turn counts and Space lists
 * into subtitles, sections and menu items, and through a built panel whose parts are looked up by
 * object name. A test puts Spaces, Sets or running copies into the state, builds a panel over the
 * shared list model, and waits with the QTRY macros where the widgets follow later. The panel's
 * actions and its close callback write into one log, so a test can compare both what was asked and
 * in which order. The list model and that log are made ready before a case and must not carry over
 * into the next.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/LockCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/menubar/MenuBarPanel.h"
#include "ui/menubar/MenuSetChips.h"
#include "ui/menubar/MenuSpaceRow.h"
#include "ui/models/SpaceListModel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <memory>

using namespace ovl;

namespace {

// Builds the map the monitor would hold, with one default process entry per Space, so
// quitAllItems() can be tested without starting a process. The key is the copy's bundle ID, not
// the source app's, so two Spaces of one app get an entry each.
RunningMonitor::RunningMap runningMap(const std::vector<Space>& spaces)
{
    RunningMonitor::RunningMap running;
    for (const Space& space : spaces)
        running[space.copyBundleID()] = {platform::SpaceProcess{}};
    return running;
}

} // namespace

// The panels that makePanel() returns hold callbacks into this object and a reference to m_list,
// so a test keeps its panel in a local variable that ends before tearDownCase() drops the model.
class MenuBarPanelTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<SpaceListModel> m_list;
    // Tests compare this log as a whole, so an extra call, a missing call or a wrong order fails
    // alike.
    std::vector<std::string> m_calls;
    // The frontmostApp action reads this when it is called, not when the panel is built, so a test
    // may set it at any point before the panel asks.
    std::optional<AppInfo> m_frontmost;

    // Actions that record what they were asked, in order with the popover's close.
    std::unique_ptr<MenuBarPanel> makePanel()
    {
        MenuBarPanel::Actions actions;
        actions.showSwitcher = [this] { m_calls.push_back("switcher"); };
        actions.showMain = [this] { m_calls.push_back("main"); };
        // The page's raw value goes into the entry, so a request for the general page reads "page
        // general".
        actions.showPage = [this](AppPage page) { m_calls.push_back("page " + std::string(rawValue(page))); };
        actions.newSpace = [this](std::optional<AppInfo> app) {
            // An app adds its name: with Zed the entry is "new space Zed", without an app plain
            // "new space". That tells cloning the front app from starting with nothing.
            m_calls.push_back("new space" + (app ? " " + app->name : std::string()));
        };
        actions.lockAll = [this] { m_calls.push_back("lock all"); };
        actions.quitOmbrivel = [this] { m_calls.push_back("quit"); };
        // The future is already finished when it is handed over, so the answer doesn't depend on
        // what is in front on the machine running the test.
        actions.frontmostApp = [this] { return QtFuture::makeReadyFuture(m_frontmost); };
        // Closing goes into the same log as the actions. With a log of its own, its place before
        // or after an action would be lost.
        return std::make_unique<MenuBarPanel>(*m_list, std::move(actions),
                                              [this] { m_calls.push_back("close"); });
    }

protected:
    // The test object lives on from one test function to the next, so the log and the front app
    // left by one would otherwise show up in another. The model is built anew because it is tied
    // to the state it was given.
    void setUpCase() override
    {
        m_list = std::make_unique<SpaceListModel>(*m_state);
        m_calls.clear();
        m_frontmost.reset();
    }
    // The model refers to the state, so it is let go here instead of staying until the test object
    // itself is destroyed.
    void tearDownCase() override { m_list.reset(); }

private slots:
    // With nothing running the text says "none open" instead of "0 of 5 open", and with no Space
    // at all it drops the counts. The row with one Space checks the singular.
    void theSubtitleCountsSpaces_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("none yet") << 0 << 0 << "No Spaces yet";
        QTest::newRow("one closed") << 0 << 1 << "1 Space, none open";
        QTest::newRow("five closed") << 0 << 5 << "5 Spaces, none open";
        QTest::newRow("two of five") << 2 << 5 << "2 of 5 open";
    }
    void theSubtitleCountsSpaces()
    {
        QFETCH(int, running);
        QFETCH(int, total);
        QFETCH(QString, subtitle);
        // The columns are plain ints, which QTest can store and fetch without a registered type,
        // so they are cast to the unsigned counts here.
        QCOMPARE(MenuBarPanel::subtitle(static_cast<std::size_t>(running), static_cast<std::size_t>(total)),
                 subtitle);
    }

    void quitAllOffersTheAppsWithRunningSpacesInFirstAppearance()
    {
        const Space zedA = test::sampleSpace("A", "Zed", 0);
        const Space slackB = test::sampleSpace("B", "Slack", 1);
        const Space arcC = test::sampleSpace("C", "Arc", 2);
        const Space zedD = test::sampleSpace("D", "Zed", 3);
        // The vector is shuffled against the numbers 0 to 3 given to the samples. Zed is still
        // expected before Arc, because Zed's earliest Space has number 0 and Arc's has 2. The
        // running Zed Space has number 3, so judging by running Spaces alone would put Arc first.
        const std::vector<Space> spaces = {arcC, zedD, slackB, zedA};
        // Zed runs through its later Space only; Slack does not run at all.
        const auto items = MenuBarPanel::quitAllItems(spaces, runningMap({zedD, arcC}));
        QCOMPARE(items.size(), 2u);
        QCOMPARE(items[0].title, QStringLiteral("Quit All Zed Copies"));
        // The item carries the source app's bundle ID, which the Zed Spaces share, so one item can
        // stand for several copies.
        QCOMPARE(items[0].bundleID, zedA.source.bundleID);
        QCOMPARE(items[1].title, QStringLiteral("Quit All Arc Copies"));
        // Spaces alone bring no items; at least one has to run.
        QVERIFY(MenuBarPanel::quitAllItems(spaces, {}).empty());
    }

    void whichPartsShow()
    {
        using S = MenuBarPanel::Sections;
        // Sections are compared as a whole, so a part that is on without being expected fails as
        // well as one that is missing.
        S empty;
        empty.emptyState = true;
        QCOMPARE(MenuBarPanel::sections(0, 0, false, false, 0, 0), empty);
        S seven;
        seven.list = true;
        // Seven Spaces are one short of the search field, so the list stands alone.
        QCOMPARE(MenuBarPanel::sections(7, 0, false, false, 0, 0), seven);
        // Starting from the copy keeps the list on; the lines below add what comes with the eighth
        // Space and the other arguments. Several arguments change at once, so this case doesn't
        // show which of them brings which part.
        S eight = seven;
        eight.searchField = true;
        eight.setChips = true;
        eight.cloneRow = true;
        eight.updateRow = true;
        eight.quitAll = true;
        QCOMPARE(MenuBarPanel::sections(8, 1, true, true, 2, 0), eight);
        // The last number going from 0 to 1 is the sole difference from the call above, so it is
        // what brings the lock button.
        QVERIFY(MenuBarPanel::sections(8, 1, true, true, 2, 1).lockButton);

        // Without a shortcut the tooltip leaves out the parentheses altogether instead of showing
        // an empty pair.
        QCOMPARE(MenuBarPanel::switcherToolTip(std::nullopt), QStringLiteral("Space switcher"));
        QCOMPARE(MenuBarPanel::switcherToolTip(Preferences::defaultSwitcherShortcut()),
                 QStringLiteral("Space switcher (Ctrl+Alt+0)"));
    }

    void anEmptyPanelOffersOnlyTheWayIn()
    {
        auto panel = makePanel();
        QCOMPARE(panel->shownSubtitle(), QStringLiteral("No Spaces yet"));
        // The panel is never shown in this test, so isVisible() would be false for each part.
        // isHidden() tells whether the part itself was hidden, which works on a panel that is off
        // screen.
        QVERIFY(!panel->findChild<QWidget*>(QStringLiteral("emptyState"))->isHidden());
        for (const char* hidden : {"spaceList", "searchHolder", "lockButton"})
            QVERIFY2(panel->findChild<QWidget*>(QLatin1String(hidden))->isHidden(), hidden);
        // Copies of other tests on this machine count as running copies too.
        QCOMPARE(panel->findChild<QWidget*>(QStringLiteral("quitAllButton"))->isHidden(),
                 m_state->running().running().empty());
        for (const char* shown : {"newSpaceButton", "openButton", "quitButton"})
            QVERIFY2(!panel->findChild<QWidget*>(QLatin1String(shown))->isHidden(), shown);
        // The clone and update rows are hidden through the widget around them, so the parent has
        // to be asked; the row's own flag would not tell.
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("cloneRow"))->parentWidget()->isHidden());
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("updateRow"))->parentWidget()->isHidden());
    }

    void theListShowsARowPerFoundSpaceAndTheFieldFromEightSpaces()
    {
        std::vector<Space> spaces;
        // Seven is the largest count without a search field. Spaces 0 and 1 belong to Zed and the
        // other five to Slack, which gives the search below two rows to find.
        for (int index = 0; index < 7; ++index)
            spaces.push_back(
                test::sampleSpace("Space " + std::to_string(index), index < 2 ? "Zed" : "Slack", index));
        m_state->setSpaces(spaces);
        auto panel = makePanel();
        // The rows in the order the list shows them.
        const auto rows = [&] {
            std::vector<MenuSpaceRow*> shown;
            const QLayout* column =
                panel->findChild<QScrollArea*>(QStringLiteral("spaceList"))->widget()->layout();
            // The cast is unchecked and counts on the column holding nothing but Space rows. A
            // stretch or another kind of widget in that layout would break this helper.
            for (int index = 0; index < column->count(); ++index)
                shown.push_back(static_cast<MenuSpaceRow*>(column->itemAt(index)->widget()));
            return shown;
        };
        // Reads the layout afresh on each call, so the QTRY macros can repeat it until the rows
        // have caught up.
        const auto listedNames = [&] {
            std::vector<std::string> listed;
            for (const MenuSpaceRow* row : rows())
                listed.push_back(row->space().name);
            return listed;
        };
        // No wait is needed here, as the Spaces were in the state before the panel was built.
        QCOMPARE(listedNames().size(), 7u);
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("searchHolder"))->isHidden());
        // No Set, no strip of chips; the first Set brings it.
        auto* chips = panel->findChild<MenuSetChips*>();
        QVERIFY(chips && chips->parentWidget()->isHidden());
        m_state->setSets({test::sampleSet("Deep Work")});
        QTRY_VERIFY(!chips->parentWidget()->isHidden());
        QCOMPARE(chips->chips().size(), 1);

        // The eighth Space is the one that brings the search field, and the list still has to show
        // it along with the others.
        spaces.push_back(test::sampleSpace("Space 7", "Slack", 7));
        m_state->setSpaces(spaces);
        QTRY_VERIFY(!panel->findChild<QWidget*>(QStringLiteral("searchHolder"))->isHidden());
        QCOMPARE(panel->findChild<QLineEdit*>(QStringLiteral("searchField"))->placeholderText(),
                 QStringLiteral("Find a Space"));
        QCOMPARE(listedNames().size(), 8u);

        // The search looks at the app's name and ignores case: "ZED" finds Space 0 and Space 1,
        // though neither has it in its own name.
        panel->setSearch(QStringLiteral("ZED"));
        QTRY_COMPARE(listedNames(), (std::vector<std::string>{"Space 0", "Space 1"}));
        // The row of a Space that stays listed is kept and shows the new record.
        const MenuSpaceRow* first = rows().front();
        // The renamed Space still matches "ZED" through its app, so its row has no reason to go.
        // The pointer taken above would be dangling if the row were rebuilt.
        spaces[0].name = "Renamed";
        m_state->setSpaces(spaces);
        QTRY_COMPARE(first->space().name, std::string("Renamed"));
        QCOMPARE(listedNames(), (std::vector<std::string>{"Renamed", "Space 1"}));
        // A search of blanks counts as no search, so the list is back to eight rows.
        panel->setSearch(QStringLiteral("  "));
        QTRY_COMPARE(listedNames().size(), 8u);
        // The rows take the order the user chose, and keep their widgets.
        m_state->prefs().setSort(SpaceSort::Name);
        std::vector<std::string> byName;
        // The expected order comes from sortSpaces() itself, so the test holds the panel to that
        // function's rule and not to a second copy of it.
        for (const Space& space : sortSpaces(m_state->spaces(), SpaceSort::Name))
            byName.push_back(space.name);
        QTRY_COMPARE(listedNames(), byName);
        const auto sorted = rows();
        // The pointer may turn up at any place in the list; what counts is that it is still the
        // same widget.
        QVERIFY(std::find(sorted.begin(), sorted.end(), first) != sorted.end());
        m_state->prefs().setSort(SpaceSort::Manual);

        // With the field gone, a search typed earlier hides no Space: there would be
        // nothing left to clear it with. It is kept for when the field comes back.
        panel->setSearch(QStringLiteral("ZED"));
        // Going from eight Spaces to seven takes the field away while "ZED" is still set.
        spaces.pop_back();
        m_state->setSpaces(spaces);
        QTRY_VERIFY(panel->findChild<QWidget*>(QStringLiteral("searchHolder"))->isHidden());
        QCOMPARE(listedNames().size(), 7u);
        QCOMPARE(panel->search(), QStringLiteral("ZED"));
        spaces.push_back(test::sampleSpace("Space 7", "Slack", 7));
        m_state->setSpaces(spaces);
        // The kept search works again as soon as the field returns, without being typed a second
        // time.
        QTRY_COMPARE(listedNames(), (std::vector<std::string>{"Renamed", "Space 1"}));
    }

    void controlsThatOpenSomethingCloseThePopoverFirst()
    {
        m_frontmost = AppInfo{};
        m_frontmost->name = "Zed";
        auto panel = makePanel();
        // The app in front is looked at while the panel is on screen only.
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("cloneRow"))->parentWidget()->isHidden());
        // Showing the panel starts the look at the front app. The row appears once the answer has
        // been taken in, hence the wait.
        panel->show();
        QTRY_VERIFY(!panel->findChild<QWidget*>(QStringLiteral("cloneRow"))->parentWidget()->isHidden());

        // Pairs a button's object name with the whole log its click should leave. "close" comes
        // first where something opens, so the popover is gone before the window or page is asked
        // for.
        const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
            {"switcherButton", {"close", "switcher"}},
            {"settingsButton", {"close", "page general"}},
            {"makeSpaceButton", {"close", "new space"}},
            {"cloneRow", {"close", "new space Zed"}},
            {"updateRow", {"close", "page updates"}},
            {"newSpaceButton", {"close", "new space"}},
            {"openButton", {"close", "main"}},
            // These leave the popover open.
            {"lockButton", {"lock all"}},
            {"quitButton", {"quit"}},
        };
        // A hidden control (the update row: no release on offer) is clicked all the same.
        for (const auto& [name, expected] : cases) {
            // Emptied before each click, so a button is compared with its own calls alone.
            m_calls.clear();
            auto* button = panel->findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            // click() works on a hidden button but does nothing on a disabled one, so a disabled
            // control would leave the log empty and fail the comparison.
            button->click();
            QVERIFY2(m_calls == expected, name);
        }
        QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("cloneTitle"))->text(),
                 QStringLiteral("Clone Zed…"));
    }

    void quittingAsksTheChosenCopiesToQuitAndLeavesTheRest()
    {
        const Space zedA = test::sampleSpace("A", "Zed", 0);
        const Space slackB = test::sampleSpace("B", "Slack", 1);
        const Space zedC = test::sampleSpace("C", "Zed", 2);
        // This Space is never started. It makes the total 4 and shows that a Zed Space without a
        // copy doesn't get in the way of quitting the others.
        const Space zedIdle = test::sampleSpace("Idle", "Zed", 3);
        m_state->setSpaces({zedA, slackB, zedC, zedIdle});
        // The start can fail, so the result is checked before anything below uses it.
        auto a = test::startRunningCopy(*m_state, zedA);
        QVERIFY(a);
        auto b = test::startRunningCopy(*m_state, slackB);
        QVERIFY(b);
        auto c = test::startRunningCopy(*m_state, zedC);
        QVERIFY(c);
        auto panel = makePanel();
        QTRY_VERIFY(!panel->findChild<QWidget*>(QStringLiteral("quitAllButton"))->isHidden());
        // The count is taken from the monitor instead of being written as 3, since copies from
        // elsewhere on the machine count too. The total is the four Spaces stored above.
        QTRY_COMPARE(panel->shownSubtitle(), MenuBarPanel::subtitle(m_state->running().running().size(), 4));
        QVERIFY(panel->shownSubtitle().endsWith(QStringLiteral(" of 4 open")));
        auto* menu = panel->findChild<QMenu*>(QStringLiteral("quitAllMenu"));
        QStringList titles;
        // Separators have no text of their own, so a dash marks their place in the comparison.
        for (QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
        QCOMPARE(titles,
                 (QStringList{"Quit Every Space", "—", "Quit All Zed Copies", "Quit All Slack Copies"}));

        // Index 0 is the item for every Space and index 1 the separator, which makes 2 the Zed
        // item.
        menu->actions().at(2)->trigger();
        // Quitting copies neither closes the popover nor calls one of the panel's actions.
        QVERIFY(m_calls.empty());
        // The stop marks are there as soon as the item has been triggered, before the copies have
        // ended.
        QVERIFY(m_state->running().stopping().count(zedA.copyBundleID()));
        QVERIFY(m_state->running().stopping().count(zedC.copyBundleID()));
        QVERIFY(!m_state->running().stopping().count(slackB.copyBundleID()));
        QVERIFY(a->wait(std::chrono::seconds(5)).has_value());
        QVERIFY(c->wait(std::chrono::seconds(5)).has_value());
        // Checked after both Zed copies have ended, so a request that had wrongly gone to Slack
        // would have had time to work.
        QVERIFY(b->running());

        // Works on the state alone, without the menu. It also ends the last copy this test
        // started.
        MenuBarPanel::quitEverySpace(*m_state);
        QVERIFY(b->wait(std::chrono::seconds(5)).has_value());
    }

    void anAppsNameShowsInItsQuitItemAsWritten()
    {
        const Space space = test::sampleSpace("Work", "Salt & Pepper", 0);
        m_state->setSpaces({space});
        auto copy = test::startRunningCopy(*m_state, space);
        QVERIFY(copy);
        auto panel = makePanel();
        auto* menu = panel->findChild<QMenu*>(QStringLiteral("quitAllMenu"));
        // Three actions are the item for every Space, the separator and the one app's item. The
        // wait lets the running copy reach the menu.
        QTRY_COMPARE(menu->actions().size(), 3);
        // A menu takes "&" for the mark of a shortcut letter; the name keeps its own.
        QCOMPARE(menu->actions().at(2)->iconText(), QStringLiteral("Quit All Salt & Pepper Copies"));
    }

    void theLockButtonShowsOnlyForAnUnlockedRunningSpaceWithALock()
    {
        Space work = test::sampleSpace("Work");
        Space home = test::sampleSpace("Home");
        // A default SpaceLock is enough for a Space to count as having a lock.
        home.lock = SpaceLock{};
        m_state->setSpaces({work, home});
        auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);
        auto panel = makePanel();
        auto* lock = panel->findChild<QWidget*>(QStringLiteral("lockButton"));
        QVERIFY2(lock->isHidden(), "the running Space has no lock, the locked one does not run");
        // Now one Space both runs and has a lock, which is the pair of conditions the button
        // needs.
        work.lock = SpaceLock{};
        m_state->setSpaces({work, home});
        QTRY_VERIFY(!lock->isHidden());
        // Work keeps its lock and goes on running, but it is locked already, so nothing is left
        // for the button to do.
        m_state->lockCommands().setLockedSpaces({work.id});
        QTRY_VERIFY(lock->isHidden());
    }
};

// The panel is made of widgets, so the test needs the full QApplication that this macro sets up.
QTEST_MAIN(MenuBarPanelTest)
#include "MenuBarPanelTest.moc"
