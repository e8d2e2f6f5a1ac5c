/*
 * Tests the Backups and Storage pages on three levels. Plain functions turn storage reports into
 * texts and rows, the action that clears a cache runs against Space folders on disk, and the pages
 * themselves are shown and clicked. Actions and pages get the state and the dialogs through an
 * ActionContext, so the scripted dialogs both supply the answers and record the alerts. Measuring
 * happens in the background, which is why the widget cases wait for sizes to appear.
 */
#include "PageHost.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "ScriptedDialogs.h"
#include "StateTestCase.h"
#include "tests/state/SpaceFixture.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/RowText.h"
#include "ui/pages/BackupsPage.h"
#include "ui/pages/DataPagesModel.h"
#include "ui/pages/StoragePage.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// A size of zero leaves its kind out of the map, so report(0, 0) is a finished measurement that
// found nothing, which differs from having no report. The command-line bytes are kept outside the
// map: report(0, 4000, 1000) has one entry, other = 4000, and commandLine = 1000.
StorageReport report(std::int64_t cache, std::int64_t other, std::int64_t commandLine = 0)
{
    StorageReport measured;
    if (cache > 0)
        measured.sizes[StorageReport::Kind::cache] = cache;
    if (other > 0)
        measured.sizes[StorageReport::Kind::other] = other;
    measured.commandLine = commandLine;
    return measured;
}

// Gives one "title | detail" text for each row, in page order. A row without a detail ends after
// the bar, so it still counts as a row.
QStringList detailsOf(const RedrawnPage& page)
{
    QStringList details;
    for (QWidget* row : page.body()->findChildren<QWidget*>("spaceRow"))
        details << row->findChild<RowText*>()->title() + " | " +
                       row->findChild<RowText*>()->detail().value_or("");
    return details;
}

} // namespace

// The Backups and Storage pages: sizes as the user reads them, the rows in list order,
// clearing a cache only with the user's leave while the copy runs, and the widgets.
class DataPagesTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<test::ScriptedDialogs> m_dialogs;

    // Dereferences m_dialogs, so it can only be called once setUpCase has run.
    ActionContext context() { return ActionContext{*m_state, *m_dialogs}; }

protected:
    // Fresh dialogs leave no alerts or planned answers from an earlier case, which the checks on
    // the number of alerts rely on.
    void setUpCase() override { m_dialogs = std::make_unique<test::ScriptedDialogs>(); }

