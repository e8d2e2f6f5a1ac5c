/*
 * Checks the Space switcher from its model up to its controller: filtering and selection, layout
 * and key decisions, the view's cells, and the panel from opening to fade-out. A query or key
 * changes the model, the view rebuilds its cells from that, and a commit acts on the selected
 * Space, leaving its trace in the world's `opened` or `quit`. The controller is driven by direct
 * calls such as toggle, flagsChanged and resignedKey instead of real key presses. Openings arrive
 * through the event loop, so tests wait for them, while a quit is seen as soon as commit returns.
 */
#include "ui/switcher/SpaceSwitcherController.h"
#include "ui/switcher/SpaceSwitcherModel.h"
#include "ui/switcher/SpaceSwitcherPanel.h"
#include "ui/switcher/SpaceSwitcherView.h"

#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SwitcherSurroundings.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

using namespace ovl;
using namespace std::chrono_literals;
using ovl::test::spacesNamed;
using Surroundings = ovl::test::SwitcherSurroundings;
namespace Layout = ovl::SpaceSwitcherLayout;
using Kind = Layout::KeyOutcome::Kind;

namespace {

// Keeps the order of the list, so comparing names checks both which Spaces matched and how they
// are sorted.
QStringList namesOf(const std::vector<Space>& spaces)
{
    QStringList names;
    for (const Space& space : spaces)
        names << QString::fromStdString(space.name);
    return names;
}

std::vector<Uuid> idsOf(const std::vector<Space>& spaces)
{
    std::vector<Uuid> ids;
    for (const Space& space : spaces)
        ids.push_back(space.id);
    return ids;
}

// A model offering the world's Spaces, named in the given order.
std::unique_ptr<SpaceSwitcherModel> offering(Surroundings& world, std::initializer_list<const char*> names)
{
    world.setSpaces(spacesNamed(names));
    // Held by pointer because a QObject can be neither copied nor moved out of this function. The
    // model goes on following world.list, so the caller must declare the world first and let it be
    // destroyed last.
    auto model = std::make_unique<SpaceSwitcherModel>(world.list);
    // The offer is fixed as ids, not as copies of the Spaces, which lets a later rename or removal
    // in the world show through while the set on offer stays the same.
    model->reset(idsOf(world.spaces()));
    return model;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row, with a fresh world where it uses one.
class SpaceSwitcherTest : public QObject {
    Q_OBJECT

private slots:
    // The model

    void filteringTrimsOnlyBlanksAndTabsAndMatchesTitleOrSlug_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blanks only") << " \t " << QStringList{"Work", "Home", "Side"};
        // Trimmed to "wor", this finds Work by its title and Side by the slug "network-side" that
        // the test gives it, and the result keeps the order of the offer.
        QTest::newRow("blanks around") << "  wor\t" << QStringList{"Work", "Side"};
        QTest::newRow("other case") << "HOME" << QStringList{"Home"};
        QTest::newRow("app and name") << "Slack · Home" << QStringList{"Home"};
        // A line break is not trimmed, so the query stays four characters long and finds nothing,
        // although "wor" alone would match two Spaces.
        QTest::newRow("line break kept") << "wor\n" << QStringList{};
        QTest::newRow("no match") << "xyz" << QStringList{};
    }

    void filteringTrimsOnlyBlanksAndTabsAndMatchesTitleOrSlug()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        Surroundings world;
        auto spaces = spacesNamed({"Work", "Home", "Side"});
        spaces[2].cliSlug = "network-side"; // the slug, not the name, holds "wor"
        world.setSpaces(spaces);
        SpaceSwitcherModel model(world.list);
        model.reset(idsOf(spaces));
        model.setQuery(query);
        QCOMPARE(namesOf(model.filtered()), expected);
    }

