/*
 * Runs the storage card of a Space inside a CardHarness and finds its rows, labels and buttons by
 * object name. Sizes come either from a report set directly in the state or from a real
 * measurement of files in the harness's private world. Clicks are judged by what they leave
 * behind: folders on disk, calls recorded by a fake file manager on the session bus, and dialogs
 * recorded by the harness. Measuring, showing and clearing finish after the call returns, so those
 * checks wait with the QTRY macros.
 */
#include "CardHarness.h"
#include "FakeFileManager.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "tests/state/SpaceFixture.h"

#include "model/Folders.h"
#include "ui/actions/DataActions.h"
#include "ui/foundation/HexColor.h"
#include "ui/inspector/DataSection.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/SectionSymbol.h"
#include "ui/pages/DataPagesModel.h"

#include <QLabel>
#include <QPushButton>

using namespace ovl;
namespace fs = std::filesystem;
using Kind = StorageReport::Kind;

Q_DECLARE_METATYPE(std::optional<StorageReport>)

namespace {

// The size texts of the card's rows, top to bottom, each after its label.
QStringList rowTexts(const InspectorCard& card)
{
    // Each row must hold a "label" and a "size" child, as the lookups are used without a null
    // check. Tests rely on the order: index 3 is the cache and index 4 the settings.
    QStringList texts;
    for (QWidget* row : card.findChildren<QWidget*>(QStringLiteral("storageRow")))
        texts << row->findChild<QLabel*>(QStringLiteral("label"))->text() + QStringLiteral(": ") +
                     row->findChild<QLabel*>(QStringLiteral("size"))->text();
    return texts;
}

// Command-line logins are a field of their own beside the sizes by kind, so they are passed
// separately.
StorageReport report(StorageReport::Sizes sizes, std::int64_t commandLine)
{
    StorageReport made;
    made.sizes = std::move(sizes);
    made.commandLine = commandLine;
    return made;
}

} // namespace

// The "Sealed Off" card: sizes from the Space's last report, the data folder, and
// showing, copying out and clearing the cache through the Space's actions.
class DataSectionTest : public QObject {
    Q_OBJECT

    test::FakeFileManager m_fileManager;

private slots:
    // Registered once for the whole run. If this fails, Qt Test skips the test functions.
    void initTestCase() { QVERIFY(m_fileManager.registerOnSessionBus()); }
    // Runs before each test and each table row, so the count of shown folders starts at zero.
    void init() { m_fileManager.shown.clear(); }

    void aSpaceNeverMeasuredWaitsForItsReportButCanBeShownAndCopied()
    {
        test::CardHarness harness;
        Space work = test::sampleSpace("Work", "Claude");
        InspectorCard& card = harness.show(makeDataSection, work);

        QCOMPARE(rowTexts(card),
                 (QStringList{"Cookies: \u2026", "Sessions & tokens: \u2026", "Local storage: \u2026",
                              "Cache: \u2026", "Settings: \u2026", "Command-line logins: \u2026"}));
        QCOMPARE(harness.find<QLabel>("total")->text(), QStringLiteral("Measuring\u2026"));
        // Without a report it is not known whether there is a cache to clear.
        QVERIFY(!harness.find("clearCache")->isEnabled());
        harness.shoot(QStringLiteral("data-unmeasured"));

        harness.find("show")->click();
        // The folder must exist after the click, even though this Space was never measured.
        QVERIFY(fs::is_directory(spaceFolderURL(work)));
        // The request reaches the fake over the bus, so its arrival has to be awaited.
        QTRY_COMPARE(m_fileManager.shown.size(), qsizetype(1));

        harness.find("copy")->click();
        QCOMPARE(harness.dialogs().panels, std::vector<FilePanel>{copyDataPanel(work)});
    }