private slots:
    void backupSizesReadAsTheUserExpects()
    {
        namespace page = backups_page;
        // No report means the size is not known yet, while the empty report on the next line is a
        // result.
        QCOMPARE(page::sizeText(std::nullopt), "Counting data\u2026");
        QCOMPARE(page::sizeText(report(0, 0)), "No data yet: sign in first");
        QCOMPARE(page::sizeText(report(0, 1'234'000, 567)), "Data 1.2 MB");
        // Command-line bytes count as data by themselves: 999 of them are enough to replace the
        // text about signing in.
        QCOMPARE(page::sizeText(report(0, 0, 999)), "Data 999 bytes");

        const Space b = test::sampleSpace("B", "Mail", 0);
        const Space a = test::sampleSpace("A", "Mail", 1);
        // B comes first in the list and by its position, but sorting by name puts A on top. Only B
        // has a report, so row 0 is still counting and row 1 has an empty result.
        const page::Model model = page::makeModel({b, a}, SpaceSort::Name, {{b.id, report(0, 0)}});
        QVERIFY(!model.showsNoSpaces);
        QCOMPARE(model.rows.size(), std::size_t(2));
        QCOMPARE(model.rows[0].title, "Mail \u00B7 A");
        QCOMPARE(model.rows[0].detail, "Counting data\u2026");
        QCOMPARE(model.rows[1].detail, "No data yet: sign in first");
        QVERIFY(page::makeModel({}, SpaceSort::Manual, {}).showsNoSpaces);
    }

    void storageSummaryAndRows()
    {
        namespace page = storage_page;
        // The last argument is the total shown at the top, and 0 reads as no data.
        const page::Model empty = page::makeModel({}, SpaceSort::Manual, {}, 0);
        QCOMPARE(empty.total, "No data yet");
        QCOMPARE(empty.usedBy, "used by 0 Spaces.");
        QVERIFY(empty.showsNoSpaces);

        const Space one = test::sampleSpace("One", "Mail", 0);
        QCOMPARE(page::makeModel({one}, SpaceSort::Manual, {}, 0).usedBy, "used by 1 Space.");

        const Space unmeasured = test::sampleSpace("Unmeasured", "Mail", 0);
        const Space noCache = test::sampleSpace("NoCache", "Mail", 1);
        const Space cached = test::sampleSpace("Cached", "Mail", 2);
        // Unmeasured has no entry here. NoCache adds up to 4,000 + 1,000 = 5,000 bytes, shown as 5
        // KB, and Cached to 2,500,000 + 500,000 = 3,000,000 bytes, shown as 3 MB.
        const std::map<Uuid, StorageReport> storage = {{noCache.id, report(0, 4000, 1000)},
                                                       {cached.id, report(2'500'000, 0, 500'000)}};
        const page::Model model =
            page::makeModel({cached, unmeasured, noCache}, SpaceSort::Manual, storage, 8'000'000'000);
        // The total is the number passed in and not the sum of the reports, which would be only
        // 3,005,000 bytes.
        QCOMPARE(model.total, "8 GB");
        QCOMPARE(model.usedBy, "used by 3 Spaces.");
        // The Spaces were passed as Cached, Unmeasured, NoCache. Manual order sorts them by their
        // positions 0, 1 and 2.
        QCOMPARE(model.rows[0].title, "Mail \u00B7 Unmeasured");
        QCOMPARE(model.rows[0].total, "\u2026");
        QVERIFY(!model.rows[0].detail);
        QVERIFY(!model.rows[0].canClearCache);
        // A finished report without a cache entry reads as 0 bytes, and there is nothing to clear.
        // Before a report exists, as in row 0, the detail is left out altogether.
        QCOMPARE(model.rows[1].detail, "Cache 0 bytes");
        QCOMPARE(model.rows[1].total, "5 KB"); // the command-line folder counts
        QVERIFY(!model.rows[1].canClearCache);
        QCOMPARE(model.rows[2].detail, "Cache 2.5 MB");
        QCOMPARE(model.rows[2].total, "3 MB");
        QVERIFY(model.rows[2].canClearCache);
        QCOMPARE(model.rows[2].folderLabel, "Show Mail \u00B7 Cached data folder");
    }

    // What the copies take is what their last builds did on this file system.
    void storageSummarySaysHowTheCopiesWereMade()
    {
        using Method = SpaceBuilder::CopyMethod;
        const Space a = test::sampleSpace("A", "Mail", 0);
        const Space b = test::sampleSpace("B", "Mail", 1);
        // Sets only how the copy was made and how much it takes. The sizes stay empty, as the text
        // about copies does not need them.
        const auto made = [](std::optional<Method> method, std::int64_t plainCopy) {
            StorageReport measured;
            measured.copyMethod = method;
            measured.plainCopy = plainCopy;
            return measured;
        };
        // No report and a report without a method both give no text. Plain copies are added up,
        // 300 MB + 200 MB = 500 MB, and in a mix only the plain copy's 300 MB is named.
        const struct {
            std::map<Uuid, StorageReport> storage;
            QString text;
        } cases[] = {
            {{}, ""},
            {{{a.id, made(std::nullopt, 0)}}, ""},
            {{{a.id, made(Method::reflink, 0)}, {b.id, made(Method::reflink, 0)}},
             "The copies are reflinks: they share disk space with the originals."},
            {{{a.id, made(Method::plainCopy, 300'000'000)}, {b.id, made(Method::plainCopy, 200'000'000)}},
             "The copies take 500 MB of their own: this file system makes no reflinks."},
            {{{a.id, made(Method::plainCopy, 300'000'000)}, {b.id, made(Method::reflink, 0)}},
             "The copies take 300 MB of their own; those made as reflinks share disk space with the "
             "originals."},
            // A report of a Space that is gone counts no more.
            {{{a.id, made(Method::reflink, 0)}, {Uuid::random(), made(Method::plainCopy, 100)}},
             "The copies are reflinks: they share disk space with the originals."},
        };
        for (const auto& c : cases) {
            QCOMPARE(storage_page::copiesText({a, b}, c.storage), c.text);
            const QString usedBy = storage_page::makeModel({a, b}, SpaceSort::Manual, c.storage, 0).usedBy;
            // The text about copies follows the count after one blank, and without such a text no
            // blank is left at the end.
            QCOMPARE(usedBy, c.text.isEmpty() ? QString("used by 2 Spaces.") : "used by 2 Spaces. " + c.text);
        }
    }

    // Clearing quits the copy: asked first while it runs, and a No keeps the cache.
    void clearingTheCacheOfARunningCopyAsksFirst()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        m_state->setSpaces({work});
        const fs::path cache = spaceFolderURL(work) / "Home/Library/Caches/blob";
        // The copy counts as running for as long as this holder is kept. The reset further down
        // ends it.
        auto copy = test::startRunningCopy(*m_state, work);
        QVERIFY(copy);

        // The answer has to be planned before the action starts, because waitFor returns only when
        // the whole action is done, dialog included.
        m_dialogs->willAnswer(1); // Cancel
        QCoro::waitFor(storage_page::clearCacheAction(context(), work));
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1));
        QCOMPARE(m_dialogs->alerts[0], storage_page::clearCacheConfirmation(work));
        QVERIFY(m_dialogs->alerts[0].text.contains("Slack \u00B7 Work"));
        // Also proves that the file was there to begin with. Otherwise the last check of this case
        // would pass without anything being cleared.
        QVERIFY(fs::exists(cache));
        QVERIFY(copy->running());

        copy.reset();
        // The state notices the end of the process when it refreshes, so the comma expression
        // refreshes before each look.
        QTRY_VERIFY((m_state->running().refresh(), !m_state->running().isRunning(work.id)));
        QCoro::waitFor(storage_page::clearCacheAction(context(), work));
        QCOMPARE(m_dialogs->alerts.size(), std::size_t(1)); // not asked when nothing runs
        QVERIFY(!fs::exists(cache));
    }

    void backupsPageFollowsTheMeasurements()
    {
        OVL_QREQUIRE_DISPLAY();
        // The page is made while there are no Spaces, so it starts with the placeholder row.
        // Restoring is offered even then.
        auto* page = new BackupsPage(context(), [] {});
        test::PageHost host(AppPage::backups, page);
        QVERIFY(page->body()->findChild<NoSpacesRow*>());
        QVERIFY(page->body()->findChild<QPushButton*>("restore"));

        // Work is passed first but has position 1, so Home with position 0 must be the upper row.
        const Space work = test::builtSpace(*m_env, "Work", 1);
        const Space home = test::builtSpace(*m_env, "Home", 0);
        m_state->setSpaces({work, home});
        QTRY_COMPARE(detailsOf(*page), QStringList({"Slack \u00B7 Home | Counting data\u2026",
                                                    "Slack \u00B7 Work | Counting data\u2026"}));
        // Shown again: measured anew, and each row gets its size.
        page->hide();
        page->show();
        // The bar and the capital D keep out rows that still read "Counting data", so this waits
        // until both have a size.
        QTRY_VERIFY(detailsOf(*page).filter("| Data ").size() == 2);
        for (QWidget* row : page->body()->findChildren<QWidget*>("spaceRow")) {
            QVERIFY(row->findChild<QPushButton*>("backUp"));
            QCOMPARE(row->findChild<QPushButton*>("duplicate")->toolTip(), backups_page::kDuplicateHelp);
        }
        host.shoot("backups");
    }

    void storagePageShowsTotalsAndClearsOnlyWhatThereIs()
    {
        OVL_QREQUIRE_DISPLAY();
        const Space work = test::builtSpace(*m_env, "Work", 0);
        Space empty = test::sampleSpace("Empty", "Mail", 1);
        m_state->setSpaces({work, empty});
        auto* page = new StoragePage(context(), [] {});
        test::PageHost host(AppPage::storage, page);
        // This and the next helper search the page at each call, so they can be used inside a
        // waiting check while the page changes. clearEnabled needs a row at the given index.
        const auto total = [&] { return page->body()->findChild<QLabel*>("total")->text(); };
        const auto clearEnabled = [&](int index) {
            return page->body()
                ->findChildren<QWidget*>("spaceRow")[index]
                ->findChild<QPushButton*>("clearCache")
                ->isEnabled();
        };
        // The total changes from its empty text once the measurement has arrived, so it is waited
        // for and not read at once.
        QTRY_VERIFY(total() != "No data yet");
        QTRY_VERIFY(clearEnabled(0));
        // The second Space comes from sampleSpace and not from builtSpace, and has no cache to
        // clear.
        QVERIFY(!clearEnabled(1));
        QCOMPARE(page->body()->findChild<QLabel*>("usedBy")->text(), "used by 2 Spaces.");
        host.shoot("storage");

        page->body()->findChildren<QWidget*>("spaceRow")[0]->findChild<QPushButton*>("clearCache")->click();
        QTRY_VERIFY(!fs::exists(spaceFolderURL(work) / "Home/Library/Caches/blob"));
        // The button has to go off again after clearing, so the row must follow the new size and
        // not keep the one measured before.
        QTRY_VERIFY(!clearEnabled(0));
        // No copy of the Space was started here, so the click clears the cache without asking.
        QVERIFY(m_dialogs->alerts.empty());
    }
};

QTEST_MAIN(DataPagesTest)
#include "DataPagesTest.moc"
