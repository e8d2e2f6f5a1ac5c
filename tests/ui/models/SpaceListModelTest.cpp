/*
 * Checks the shared list of Spaces, and the sorted and filtered views over it, against a real
 * application state. Each test changes the state (Spaces, Sets, mutes, preferences or running
 * copies) and then reads roles from the list or rows from a view; nothing is written to the list
 * itself. Signal spies record which rows a change announced, so a change that touches more than
 * its own row fails. The list is created from the state in the setup hook and dropped in the
 * teardown hook, while the views are locals of a test and so go before the list they refer to.
 */
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceListProxy.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace ovl;
using namespace std::chrono_literals;

namespace {

// Reads through the general model interface, so the same helper serves the list, in stored order,
// and a view, in its own order after filtering.
QStringList namesOf(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data(SpaceListModel::NameRole).toString();
    return names;
}

// Gives plain records the same form as a model's rows, so that a view can be compared with the
// result of sortSpaces.
QStringList namesOf(const std::vector<Space>& spaces)
{
    QStringList names;
    for (const Space& space : spaces)
        names << QString::fromStdString(space.name);
    return names;
}

// The rows that the recorded dataChanged signals named.
QSet<int> changedRows(const QSignalSpy& spy)
{
    // A set merges repeats: two signals for row 1 give {1}, and one signal spanning rows 0 to 2
    // gives {0, 1, 2}. Tests using it therefore fix which rows were announced, not how many
    // signals were sent.
    QSet<int> rows;
    for (const QList<QVariant>& signal : spy)
        for (int row = signal[0].toModelIndex().row(); row <= signal[1].toModelIndex().row(); ++row)
            rows << row;
    return rows;
}

} // namespace

// The one list of Spaces the views share, with the state it follows and the proxies
// the lists view it through.
class SpaceListModelTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<SpaceListModel> m_list;

protected:
    // The state is dereferenced here, so it must exist by the time this hook runs.
    void setUpCase() override { m_list = std::make_unique<SpaceListModel>(*m_state); }
    void tearDownCase() override { m_list.reset(); }