    void selectionWrapsWithinTheMatchesAndIsClamped()
    {
        Surroundings world;
        auto offered = offering(world, {"Work", "Home", "Side", "Wonder", "Ads", "Bits", "Cats"});
        SpaceSwitcherModel& model = *offered;
        model.setQuery("wo");   // Work and Wonder
        // Steps wrap by the number of matches, not of offered Spaces. With two matches, 0 + 5
        // leaves a remainder of 1, then 1 + 5 = 6 leaves 0, and one step back from 0 lands on 1.
        model.moveSelection(5); // a whole row of a five-column grid
        QCOMPARE(model.selected(), 1);
        model.moveSelection(5);
        QCOMPARE(model.selected(), 0);
        model.moveSelection(-1);
        QCOMPARE(model.selected(), 1);
        QCOMPARE(model.selectedSpace()->name, std::string("Wonder"));

        // Typing selects the first match again, even the same text.
        model.setQuery("wo");
        QCOMPARE(model.selected(), 0);

        // A selection past the matches falls on the last; no match, no selection.
        model.setSelected(6);
        // Two matches leave 1 as the highest index, so 6 picks Wonder, the second of them.
        QCOMPARE(model.selectedSpace()->name, std::string("Wonder"));
        model.setQuery("xyz");
        // With no matches there is no count to wrap by: the step must leave the selection at 0,
        // and selectedSpace() must come back empty instead of reading past the list.
        model.moveSelection(3);
        QCOMPARE(model.selected(), 0);
        QVERIFY(!model.selectedSpace());
    }