    void sizesFollowTheReport_data()
    {
        QTest::addColumn<std::optional<StorageReport>>("stored");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("canClear");

        // Units are decimal, 1 KB being 1,000 bytes, and 999 stays in bytes. The total adds the
        // kinds, the rest without a row and the command-line logins: 15,512,999 bytes, shown as
        // 15.5 MB.
        QTest::newRow("every kind") << std::optional(report({{Kind::cookies, 1'000},
                                                             {Kind::sessions, 2'000},
                                                             {Kind::localStorage, 3'500'000},
                                                             {Kind::cache, 12'000'000},
                                                             {Kind::settings, 999},
                                                             {Kind::other, 4'000}},
                                                            5'000))
                                    << QStringList{"Cookies: 1 KB",         "Sessions & tokens: 2 KB",
                                                   "Local storage: 3.5 MB", "Cache: 12 MB",
                                                   "Settings: 999 bytes",   "Command-line logins: 5 KB"}
                                    << "15.5 MB in all" << true;
        // The rest of the data has no row, but it counts.
        QTest::newRow("only the rest and command-line logins")
            << std::optional(report({{Kind::other, 7'000}}, 3'000))
            << QStringList{"Cookies: 0 bytes", "Sessions & tokens: 0 bytes", "Local storage: 0 bytes",
                           "Cache: 0 bytes",   "Settings: 0 bytes",          "Command-line logins: 3 KB"}
            << "10 KB in all" << false;
        // A cache listed with zero bytes must act like one that is not listed: "0 bytes" and
        // nothing to clear.
        QTest::newRow("a cache of nothing")
            << std::optional(report({{Kind::cache, 0}, {Kind::cookies, 1'000}}, 0))
            << QStringList{"Cookies: 1 KB",  "Sessions & tokens: 0 bytes", "Local storage: 0 bytes",
                           "Cache: 0 bytes", "Settings: 0 bytes",          "Command-line logins: 0 bytes"}
            << "1 KB in all" << false;
    }

    void sizesFollowTheReport()
    {
        QFETCH(std::optional<StorageReport>, stored);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        QFETCH(bool, canClear);

        test::CardHarness harness;
        Space work = test::sampleSpace("Work");
        work.colorHex = "30A46C";
        // The lock marks say the data is kept apart, lock or no lock.
        work.lock = SpaceLock{};
        work.lock->enabled = true;
        InspectorCard& card = harness.show(makeDataSection, work);
        // The report arrives after the card is made, and the checks below do not wait: the card
        // has to redraw within this call. The optional is dereferenced, so each row must carry a
        // report.
        harness.state().setStorage({{work.id, *stored}});

        QCOMPARE(rowTexts(card), rows);
        QCOMPARE(harness.find<QLabel>("total")->text(), total);
        QCOMPARE(harness.find("clearCache")->isEnabled(), canClear);
        // Showing and copying do not depend on the sizes, not even on an empty cache.
        QVERIFY(harness.find("show")->isEnabled());
        QVERIFY(harness.find("copy")->isEnabled());
        const auto marks = card.findChildren<SectionSymbol*>(QStringLiteral("lock"));
        // One mark for each of the six rows, in the Space's own colour.
        QCOMPARE(marks.size(), qsizetype(6));
        for (const SectionSymbol* mark : marks)
            QCOMPARE(mark->color(), colorFromHex("30A46C"));
        // The row's name becomes part of the picture's name: "every kind" gives data-every-kind.
        harness.shoot(QStringLiteral("data-") +
                      QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    void clearingTheCacheRemovesItAndShowsTheNewReport()
    {
        test::CardHarness harness;
        const Space work = test::builtSpace(harness.env(), "Work");
        const fs::path cached = spaceFolderURL(work) / "Home" / "Library" / "Caches" / "blob";
        InspectorCard& card = harness.show(makeDataSection, work);
        harness.state().refreshStorage(work.id);
        // The button turns on only once a report with a cache above zero is in, so this waits for
        // the measurement.
        QTRY_VERIFY(harness.find("clearCache")->isEnabled());
        // Kept to show that clearing the cache leaves the settings' size as it was.
        const QString settings = rowTexts(card).at(4);

        harness.find("clearCache")->click();
        // The checks below read the disk and the rows without waiting, so they depend on this
        // wait.
        QTRY_VERIFY(!harness.find("clearCache")->isEnabled());
        QVERIFY(!test::isPresent(cached));
        QCOMPARE(rowTexts(card).at(3), QStringLiteral("Cache: 0 bytes"));
        QCOMPARE(rowTexts(card).at(4), settings);
        // The copy was not running: nothing to ask.
        QVERIFY(harness.dialogs().alerts.empty());
    }

    void clearingTheCacheOfARunningCopyAsksFirst()
    {
        test::CardHarness harness;
        const Space work = test::builtSpace(harness.env(), "Work");
        const fs::path cached = spaceFolderURL(work) / "Home" / "Library" / "Caches" / "blob";
        harness.show(makeDataSection, work);
        harness.state().refreshStorage(work.id);
        QTRY_VERIFY(harness.find("clearCache")->isEnabled());
        // Started after the measurement is in, so the click below meets an enabled button and a
        // running copy.
        auto copy = test::startRunningCopy(harness.state(), work);
        QVERIFY(copy);

        // Quitting it could lose what is open in it: without the user's leave, nothing.
        harness.find("clearCache")->click();
        QTRY_COMPARE(harness.dialogs().alerts.size(), std::size_t(1));
        QCOMPARE(harness.dialogs().alerts.front(), storage_page::clearCacheConfirmation(harness.stored()));
        // That nothing happens cannot be awaited, so a wrongly started clearing gets 100 ms to
        // show itself.
        QTest::qWait(100);
        QVERIFY(test::isPresent(cached));
        QVERIFY(copy->running());
    }

    void aLongFolderNameKeepsItsStartAndItsEnd()
    {
        test::CardHarness harness;
        Space work = test::sampleSpace("Work");
        // 91 characters, too long for the column: 310 less the harness's margins of 28 on either
        // side leaves 254 pixels.
        work.folderName = "Slack-" + std::string(80, 'x') + "-Tail";
        harness.show(makeDataSection, work, 310);
        const auto* folder = harness.find<FolderBox>("folder");
        // The support root of this test lies elsewhere: the text does not say where.
        QCOMPARE(folder->text(),
                 QStringLiteral("~/\u2026/Ombrivel/Spaces/") + QString::fromStdString(work.folderName));
        // text() keeps the whole path, while shownText() is what fits the box. The checks below
        // want both ends kept and the middle cut.
        const QString shown = folder->shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("~/\u2026/Omb")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("x-Tail")), qPrintable(shown));
        // The path's own ellipsis is at index 2. Skipping 8 characters makes sure that the one
        // found comes from the shortening.
        QVERIFY2(shown.size() < folder->text().size() && shown.mid(8).contains(QChar(0x2026)),
                 qPrintable(shown));
        // The long name must not push the box wider than the column.
        QVERIFY(folder->width() <= 310);
        harness.shoot(QStringLiteral("data-long-folder"));
    }
};

// Widgets need a full application object, so this is not the variant without a GUI.
QTEST_MAIN(DataSectionTest)
#include "DataSectionTest.moc"