private slots:
    // --- The list ---

    void staysConsistentThroughEveryKindOfChange()
    {
        // The testers check the model's rules on every signal and report a breach as a test
        // failure. Both are attached while the models are still empty, so the first insertion is
        // checked too.
        QAbstractItemModelTester listTester(m_list.get(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        SpaceListProxy view(*m_list);
        view.setOrder(SpaceSort::Name);
        QAbstractItemModelTester viewTester(&view, QAbstractItemModelTester::FailureReportingMode::QtTest);

        std::vector<Space> spaces = {test::sampleSpace("Work", "Slack", 0),
                                     test::sampleSpace("Home", "Zed", 1),
                                     test::sampleSpace("Side", "Arc", 2)};
        m_state->setSpaces(spaces);
        QCOMPARE(namesOf(*m_list), (QStringList{"Work", "Home", "Side"}));
        // Name order goes by the label, which begins with the app. By Space name alone Home would
        // come first; here it is last because its app is Zed.
        QCOMPARE(namesOf(view), (QStringList{"Side", "Work", "Home"})); // Arc, Slack, Zed

        // Added, removed and moved in the stored order at once.
        spaces.push_back(test::sampleSpace("Late", "Slack", 3));
        // With Late appended the vector is Work, Home, Side, Late. The swap makes it Side, Home,
        // Work, Late, and erasing index 1 drops Home, so a single setSpaces call carries an
        // insertion, a removal and a move.
        std::swap(spaces[0], spaces[2]);
        spaces.erase(spaces.begin() + 1);
        m_state->setSpaces(spaces);
        // The list keeps the order of the vector it was given: Side comes first although its order
        // number is 2 and Work's is 0. Sorting by that number is left to the view.
        QCOMPARE(namesOf(*m_list), (QStringList{"Side", "Work", "Late"}));

        // A rename and a change of Sets alter data without altering the stored rows, while the
        // view is sorted by name and both testers are watching.
        m_state->updateSpace(spaces[0].id, [](Space& space) { space.name = "Aside"; });
        m_state->setSets({test::sampleSet("Day")});
        view.setSearch(SpaceSearch("slack", SpaceSearch::Rule::label));
        // Aside belongs to Arc, so the search drops it. Of the two Slack Spaces, Late precedes
        // Work by name; manual order below turns them round, 0 before 3.
        QCOMPARE(namesOf(view), (QStringList{"Late", "Work"}));
        view.setOrder(SpaceSort::Manual);
        QCOMPARE(namesOf(view), (QStringList{"Work", "Late"}));
        // The search is still set here, so the view has to empty while it is filtering.
        m_state->setSpaces({});
        QCOMPARE(m_list->rowCount(), 0);
        QCOMPARE(view.rowCount(), 0);
    }

    void addingRemovingAndMovingAreRowChangesNotAReset()
    {
        const Space a = test::sampleSpace("A"), b = test::sampleSpace("B"), c = test::sampleSpace("C");
        m_state->setSpaces({a, b, c});
        // Qt carries a persistent index along with inserted, removed and moved rows, but a reset
        // invalidates it. It is taken before the change so that it can show whether views would
        // keep their selection and current row.
        const QPersistentModelIndex rowOfB = m_list->indexOf(b.id);
        QSignalSpy reset(m_list.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(m_list.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_list.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(m_list.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);

        const Space d = test::sampleSpace("D");
        // The records of B and C are reused, so their ids match the rows already there. From A, B,
        // C, removing A leaves B, C; one move gives C, B; adding D completes C, B, D. That is why
        // one signal of each kind is expected.
        m_state->setSpaces({c, b, d});
        QCOMPARE(namesOf(*m_list), (QStringList{"C", "B", "D"}));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 0); // no Space's record changed
        // A Space that stays keeps its row, wherever it goes.
        QCOMPARE(rowOfB.row(), 1);
        // The id is checked as well as the row number, because row 1 held B before the change too.
        QCOMPARE(rowOfB.data(SpaceListModel::IdRole).toString(), QString::fromStdString(b.id.toString()));
    }

    void aCopyStartingAndEndingChangesItsRowOnly()
    {
        // The copy belongs to the middle Space, so an announced range that spilled over to either
        // neighbour would show up in the set of rows.
        const std::vector<Space> spaces = {test::sampleSpace("A"), test::sampleSpace("B"),
                                           test::sampleSpace("C")};
        m_state->setSpaces(spaces);
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);

        auto copy = test::startRunningCopy(*m_state, spaces[1]);
        QVERIFY(copy);
        // The start is noticed some time after the process begins, so the check repeats while
        // events are processed.
        QTRY_VERIFY(m_list->index(1).data(SpaceListModel::RunningRole).toBool());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changedRows(changed), QSet<int>{1});
        QCOMPARE(m_list->index(1).data(SpaceListModel::StatusTextRole).toString(), QString("Open"));
        QVERIFY(!m_list->index(0).data(SpaceListModel::RunningRole).toBool());

        // Forgets the signals of the start, so that the last comparison covers the end of the copy
        // alone.
        changed.clear();
        copy->terminate();
        QTRY_VERIFY_WITH_TIMEOUT(!m_list->index(1).data(SpaceListModel::RunningRole).toBool(), 5000);
        QCOMPARE(changedRows(changed), QSet<int>{1});
    }

    void aMuteChangesItsRowOnlyAndItsEndIsSeen()
    {
        const std::vector<Space> spaces = {test::sampleSpace("A"), test::sampleSpace("B"),
                                           test::sampleSpace("C")};
        m_state->setSpaces(spaces);
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);

        // The end lies close enough for the test to wait for it. The muted row is examined first,
        // and the mute then runs out without another call to the state.
        const Date until = currentDate() + 700ms;
        m_state->setMuted(spaces[2].id, until);
        // Read with no waiting in between: setMuted has to announce the row before it returns.
        QCOMPARE(changedRows(changed), QSet<int>{2});
        const QModelIndex muted = m_list->index(2);
        QVERIFY(muted.data(SpaceListModel::MutedRole).toBool());
        // Compared with the end set, not the clock, which a busy machine may have moved past it.
        QCOMPARE(muted.data(SpaceListModel::MutedUntilRole).toDateTime().toMSecsSinceEpoch(),
                 std::chrono::duration_cast<std::chrono::milliseconds>(until.time_since_epoch()).count());

        // Nothing announces the end of a mute but the clock: the list looks again.
        changed.clear();
        // The plain index stays usable because no row is added, removed or moved in this test.
        // Waiting processes events, which lets a timer in the list fire; the row must then be
        // announced again, as a view redraws on that signal.
        QTRY_VERIFY_WITH_TIMEOUT(!muted.data(SpaceListModel::MutedRole).toBool(), 10000);
        QCOMPARE(changedRows(changed), QSet<int>{2});
    }

    void rolesFollowTheSetsAndTheShortcutPreference()
    {
        Space work = test::sampleSpace("Work", "Slack");
        // The command modifier is shown as Ctrl and the option modifier as Alt. With the key
        // itself that makes the three key caps expected below.
        work.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        work.cliSlug = "work";
        m_state->setSpaces({work, test::sampleSpace("Home")});
        const QModelIndex row = m_list->index(0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), QString("Slack · Work"));
        QCOMPARE(row.data(SpaceListModel::SlugRole).toString(), QString("work"));
        QCOMPARE(row.data(SpaceListModel::ColorRole).value<QColor>(), QColor(0x3B, 0x8F, 0xD9));
        QCOMPARE(row.data(SpaceListModel::BadgeRole).toString(), QString("W"));
        QVERIFY(!row.data(SpaceListModel::IconRole).value<QImage>().isNull());
        QCOMPARE(row.data(SpaceListModel::HotKeyRole).toString(), QString("Ctrl+Alt+1"));
        QCOMPARE(row.data(SpaceListModel::KeycapsRole).toStringList().size(), 3);

        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
        // Switching the preference off hides the shortcut in the role; the Space's record is not
        // edited by this test.
        m_state->prefs().setSpaceShortcutsEnabled(false);
        QCOMPARE(changedRows(changed), QSet<int>{0}); // the other Space has no hot key
        QCOMPARE(row.data(SpaceListModel::HotKeyRole).toString(), QString());

        // Night has order number 0 and Day has 1, but they are handed over as Day, Night. The role
        // must list Night first, so it follows the Sets' order numbers and not the order of the
        // call.
        SpaceSet day = test::sampleSet("Day", 1);
        SpaceSet night = test::sampleSet("Night", 0);
        day.spaceIDs = night.spaceIDs = {work.id};
        changed.clear();
        m_state->setSets({day, night});
        // Home is in neither Set, so its row must not be announced.
        QCOMPARE(changedRows(changed), QSet<int>{0});
        QCOMPARE(row.data(SpaceListModel::SetIDsRole).toStringList(),
                 (QStringList{QString::fromStdString(night.id.toString()),
                              QString::fromStdString(day.id.toString())}));
    }

    // --- The views ---

    void everyOrderIsTheStatesOrder_data()
    {
        // The order travels through the data table as an int and is cast back to SpaceSort in the
        // test.
        QTest::addColumn<int>("order");
        QTest::newRow("manual") << int(SpaceSort::Manual);
        QTest::newRow("name") << int(SpaceSort::Name);
        QTest::newRow("app") << int(SpaceSort::App);
        QTest::newRow("recent") << int(SpaceSort::Recent);
    }
    void everyOrderIsTheStatesOrder()
    {
        QFETCH(int, order);
        const auto sort = static_cast<SpaceSort>(order);
        // The names Alpha and alpha and the apps arc and Arc differ in letter case alone, and two
        // Spaces share order number 0, so the sort has to settle near-equal and equal keys.
        std::vector<Space> spaces = {
            test::sampleSpace("beta", "Zed", 2), test::sampleSpace("Alpha", "arc", 0),
            test::sampleSpace("gamma", "Zed", 1), test::sampleSpace("Delta", "Arc", 0),
            test::sampleSpace("alpha", "Arc", 3)};
        // Ties in every order: two Spaces opened at the same moment, two never.
        spaces[0].lastOpenedAt = spaces[2].lastOpenedAt = test::dateAt(1700000500);
        spaces[3].lastOpenedAt = test::dateAt(1700000900);
        m_state->setSpaces(spaces);
        SpaceListProxy view(*m_list);
        view.setOrder(sort);
        // The expected order comes from sortSpaces and not from a written list. The view must
        // agree with the state's own sorting, ties included; a view with its own tie-break would
        // fail here.
        QCOMPARE(namesOf(view), namesOf(sortSpaces(spaces, sort)));

        // A change that moves a Space in the order moves its row.
        m_state->updateSpace(spaces[1].id, [](Space& space) {
            // One edit changes the name, the order number and the opening time together, so it
            // serves all four orders: omega comes late by name, 9 is the highest number, and the
            // time is earlier than the other two set above.
            space.name = "omega";
            space.sortIndex = 9;
            space.lastOpenedAt = test::dateAt(1700000000);
        });
        // The local vector still holds the old record, so the expected order is taken from the
        // state.
        QCOMPARE(namesOf(view), namesOf(sortSpaces(m_state->spaces(), sort)));
    }

    // The menu-bar panel's search.
    void theLabelSearchMatchesAppAndSpaceNamesInTheChosenOrder()
    {
        m_state->setSpaces({test::sampleSpace("Work", "Slack", 2), test::sampleSpace("Home", "Slack", 0),
                            test::sampleSpace("Client", "Zed", 1), test::sampleSpace("Homework", "Arc", 3)});
        SpaceListProxy view(*m_list);
        // Sets both the order and the search on each call, so no result depends on the call before
        // it. It returns labels, not names, because the label is the text searched.
        const auto found = [&](SpaceSort order, const QString& text) {
            view.setOrder(order);
            view.setSearch(SpaceSearch(text, SpaceSearch::Rule::label));
            QStringList labels;
            for (int row = 0; row < view.rowCount(); ++row)
                labels << view.index(row, 0).data(SpaceListModel::LabelRole).toString();
            return labels;
        };
        // An empty query filters nothing out. The rows follow the order numbers 0, 1, 2, 3 and not
        // the order in which the Spaces were stored.
        QCOMPARE(found(SpaceSort::Manual, QString()),
                 (QStringList{"Slack · Home", "Zed · Client", "Slack · Work", "Arc · Homework"}));
        // Part of a name, whatever the letter case; manual order kept.
        QCOMPARE(found(SpaceSort::Manual, "hOmE"), (QStringList{"Slack · Home", "Arc · Homework"}));
        // An app's name keeps all of its Spaces; blanks and tabs at the ends are dropped.
        QCOMPARE(found(SpaceSort::Name, " \tslack "), (QStringList{"Slack · Home", "Slack · Work"}));
        // Across the separator the whole text counts.
        QCOMPARE(found(SpaceSort::Manual, "zed · cl"), (QStringList{"Zed · Client"}));
        // Blanks and tabs trim down to an empty query, so all four Spaces remain.
        QCOMPARE(found(SpaceSort::Manual, "  \t ").size(), 4);
        // A line break is part of the query, so nothing matches; a slug is not searched.
        QVERIFY(found(SpaceSort::Manual, "Work\n").isEmpty());
        // No label contains zzz, so a match could come from the slug alone; under the label rule
        // there must be none.
        m_state->updateSpace(m_state->spaces()[0].id, [](Space& space) { space.cliSlug = "zzz"; });
        QVERIFY(found(SpaceSort::Manual, "zzz").isEmpty());
    }

    // The switcher's and the main window's search.
    void theLabelOrSlugSearchTrimsOnlyBlanksAndTabs_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The expected names are in manual order, since the test leaves the view's order as it was
        // created.
        QTest::newRow("blanks only") << " \t " << QStringList{"Work", "Home", "Side"};
        QTest::newRow("blanks around") << "  wor\t" << QStringList{"Work", "Side"};
        // A leading no-break space does not prevent the match either, while the line break in a
        // later row does.
        QTest::newRow("a no-break space around") << "\u00a0wor" << QStringList{"Work", "Side"};
        QTest::newRow("other case") << "HOME" << QStringList{"Home"};
        // The text is matched against the whole label, separator included, and not against app and
        // name one at a time.
        QTest::newRow("app and name") << "Slack · Home" << QStringList{"Home"};
        // Network occurs in a slug and in no label, so this row shows that slugs are searched
        // without regard to letter case.
        QTest::newRow("slug in capitals") << "NETWORK" << QStringList{"Side"};
        QTest::newRow("line break kept") << "wor\n" << QStringList{};
        QTest::newRow("no match") << "xyz" << QStringList{};
    }
    void theLabelOrSlugSearchTrimsOnlyBlanksAndTabs()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        std::vector<Space> spaces = {test::sampleSpace("Work", "Slack", 0),
                                     test::sampleSpace("Home", "Slack", 1),
                                     test::sampleSpace("Side", "Slack", 2)};
        spaces[2].cliSlug = "network-side"; // the slug, not the name, holds "wor"
        m_state->setSpaces(spaces);
        SpaceListProxy view(*m_list);
        view.setSearch(SpaceSearch(query, SpaceSearch::Rule::labelOrSlug));
        QCOMPARE(namesOf(view), expected);
    }

    void scopesKeepAnAppsASetsOrTheRunningSpaces()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space home = test::sampleSpace("Home", "Zed", 1);
        const Space side = test::sampleSpace("Side", "Slack", 2);
        m_state->setSpaces({work, home, side});
        SpaceSet set = test::sampleSet("Day");
        // The members are named in the reverse of the list's order, so that the view's order tells
        // which of the two it follows.
        set.spaceIDs = {side.id, work.id};
        m_state->setSets({set});
        SpaceListProxy view(*m_list);

        view.setScope(SpaceScope::app("com.example.slack"));
        QCOMPARE(namesOf(view), (QStringList{"Work", "Side"}));
        view.setScope(SpaceScope::app("com.example.Slack")); // compared exactly
        QCOMPARE(view.rowCount(), 0);
        // Members in the list's order, not the Set's.
        view.setScope(SpaceScope::set(set.id));
        QCOMPARE(namesOf(view), (QStringList{"Work", "Side"}));
        set.spaceIDs = {home.id};
        // The same Set id comes back with another member. The view must refilter by itself, as its
        // scope is not set again.
        m_state->setSets({set});
        QCOMPARE(namesOf(view), (QStringList{"Home"}));
        // An id that belongs to no Set gives an empty view, not an unfiltered one.
        view.setScope(SpaceScope::set(Uuid::random()));
        QCOMPARE(view.rowCount(), 0);

        // The scope is set before the copy starts, so Home has to appear and disappear through the
        // list's signals alone.
        view.setScope(SpaceScope::running());
        QCOMPARE(view.rowCount(), 0);
        auto copy = test::startRunningCopy(*m_state, home);
        QVERIFY(copy);
        QTRY_COMPARE(namesOf(view), (QStringList{"Home"}));
        copy->terminate();
        QTRY_COMPARE_WITH_TIMEOUT(view.rowCount(), 0, 5000);
    }

    void aPinnedViewKeepsItsSpacesAndTheirOrder()
    {
        const Space a = test::sampleSpace("A", "Slack", 0), b = test::sampleSpace("B", "Slack", 1),
                    c = test::sampleSpace("C", "Slack", 2);
        m_state->setSpaces({a, b, c});
        SpaceListProxy view(*m_list);
        // The pinned ids run against both the stored and the manual order, so C before A can come
        // from the pin alone.
        view.setPinned(std::vector<Uuid>{c.id, a.id});
        QCOMPARE(namesOf(view), (QStringList{"C", "A"}));
        // A Space added later stays out; one removed goes; one renamed shows its name.
        m_state->setSpaces({a, b, c, test::sampleSpace("D", "Slack", 3)});
        m_state->updateSpace(a.id, [](Space& space) { space.name = "A2"; });
        QCOMPARE(namesOf(view), (QStringList{"C", "A2"}));
        // The first Space is taken from the state because the local a still has the old name;
        // passing a would undo the rename. C is left out, and its pinned id then simply has no
        // row.
        m_state->setSpaces({m_state->spaces()[0], b});
        QCOMPARE(namesOf(view), (QStringList{"A2"}));
        // Removing the pin brings back B, which was in the list all along, and returns the view to
        // its normal order.
        view.setPinned(std::nullopt);
        QCOMPARE(namesOf(view), (QStringList{"A2", "B"}));
    }
};

// The include after this line brings in the meta-object code. It is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(SpaceListModelTest)
#include "SpaceListModelTest.moc"