    void settersAnnounceOnlyChangesAndResetStartsAfresh()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"Work", "Home"}));
        const auto spaces = idsOf(world.spaces());
        SpaceSwitcherModel model(world.list);
        QSignalSpy spacesSpy(&model, &SpaceSwitcherModel::offeredChanged);
        QSignalSpy selectedSpy(&model, &SpaceSwitcherModel::selectedChanged);
        QSignalSpy querySpy(&model, &SpaceSwitcherModel::queryChanged);
        model.reset(spaces);
        // The second reset brings the same ids and is not announced. The query and the selection
        // already had their starting values, so even the first reset sends no signal for them.
        model.reset(spaces);
        QCOMPARE(spacesSpy.count(), 1);
        QCOMPARE(querySpy.count(), 0);
        QCOMPARE(selectedSpy.count(), 0);

        model.setSelected(1);
        model.setQuitInstead(true);
        model.setQuery("w");
        QCOMPARE(selectedSpy.count(), 2); // to 1, then back to 0 by the query
        // Setting a query also puts the selection back to 0, but here both the text and the
        // selection already stand there, so neither count moves.
        model.setQuery("w");
        QCOMPARE(querySpy.count(), 1);
        QCOMPARE(selectedSpy.count(), 2);

        model.reset(spaces);
        QCOMPARE(model.query(), QString());
        QCOMPARE(model.selected(), 0);
        QVERIFY(!model.quitInstead());
    }

    // The view's decisions

    void cardWidthRowLengthAndColumns()
    {
        // A card has a least width of 452 and gains 142 with each further column: 594 for four
        // Spaces and 736 for seven, whose row stops at five.
        QCOMPARE(Layout::cardWidth(0), 452);
        QCOMPARE(Layout::cardWidth(2), 452);
        QCOMPARE(Layout::cardWidth(4), 594);
        QCOMPARE(Layout::cardWidth(7), 736);
        QCOMPARE(Layout::rowLength(0), 1);
        QCOMPARE(Layout::rowLength(2), 2);
        QCOMPARE(Layout::rowLength(7), 5);
        // The first number is the matches and the second the Spaces offered: three matches out of
        // seven take three columns, while seven out of seven are cut to the row of five.
        QCOMPARE(Layout::gridColumns(3, 7), 3);
        QCOMPARE(Layout::gridColumns(7, 7), 5);
    }

    void keyHintsAndTexts()
    {
        QCOMPARE(Layout::keyHint(0, std::nullopt), QString("Ctrl+1"));
        QCOMPARE(Layout::keyHint(8, std::nullopt), QString("Ctrl+9"));
        // Index 9 is the tenth Space, which no digit from 1 to 9 reaches. Its hint is a single
        // blank, not an empty string.
        QCOMPARE(Layout::keyHint(9, std::nullopt), QString(" "));
        // A Space's own shortcut replaces the digit hint, also at index 12 where there would be
        // none. The Command flag reads as Ctrl here and the Option flag as Alt.
        const KeyCombo own{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        QCOMPARE(Layout::keyHint(12, own), QString("Ctrl+Alt+1"));
        // The query is quoted as typed, with its leading blank, although filtering trims that
        // blank.
        QCOMPARE(Layout::emptyText(" xyz"), QString("No Space matches “ xyz”"));
        QStringList footer;
        for (const auto& hint : Layout::footerHints())
            footer << hint.key + " " + hint.label;
        QCOMPARE(footer, (QStringList{"Enter open", "Alt+Enter quit", "Ctrl+1–9 jump", "Esc close"}));
    }

    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("quit");
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, none = Qt::NoModifier;
        // Five Spaces offered and five matching: a row of five.
        QTest::newRow("left") << int(Qt::Key_Left) << none << "" << int(Kind::Step) << -1 << false;
        QTest::newRow("right") << int(Qt::Key_Right) << none << "" << int(Kind::Step) << 1 << false;
        // Tab must step even with Control and Alt down, since the user may still be holding the
        // hot key's modifiers.
        QTest::newRow("tab") << int(Qt::Key_Tab) << ctrl + alt << "\t" << int(Kind::Step) << 1 << false;
        // Up and Down move by a whole row, hence 5 here. The outcome carries the bare step, and
        // wrapping is left to the model.
        QTest::newRow("up") << int(Qt::Key_Up) << none << "" << int(Kind::Step) << -5 << false;
        QTest::newRow("down") << int(Qt::Key_Down) << none << "" << int(Kind::Step) << 5 << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << "" << int(Kind::Close) << 0 << false;
        QTest::newRow("return") << int(Qt::Key_Return) << none << "\r" << int(Kind::Commit) << 0 << false;
        QTest::newRow("alt-return") << int(Qt::Key_Return) << alt << "\r" << int(Kind::Commit) << 0 << true;
        QTest::newRow("ctrl-3") << int(Qt::Key_3) << ctrl << "3" << int(Kind::Jump) << 2 << false;
        // The digit has to come from the key code, because a key event with Control held may carry
        // no text or a control character.
        QTest::newRow("ctrl-3 no text") << int(Qt::Key_3) << ctrl << "" << int(Kind::Jump) << 2 << false;
        // Seven is a jump digit but there are five matches. Swallow uses the key up, whereas
        // Ignored leaves it to the search field, as for Ctrl+A or a plain 3.
        QTest::newRow("ctrl-7 past the matches")
            << int(Qt::Key_7) << ctrl << "7" << int(Kind::Swallow) << 0 << false;
        QTest::newRow("ctrl-0") << int(Qt::Key_0) << ctrl << "0" << int(Kind::Ignored) << 0 << false;
        QTest::newRow("ctrl-a") << int(Qt::Key_A) << ctrl << "\x01" << int(Kind::Ignored) << 0 << false;
        QTest::newRow("plain 3") << int(Qt::Key_3) << none << "3" << int(Kind::Ignored) << 0 << false;
    }

    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, value);
        QFETCH(bool, quit);
        // The two fives are the number of Spaces offered and of matches. They set the row length
        // behind Up and Down and the limit for the digit jumps.
        const auto outcome = Layout::keyOutcome(key, Qt::KeyboardModifiers(modifiers), text, 5, 5);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.value, value);
        QCOMPARE(outcome.quit, quit);
    }

    // The view

    void theGridFollowsTheQueryWhileTheCardKeepsItsWidth()
    {
        Surroundings world;
        auto offered = offering(world, {"Work", "Home", "Side", "Ads", "Bits", "Cats", "Dogs"});
        SpaceSwitcherModel& model = *offered;
        SpaceSwitcherView view(
            model, std::nullopt, [] {}, [] {});
        view.show();
        QCOMPARE(view.width(), 736);
        QCOMPARE(view.cells().size(), 7u);
        auto columnOf = [&](std::size_t i) { return view.cells()[i]->pos().x(); };
        QCOMPARE(columnOf(5), columnOf(0)); // five in the first row, two in the second
        QVERIFY(view.cells()[5]->pos().y() > view.cells()[0]->pos().y());

        // Three matches alone would need a card of 452. The width stays 736 because it is taken
        // from the seven Spaces offered, so the card does not jump while the user types.
        model.setQuery("o"); // Work, Home, Dogs
        QCOMPARE(view.cells().size(), 3u);
        QCOMPARE(view.width(), 736);

        model.setQuery("xyz");
        QVERIFY(view.cells().empty());
        QVERIFY(!view.emptyLabel()->isHidden());
        QCOMPARE(view.emptyLabel()->text(), QString("No Space matches “xyz”"));
    }

    void keysHoverAndClicksActOnTheModel()
    {
        Surroundings world;
        auto offered = offering(world, {"Work", "Home", "Side", "Ads", "Bits"});
        SpaceSwitcherModel& model = *offered;
        int opened = 0, closed = 0;
        // The view reports opening and quitting through the same first callback. Which of the two
        // is meant stands in the model's quitInstead, which must be set before the callback runs.
        SpaceSwitcherView view(
            model, std::nullopt, [&] { ++opened; }, [&] { ++closed; });
        view.show();
        auto* field = view.searchField();

        QTest::keyClick(field, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(model.selected(), 2);
        QCOMPARE(opened, 1);
        QTest::keyClick(field, Qt::Key_7, Qt::ControlModifier);
        QCOMPARE(opened, 1);
        QCOMPARE(field->text(), QString());

        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(model.selected(), 3);
        QTest::keyClick(field, Qt::Key_Down); // a row of five from the fourth wraps to it
        QCOMPARE(model.selected(), 3);
        QTest::keyClick(field, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(model.quitInstead());
        QCOMPARE(opened, 2);
        // A plain Return has to clear the flag left by Alt+Return, or this commit would quit the
        // Space too.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!model.quitInstead());
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(closed, 1);

        // The selection stands at index 3, so of these two cells that one alone may report itself
        // selected to assistive tools. The name must also tell the app, not just the Space.
        for (std::size_t i : {std::size_t(2), std::size_t(3)}) {
            QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(view.cells()[i]);
            QVERIFY(cell);
            QCOMPARE(cell->state().selected, i == 3);
            QVERIFY(cell->text(QAccessible::Name).contains("Slack"));
        }

        QTest::keyClicks(field, "si");
        QCOMPARE(model.query(), QString("si"));
        QCOMPARE(view.cells().size(), 1u);

        // Clearing the query brings back all five cells. Index 4 below would not exist with the
        // single match of "si".
        model.setQuery("");
        // The event is sent straight to the cell, so the test does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(view.cells()[4], &enter);
        QCOMPARE(model.selected(), 4);
        QTest::mouseClick(view.cells()[1], Qt::LeftButton);
        QCOMPARE(model.selected(), 1);
        // The four are Ctrl+3, Alt+Return, Return and this click. Ctrl+7 and the hover added
        // nothing: hovering selects without opening.
        QCOMPARE(opened, 4);
    }

    void aRunningSpaceHasAMarkUnderItsIcon()
    {
        Surroundings world;
        auto offered = offering(world, {"Work", "Home"});
        SpaceSwitcherModel& model = *offered;
        SpaceSwitcherView view(
            model, std::nullopt, [] {}, [] {});
        model.setSelected(-1); // no selection frame in the way
        // The mark sits centred 8 points below the icon's bottom edge (12 + 64).
        auto showsMark = [](QWidget* cell) {
            // Compares the middle of a pixel row with a point near its left edge. Only the mark
            // can make them differ, so the test needs to know no theme colour.
            const QImage image = cell->grab().toImage();
            return image.pixelColor(cell->width() / 2, 81) != image.pixelColor(10, 81);
        };
        QVERIFY(!showsMark(view.cells()[0]));
        QVERIFY(!showsMark(view.cells()[1]));

        // The cell follows the copy while the panel is up.
        auto copy = test::startRunningCopy(world.state, world.spaces()[1]);
        QVERIFY(copy);
        // Word of the started copy may need turns of the event loop to reach the cell, so this
        // waits. The other cell must stay unmarked.
        QTRY_VERIFY(showsMark(view.cells()[1]));
        QVERIFY(!showsMark(view.cells()[0]));
    }

    // The Spaces offered are those of the moment the panel opened, each shown as it is
    // now: one added later stays out, one deleted goes, one renamed shows its name.
    void theOfferStaysWhileEachSpaceIsShownAsItIsNow()
    {
        Surroundings world;
        auto offered = offering(world, {"Work", "Home", "Side"});
        SpaceSwitcherModel& model = *offered;
        SpaceSwitcherView view(
            model, std::nullopt, [] {}, [] {});
        const int width = view.width();
        auto spaces = world.spaces();
        spaces.push_back(test::sampleSpace("Late", "Slack", 3));
        spaces[0].name = "Office";
        spaces.erase(spaces.begin() + 1);
        world.setSpaces(spaces);
        // Late is in the world's list but its id was not in the offer, Home's id no longer finds a
        // Space, and Work's id now leads to the new name.
        QCOMPARE(namesOf(model.filtered()), (QStringList{"Office", "Side"}));
        QCOMPARE(view.cells().size(), 2u);
        QCOMPARE(view.width(), width);
        QVERIFY(view.cells()[0]->accessibleName().contains("Office"));
    }

    // The controller

    void withoutSpacesTheMainWindowShowsInstead()
    {
        Surroundings world;
        SpaceSwitcherController controller(world.list, world.services());
        // With nothing to offer, show and toggle each bring up the main window, which makes two,
        // and no panel is ever created.
        controller.show(false);
        controller.toggle();
        QCOMPARE(world.mainShown, 2);
        QVERIFY(!controller.panel());
    }

    void theSpaceAfterTheOneInFrontIsSelected_data()
    {
        QTest::addColumn<int>("front");
        QTest::addColumn<int>("selected");
        // The copy in front is recognised by its bundle id. B is index 1, so 2 is selected; after
        // C, the last, selection wraps to 0; an app that belongs to no Space also gives 0.
        QTest::newRow("B in front") << 1 << 2;
        QTest::newRow("C in front") << 2 << 0;
        QTest::newRow("no Space in front") << -1 << 0;
    }

    void theSpaceAfterTheOneInFrontIsSelected()
    {
        QFETCH(int, front);
        QFETCH(int, selected);
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B", "C"}));
        if (front >= 0)
            world.frontmost =
                std::optional<std::string>(world.spaces()[static_cast<std::size_t>(front)].copyBundleID());
        else
            world.frontmost = std::optional<std::string>("org.example.files");
        SpaceSwitcherController controller(world.list, world.services());
        controller.show(true);
        QCOMPARE(controller.model().selected(), selected);
    }

    void theHotKeyStepsAndLettingGoOpensTheSelectedSpace()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B", "C", "D"}));
        SpaceSwitcherController controller(world.list, world.services());
        controller.toggle();
        QVERIFY(controller.panel()->isVisible());
        QVERIFY(controller.openedByShortcut());
        QVERIFY(controller.hasFlagsMonitor());
        QCOMPARE(controller.panel()->width(), 594);

        // Held Option alone does not mean quitting in a panel the hot key opened.
        controller.flagsChanged(Qt::AltModifier);
        QVERIFY(!controller.model().quitInstead());
        // Letting go before a second press keeps the panel.
        controller.flagsChanged(Qt::NoModifier);
        QVERIFY(!controller.isHiding());

        controller.toggle();
        controller.toggle();
        QVERIFY(controller.cycled());
        // The first toggle opened the panel on index 0 and the next two moved it on by one each.
        QCOMPARE(controller.model().selected(), 2);
        controller.flagsChanged(Qt::ControlModifier); // Option let go first
        QVERIFY(!controller.isHiding());
        controller.flagsChanged(Qt::NoModifier);
        // Letting go starts the fade-out and drops the flags monitor at once, so further modifier
        // changes cannot commit twice. The opening itself follows through the event loop.
        QVERIFY(controller.isHiding());
        QVERIFY(!controller.hasFlagsMonitor());
        QTRY_COMPARE(world.opened, std::vector<Uuid>{world.spaces()[2].id});
        QTRY_VERIFY(!controller.panel()->isVisible());
        QTRY_VERIFY(!controller.isHiding());
    }

    void aPanelOpenedOtherwiseQuitsWithOptionAndClosesOnTheHotKey()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B", "C"}));
        auto copy = test::startRunningCopy(world.state, world.spaces()[1]);
        QVERIFY(copy);
        SpaceSwitcherController controller(world.list, world.services());

        controller.show(false);
        // show(false) stands for a panel opened by other means than the hot key. There Alt held
        // alone means quit, and adding Control takes that back.
        controller.flagsChanged(Qt::AltModifier);
        QVERIFY(controller.model().quitInstead());
        controller.flagsChanged(Qt::AltModifier | Qt::ControlModifier);
        QVERIFY(!controller.model().quitInstead());
        controller.flagsChanged(Qt::AltModifier);
        controller.model().setSelected(1);
        controller.commit();
        QCOMPARE(world.quit, std::vector<Uuid>{world.spaces()[1].id});

        // A Space whose copy does not run, or that is gone, gets nothing.
        QTRY_VERIFY(!controller.panel()->isVisible());
        controller.show(false);
        controller.model().setQuitInstead(true);
        controller.commit();
        controller.show(false);
        controller.model().setSelected(1);
        controller.model().setQuitInstead(true);
        // Deletes B while the panel is still up and B is selected, so that the commit meets a
        // Space that has gone.
        auto remaining = world.spaces();
        remaining.erase(remaining.begin() + 1);
        world.setSpaces(remaining);
        controller.commit();
        QCOMPARE(world.quit.size(), 1u);
        // An opening would be on its way before the fade-out ends.
        QTRY_VERIFY(!controller.panel()->isVisible());
        QVERIFY(world.opened.empty());

        // The hot key closes a panel it did not open.
        controller.show(false);
        // Had the hot key opened this panel, a second toggle would have stepped the selection
        // instead of closing it.
        controller.toggle();
        QVERIFY(controller.isHiding());
        QTRY_VERIFY(!controller.panel()->isVisible());
    }

    void showingAgainDuringTheFadeOutKeepsThePanel()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B"}));
        SpaceSwitcherController controller(world.list, world.services());
        controller.show(false);
        // The generation goes up by one when hiding begins, and a repeated hide must leave it
        // alone.
        const int shown = controller.visibilityGeneration();
        controller.hide();
        QCOMPARE(controller.visibilityGeneration(), shown + 1);
        controller.hide(); // already fading: nothing more
        QCOMPARE(controller.visibilityGeneration(), shown + 1);
        // Lets the fade-out get under way, so the next show has to overrule one in progress. Its
        // end must not hide the panel that has been shown again.
        QTest::qWait(30);
        controller.show(false);
        // The fade-in takes its own time on a busy machine: wait for its end, not a guess.
        QTRY_COMPARE(controller.panel()->windowOpacity(), 1.0);
        QVERIFY(controller.panel()->isVisible());
        QVERIFY(!controller.isHiding());
    }

    void losingTheKeyboardSoonAfterAppearingTakesItBack()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B"}));
        SpaceSwitcherController controller(world.list, world.services());
        controller.show(false);
        // At once: a wait here could outlast the grace period on a busy machine.
        controller.resignedKey();
        QVERIFY(!controller.isHiding());
        // Outlasts the grace period, after which losing the keyboard closes the panel instead of
        // taking it back.
        QTest::qWait(700);
        controller.resignedKey();
        QVERIFY(controller.isHiding());
    }

    void aFadingPanelDoesNotTakeTheKeyboardBack()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B"}));
        SpaceSwitcherController controller(world.list, world.services());
        controller.show(true);
        // The panel must really be active first, or the later switch to the other window would
        // prove nothing.
        QTRY_COMPARE(QApplication::activeWindow(), controller.panel());
        controller.commit();
        // The opened Space comes forward while the panel fades out.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        // This comes soon after the panel appeared, when a panel that is not fading would take the
        // keyboard back. The short wait below gives a wrong activation time to show itself.
        controller.resignedKey();
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), &other);
    }

    void aQueryThatMatchesNothingKeepsTheSizeAndReturnOnlyCloses()
    {
        Surroundings world;
        world.setSpaces(spacesNamed({"A", "B", "C", "D", "E", "F", "G"}));
        SpaceSwitcherController controller(world.list, world.services());
        controller.show(false);
        const QSize size = controller.panel()->size();
        controller.model().setQuery("xyz");
        QCOMPARE(controller.panel()->size(), size);
        // There is no selected Space, so the commit has nothing to act on and just hides the
        // panel.
        controller.commit();
        QVERIFY(controller.isHiding());
        // An opening would be on its way before the fade-out ends.
        QTRY_VERIFY(!controller.panel()->isVisible());
        QVERIFY(world.opened.empty());
        QVERIFY(world.quit.empty());
    }

    void placementCentresAndRaisesByATwelfthOfTheHeight()
    {
        // The raise is 12 hundredths of the screen's height. Here x is (1280 - 452) / 2 = 414, and
        // y is (800 - 300) / 2 = 250 less 96, which gives 154. Below, 1050 gives a raise of 126,
        // and the screen's own origin is added to both coordinates.
        QCOMPARE(SpaceSwitcherPanel::placement(QRect(0, 0, 1280, 800), QSize(452, 300)),
                 QRect(414, 154, 452, 300));
        // A second screen to the right with a bar of 30 along its top.
        QCOMPARE(SpaceSwitcherPanel::placement(QRect(1280, 30, 1920, 1050), QSize(736, 400)),
                 QRect(1280 + 592, 30 + 325 - 126, 736, 400));
    }
};

// The class is declared in a source file, so moc's output for it is included below, after the full
// declaration it refers to.
QTEST_MAIN(SpaceSwitcherTest)
#include "SpaceSwitcherTest.moc"
