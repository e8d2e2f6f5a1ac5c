/*
 * Checks the sidebar's list logic without building a widget. Each test fills the app state with
 * sample Spaces and Sets, writes a search text or a selection into MainUIState, and then asks a
 * newly built SidebarLists what the sidebar would hold. The later tests cover moving with the
 * arrows, submitting the search, drops on a Set, and the free functions that make row, header and
 * update button texts. Most expectations sit in small case tables that run against one prepared
 * state, so the rows of a table share their Spaces and Sets.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "builder/SpaceBuilder.h"
#include "model/preferences/Preferences.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/models/SpaceListModel.h"
#include "ui/sidebar/SidebarLists.h"

#include <memory>

using namespace ovl;

namespace {

// Display names in the order given, so one comparison checks both which Spaces are there and how
// they are sorted.
QStringList labels(const std::vector<Space>& spaces)
{
    QStringList texts;
    for (const Space& space : spaces)
        texts << QString::fromStdString(space.displayName());
    return texts;
}

QStringList names(const std::vector<SpaceSet>& sets)
{
    QStringList texts;
    for (const SpaceSet& set : sets)
        texts << QString::fromStdString(set.name);
    return texts;
}

QStringList pageIDs(const std::vector<AppPage>& pages)
{
    QStringList texts;
    // The length is passed along with the data, so the page's raw text need not end in a null
    // character.
    for (AppPage page : pages)
        texts << QString::fromUtf8(rawValue(page).data(), static_cast<qsizetype>(rawValue(page).size()));
    return texts;
}

} // namespace

class SidebarListsTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<MainUIState> m_ui;
    std::unique_ptr<SidebarSearchResults> m_results;

    // Builds a new object on every call. Tests call it again after each change to the state or the
    // search instead of holding on to an earlier one.
    SidebarLists lists() const { return SidebarLists(*m_state, *m_ui, *m_results); }

    // Polls because a process that has just started may not be seen by the first refresh. With 100
    // attempts and 50 ms between them it gives up after about five seconds and returns false,
    // which fails the caller's QVERIFY.
    bool seesRunning(const Space& space)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_state->running().refresh();
            if (m_state->running().isRunning(space.id))
                return true;
            // qWait keeps the event loop running, so work that depends on events can go on between
            // two attempts.
            QTest::qWait(50);
        }
        return false;
    }

protected:
    void setUpCase() override
    {
        m_ui = std::make_unique<MainUIState>();
        // The search results are built from the UI state and the preferences, so m_ui has to exist
        // before this line.
        m_results =
            std::make_unique<SidebarSearchResults>(SpaceListModel::of(*m_state), *m_ui, m_state->prefs());
    }
    void tearDownCase() override
    {
        // Released in the reverse order of creation: the results were built on *m_ui and must not
        // outlive it.
        m_results.reset();
        m_ui.reset();
    }

private slots:
    void withNothingTheLibraryAndPagesShow()
    {
        const SidebarLists empty = lists();
        QVERIFY(empty.spaceResults().empty());
        // The library rows do not depend on there being Spaces; both are listed even when the
        // state is empty.
        QCOMPARE(empty.libraryRows().size(), 2u);
        QCOMPARE(empty.libraryRows()[0].title, QStringLiteral("All Spaces"));
        QCOMPARE(empty.libraryRows()[1].title, QStringLiteral("Running"));
        QVERIFY(empty.matchingApps().empty());
        QVERIFY(!empty.showsSetsSection());
        QCOMPARE(pageIDs(empty.matchingFeaturePages()),
                 (QStringList{"sets", "lock", "shortcuts", "notifications", "links", "terminal", "backups",
                              "automation", "storage"}));
        QCOMPARE(pageIDs(empty.matchingSettingsPages()), (QStringList{"general", "spaces", "updates"}));
        // Zero counts, which the rows leave out.
        QCOMPARE(empty.count(SidebarItem::all()), std::optional<int>(0));
        QCOMPARE(empty.count(SidebarItem::running()), std::optional<int>(0));
        // No count at all is different from a count of zero: this page has no number to show,
        // while the two library rows above have one that happens to be 0.
        QCOMPARE(empty.count(SidebarItem::page(AppPage::sets)), std::nullopt);
        QVERIFY(empty.nothingMatchesText().isEmpty());

        // Spaces but no Set: the Sets section holds only its "New Set…" row, until a search.
        m_state->setSpaces({test::sampleSpace("Work")});
        // One Space is enough to bring the section up, though no Set exists.
        QVERIFY(lists().showsSetsSection());
        QVERIFY(lists().showsNewSetRow());
        m_ui->setSearch("x");
        // The "New Set…" row goes away while searching, and no Set matches "x", so the section has
        // nothing left to hold.
        QVERIFY(!lists().showsSetsSection());
    }

    void searchingNarrowsEverySection()
    {
        const Space slackWork = test::sampleSpace("Work", "Slack", 0);
        const Space notionHome = test::sampleSpace("Home", "Notion", 1);
        Space codex = test::sampleSpace("Client", "Codex", 2);
        // The slug shares no text with the label "Codex · Client", so a search for "frontend" can
        // find this Space only through the slug.
        codex.cliSlug = "acme-frontend";
        SpaceSet team = test::sampleSet("Workday", 0);
        SpaceSet other = test::sampleSet("Family", 1);
        m_state->setSpaces({slackWork, notionHome, codex});
        // Handed over in the reverse of their order numbers (1, then 0). The expectations below
        // still put Workday before Family, so the number decides and not the place in the vector.
        m_state->setSets({other, team});

        // One search text and the titles or ids expected in each section for it.
        struct Case {
            std::string search;
            QStringList spaces;
            QStringList library;
            QStringList sets;
            QStringList features;
            QStringList settings;
        };
        // The third case straddles the label: "ck" ends the app's name and "wo" begins the
        // Space's, so neither name alone would match. It also finds no Set, because "Workday"
        // lacks the part before "wo".
        const Case cases[] = {
            // Blanks around the text do not count; the display label is searched whole.
            {"  work\t", {"Slack \u00B7 Work"}, {}, {"Workday"}, {}, {}},
            {"WORK", {"Slack \u00B7 Work"}, {}, {"Workday"}, {}, {}},
            {"ck \u00B7 wo", {"Slack \u00B7 Work"}, {}, {}, {}, {}},
            // The command-line slug alone finds a Space.
            {"frontend", {"Codex \u00B7 Client"}, {}, {}, {}, {}},
            // Part of the word "set" lists every Set, whatever its name.
            {"et", {}, {}, {"Workday", "Family"}, {}, {}},
            {"run", {}, {"Running"}, {}, {}, {}},
            // A page is found by its keywords too.
            {"backup", {}, {}, {}, {"backups"}, {}},
        };
        for (const Case& c : cases) {
            m_ui->setSearch(c.search);
            // Built after the search is set, and used for all the checks of this case so that they
            // describe the same moment.
            const SidebarLists found = lists();
            QCOMPARE(labels(found.spaceResults()), c.spaces);
            QStringList library;
            for (const auto& row : found.libraryRows())
                library << row.title;
            QCOMPARE(library, c.library);
            QCOMPARE(names(found.matchingSets()), c.sets);
            // An empty features column means that the pages are not compared for this case, not
            // that none of them match.
            if (!c.features.isEmpty())
                QCOMPARE(pageIDs(found.matchingFeaturePages()), c.features);
            // During a search the section stands or falls with its matching Sets; Spaces alone no
            // longer keep it up as they do without a search.
            QCOMPARE(found.showsSetsSection(), !c.sets.isEmpty());
            QVERIFY(!found.showsNewSetRow());
        }

        // Apps by their name; a blank-only search filters nothing.
        m_ui->setSearch("noti");
        QCOMPARE(lists().matchingApps().size(), 1u);
        QCOMPARE(lists().matchingApps()[0].app.name, std::string("Notion"));
        m_ui->setSearch("   ");
        // Found Spaces are listed only for a search with real text. The apps and Sets below come
        // back in full: three Spaces of three different apps give three apps.
        QVERIFY(lists().spaceResults().empty());
        QCOMPARE(lists().matchingApps().size(), 3u);
        QCOMPARE(names(lists().matchingSets()), (QStringList{"Workday", "Family"}));

        // Nothing at all: the message quotes the text as typed, blanks included.
        m_ui->setSearch(" zzqx ");
        QVERIFY(lists().visibleItems().empty());
        // Matching ignores the outer blanks, as the first case above shows, but the message keeps
        // them inside the quotation marks.
        QCOMPARE(lists().nothingMatchesText(), QStringLiteral("Nothing matches \u201C zzqx \u201D."));
    }

    void resultsFollowTheOrderAndAreNotCut()
    {
        std::vector<Space> spaces;
        // The names run against the order numbers: i = 0 gives "Work 12" and i = 11 gives "Work
        // 1". The two sort orders therefore start with different Spaces and cannot be mistaken for
        // each other.
        for (int i = 0; i < 12; ++i)
            spaces.push_back(test::sampleSpace("Work " + std::to_string(12 - i), "Slack", i));
        m_state->setSpaces(spaces);
        m_ui->setSearch("work");
        // All twelve are returned here; limiting how many rows are shown is left to the view.
        QCOMPARE(lists().spaceResults().size(), 12u);
        QCOMPARE(lists().spaceResults().front().name, std::string("Work 12"));
        m_state->prefs().setSort(SpaceSort::Name);
        // "Work 1" comes first whether the digits are compared as text or as numbers, so this
        // holds for either kind of name sorting.
        QCOMPARE(lists().spaceResults().front().name, std::string("Work 1"));
    }

    void countsAndDots()
    {
        Space current = test::sampleSpace("Current", "Slack", 0);
        // Built with the current recipe, so this Space must not be counted among those to update.
        current.build = BuildInfo{"/x/Current.app", "stamp", "1.0", test::dateAt(1700000000),
                                  SpaceBuilder::kCurrentRecipe};
        Space old1 = test::sampleSpace("Old", "Slack", 1);
        // The last field is the recipe. With 5 in place of the current one the Space counts as
        // outdated, and old2 shares the same build below, which makes two of the three.
        old1.build = BuildInfo{"/x/Old.app", "stamp", "1.0", test::dateAt(1700000000), 5};
        Space old2 = test::sampleSpace("Older", "Notion", 2);
        old2.build = old1.build;
        m_state->setSpaces({current, old1, old2});
        QCOMPARE(lists().count(SidebarItem::all()), std::optional<int>(3));
        QCOMPARE(lists().count(SidebarItem::page(AppPage::updates)), std::optional<int>(2));
        // Two Slack Spaces exist, yet count() gives nothing for an app entry; the number on an
        // app's row does not come from here.
        QCOMPARE(lists().count(SidebarItem::app("com.example.slack")), std::nullopt);
        // Two Spaces are outdated, but the Updates entry tells it by its count and not by a dot as
        // well.
        QVERIFY(!lists().hasDot(AppPage::updates));
        QVERIFY(!lists().hasDot(AppPage::links));

        // Stands in for a running copy of old2: a plain sleep started with the variables that tie
        // a process to that Space. Its 60 seconds outlast the polling in seesRunning.
        test::ChildProcess copy({"sleep", "60"}, test::copyVariables(old2));
        QVERIFY(seesRunning(old2));
        // Checked only after seesRunning has succeeded, because the count depends on the monitor
        // having noticed the process.
        QCOMPARE(lists().count(SidebarItem::running()), std::optional<int>(1));
    }

    void theArrowsWalkTheEntriesAndStopAtTheEnds()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        SpaceSet set = test::sampleSet("Team");
        m_state->setSpaces({work});
        m_state->setSets({set});
        const SidebarItem last = SidebarItem::page(AppPage::updates);

        const std::vector<SidebarItem> items = lists().visibleItems();
        // Two library rows, one app, one Set, nine feature pages and three settings pages make 16.
        // The app and the Set therefore sit at indexes 2 and 3.
        QCOMPARE(items.size(), 2u + 1u + 1u + 9u + 3u);
        QVERIFY(items[2] == SidebarItem::app("com.example.slack"));
        QVERIFY(items[3] == SidebarItem::set(set.id));
        QVERIFY(items.back() == last);

        // The entry selected, the search, the step (-1 is up, +1 is down) and the entry expected;
        // no entry means there is nowhere to go.
        struct Case {
            SidebarItem from;
            std::string search;
            int step;
            std::optional<SidebarItem> to;
        };
        // At either end the target is the entry itself, so an arrow there is still handled. A
        // selected Set that does not exist is treated like an entry hidden by the search: down
        // leads to the first one listed.
        const Case cases[] = {
            {SidebarItem::all(), "", -1, SidebarItem::all()},
            {SidebarItem::all(), "", +1, SidebarItem::running()},
            {last, "", +1, last},
            {SidebarItem::set(set.id), "", -1, SidebarItem::app("com.example.slack")},
            // An entry the search hides: down goes to the first, up to the last.
            {last, "fingerprint", +1, SidebarItem::page(AppPage::lock)},
            {last, "fingerprint", -1, SidebarItem::page(AppPage::lock)},
            {SidebarItem::set(Uuid::random()), "", +1, SidebarItem::all()},
            // Nothing listed: the key is not handled.
            {SidebarItem::all(), "zzqx", +1, std::nullopt},
        };
        for (const Case& c : cases) {
            m_ui->setSidebar(c.from);
            m_ui->setSearch(c.search);
            // The message names the search and the step, since a failure in this loop would not
            // otherwise tell which case it was.
            QVERIFY2(lists().moveTarget(c.step) == c.to, (c.search + " " + std::to_string(c.step)).c_str());
        }
    }

    void returnGoesToTheBestMatch()
    {
        const Space work = test::sampleSpace("Work", "Slack", 0);
        const Space other = test::sampleSpace("Other", "Slack", 1);
        SpaceSet set = test::sampleSet("Zebra crew");
        m_state->setSpaces({work, other});
        m_state->setSets({set});

        // What Return should do: reveal a Space, select an entry, or neither. No case expects
        // both.
        struct Case {
            std::string search;
            std::optional<Uuid> reveal;
            std::optional<SidebarItem> select;
        };
        // Matching Spaces come first, then pages, then Sets. "slack" matches both Spaces and
        // yields Work, whose order number is 0.
        const Case cases[] = {
            // An app's name matches its Spaces too: the first of them is revealed.
            {"slack", work.id, std::nullopt},
            {"oth", other.id, std::nullopt},
            // No Space: the first matching page, features before settings.
            {"", std::nullopt, SidebarItem::page(AppPage::sets)},
            {"general", std::nullopt, SidebarItem::page(AppPage::general)},
            // Only a Set's name.
            {"zebra", std::nullopt, SidebarItem::set(set.id)},
            {"zzqx", std::nullopt, std::nullopt},
        };
        for (const Case& c : cases) {
            m_ui->setSearch(c.search);
            const auto submission = lists().submission();
            // Both halves are compared in every case, so a Space to reveal also proves that no
            // entry would be selected.
            QCOMPARE(submission.reveal, c.reveal);
            QVERIFY(submission.select == c.select);
        }
    }

    void dropsOnASetMoveSetsOrAddSpaces()
    {
        const Space a = test::sampleSpace("A", "Slack", 0);
        const Space b = test::sampleSpace("B", "Slack", 1);
        // Never given to the state, so its id is well formed but unknown there.
        const Space gone = test::sampleSpace("Gone", "Slack", 2);
        std::vector<SpaceSet> sets;
        for (int i = 0; i < 4; ++i)
            sets.push_back(test::sampleSet("S" + std::to_string(i + 1), i));
        // The first Set starts with one member, which lets a refused case below drop a Space that
        // is already in.
        sets[0].spaceIDs = {a.id};
        m_state->setSpaces({a, b});
        m_state->setSets(sets);
        // Sorted before reading, so the check does not rely on how the state happens to store the
        // Sets.
        const auto order = [this] { return names(sortSets(m_state->sets())); };
        // Looks the Set up again by its id and returns a copy. The local vector keeps the order
        // and members from the start and goes stale with the first accepted drop.
        const auto target = [this](const SpaceSet& set) { return *m_state->setWithID(set.id); };
        const auto text = [](const Uuid& id) { return QString::fromStdString(id.toString()); };

        // The third onto the first takes its place; the first onto the third, likewise.
        QVERIFY(dropOnSet(*m_state, {setDragText(sets[2].id)}, target(sets[0])));
        QCOMPARE(order(), (QStringList{"S3", "S1", "S2", "S4"}));
        QVERIFY(dropOnSet(*m_state, {setDragText(sets[2].id)}, target(sets[1])));
        // S3 stood first and S2 third. Dragged downwards, the Set lands after its target; dragged
        // upwards, as in the first drop, it lands before it. Either way it ends up at the index
        // the target had.
        QCOMPARE(order(), (QStringList{"S1", "S2", "S3", "S4"}));
        QVERIFY(dropOnSet(*m_state, {setDragText(sets[0].id)}, target(sets[2])));
        QCOMPARE(order(), (QStringList{"S2", "S3", "S1", "S4"}));

        // Compared whole after the loop, so a refused drop may change neither order nor members of
        // any Set.
        const std::vector<SpaceSet> before = m_state->sets();
        struct Refused {
            QStringList texts;
            // Refers into the local vector, which must not grow while the table is in use. Only
            // the id is read from it, through target().
            const SpaceSet& onto;
        };
        // The last row uses an existing Space that is not yet a member, so it is the braces around
        // the id alone that make the text unacceptable.
        const Refused refused[] = {
            {{}, sets[0]},
            {{setDragText(sets[3].id)}, sets[3]}, // onto itself
            {{QStringLiteral("set:not-a-uuid")}, sets[0]},
            {{text(gone.id)}, sets[0]}, // no such Space
            {{text(a.id)}, sets[0]},    // a member already
            {{QStringLiteral("hello")}, sets[0]},
            {{QStringLiteral("{") + text(b.id) + QStringLiteral("}")}, sets[0]},
        };
        for (const Refused& r : refused)
            QVERIFY(!dropOnSet(*m_state, r.texts, target(r.onto)));
        QVERIFY(m_state->sets() == before);

        // A Space not yet a member becomes the last; the first text alone counts.
        QVERIFY(dropOnSet(*m_state, {text(b.id), text(gone.id)}, target(sets[0])));
        // The id of the unknown Space came second in the list and is ignored, where as the first
        // text it would have had the drop refused.
        QCOMPARE(target(sets[0]).spaceIDs, (std::vector<Uuid>{a.id, b.id}));
        // A Set deleted meanwhile: taken, and nothing moves.
        QVERIFY(dropOnSet(*m_state, {setDragText(Uuid::random())}, target(sets[1])));
        QCOMPARE(order(), (QStringList{"S2", "S3", "S1", "S4"}));
        // Lower case UUID text is still a Space's id.
        m_state->setCommands().toggleSpaceInSet(b.id, sets[0].id);
        // The line above takes b out again; as a member it would be refused and the lower case
        // text would not be tested.
        QVERIFY(dropOnSet(*m_state, {text(b.id).toLower()}, target(sets[0])));
    }

    void rowAndHeaderTexts()
    {
        // The flag gives "New" only where there is no count. A count takes precedence over it, and
        // zero or a negative number leaves the text empty.
        QCOMPARE(sidebarRowValue(std::nullopt, true), QStringLiteral("New"));
        QCOMPARE(sidebarRowValue(std::nullopt, false), QString());
        QCOMPARE(sidebarRowValue(0, true), QString());
        QCOMPARE(sidebarRowValue(-3, false), QString());
        QCOMPARE(sidebarRowValue(12, true), QStringLiteral("12"));
        // The help text ends in an ellipsis and the label does not. Both turn the section title
        // into the singular by dropping a final small "s"; the capital S of "AppS" stays.
        QCOMPARE(headerAddHelp(QStringLiteral("Sets")), QStringLiteral("New Set\u2026"));
        QCOMPARE(headerAddLabel(QStringLiteral("Sets")), QStringLiteral("New Set"));
        QCOMPARE(headerAddLabel(QStringLiteral("AppS")), QStringLiteral("New AppS"));

        const AppRelease release{QStringLiteral("2.4"), QUrl(), std::nullopt, std::nullopt};
        struct Case {
            std::optional<AppRelease> release;
            bool outdated;
            QString title;
            QString help;
            bool dot;
        };
        // A release decides title and help, whatever the second value says. The dot needs only one
        // of the two, a release or outdated Spaces.
        const Case cases[] = {
            {std::nullopt, false, "Updates", "Check for Updates", false},
            {std::nullopt, true, "Updates", "Check for Updates", true},
            {release, false, "Update", "Ombrivel 2.4 is available", true},
            {release, true, "Update", "Ombrivel 2.4 is available", true},
        };
        for (const Case& c : cases) {
            const UpdatesButtonTexts texts = updatesButtonTexts(c.release, c.outdated);
            QCOMPARE(texts.title, c.title);
            QCOMPARE(texts.help, c.help);
            QCOMPARE(texts.dot, c.dot);
        }
    }
};

// The Q_OBJECT class is defined in a source file, so the generated moc code is included after it;
// without that include the test would not link.
QTEST_MAIN(SidebarListsTest)
#include "SidebarListsTest.moc"
