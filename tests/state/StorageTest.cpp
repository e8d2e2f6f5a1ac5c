/*
 * Spaces are built on disk, measured by AppState, and its totals compared with du and with the
 * number of storageChanged signals. Results arrive through the event loop after a refresh call
 * returns, so the tests poll with the QTRY macros for what must happen and wait a fixed time for
 * what must not. Each test runs in its own TestEnvironment, made before it and dropped after it.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "state/AppState.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <fstream>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

std::int64_t duBytes(const fs::path& folder)
{
    // du prints the number, a tab and the path, and stoll stops at the tab. If du fails, its error
    // text comes first in the output and stoll throws, which fails the test.
    const auto result = test::runCommand({"du", "--block-size=1", "-s", folder.string()});
    return std::stoll(result.output);
}

} // namespace

class StorageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void measurementsLandOnceAndAddUp()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        const Space home = test::builtSpace(*m_env, "Home");
        AppState state;
        state.setSpaces({work, home});
        QCOMPARE(state.totalStorage(), std::int64_t(0));
        QSignalSpy changed(&state, &AppState::storageChanged);

        state.refreshStorage(work.id);
        QTRY_COMPARE(changed.count(), 1);
        state.refreshStorage(work.id); // nothing changed on disk: no second notice
        // An id that belongs to no Space must not cause a signal either.
        state.refreshStorage(Uuid::random());
        // Keeps the event loop running, so a late extra signal would be delivered and counted.
        QTest::qWait(300);
        QCOMPARE(changed.count(), 1);

        // A native Space counts its private Library and its command-line folder, as du does.
        const std::int64_t expected = duBytes(spaceFolderURL(work) / "Home" / "Library") +
                                      duBytes(BackupManager::commandLineFolderURL(work));
        const std::int64_t blocks = 4 * 4096; // one block per file and folder measured
        QVERIFY2(std::abs(state.totalStorage() - expected) <= blocks,
                 (std::to_string(state.totalStorage()) + " vs " + std::to_string(expected)).c_str());

        // Refreshing every Space announces the new reports together, once: both
        // change here, the one measured before grown by a file.
        std::ofstream(spaceFolderURL(work) / "Home/Library/grown") << std::string(20000, 'x');
        // Starts the count again, so the 1 expected below stands for the refresh of all Spaces
        // alone.
        changed.clear();
        state.refreshAllStorage();
        // Only Work has a report up to here, so a size of two shows that the refresh has landed.
        QTRY_COMPARE(state.storage().size(), std::size_t(2));
        QCOMPARE(changed.count(), 1);
        QTest::qWait(300);
        QCOMPARE(changed.count(), 1);
        std::int64_t sum = 0;
        for (const auto& [id, report] : state.storage())
            sum += report.total();
        QCOMPARE(state.totalStorage(), sum);
    }

    void clearingTheCacheRemeasures()
    {
        const Space work = test::builtSpace(*m_env, "Work");
        AppState state;
        state.setSpaces({work});
        state.refreshStorage(work.id);
        QTRY_VERIFY(state.storage().contains(work.id));
        // A report without a cache entry counts as 0, so the last comparison holds whether the
        // entry is gone or zero. The at() call throws without a report, hence the wait above.
        const auto cacheOf = [&] {
            const auto& sizes = state.storage().at(work.id).sizes;
            const auto cache = sizes.find(StorageReport::Kind::cache);
            return cache == sizes.end() ? std::int64_t(0) : cache->second;
        };
        QVERIFY(cacheOf() >= 9000);

        QCoro::waitFor(state.clearCache(work.id));
        QVERIFY(!fs::exists(spaceFolderURL(work) / "Home/Library/Caches/blob"));
        // The file is already gone here, but the new measurement may land later, so this polls.
        QTRY_COMPARE(cacheOf(), std::int64_t(0));
        QVERIFY(fs::exists(BackupManager::commandLineFolderURL(work) / "gh/hosts.yml"));
    }
};

QTEST_GUILESS_MAIN(StorageTest)
#include "StorageTest.moc"
