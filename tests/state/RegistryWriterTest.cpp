#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "SlowDisk.h"

#include "platform/EventLoopWatchdog.h"
#include "state/AppState.h"
#include "state/Registry.h"
#include "state/RegistryWriter.h"

#include <QTimer>

#include <condition_variable>
#include <mutex>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// A disk whose writes wait until the test lets them through, counting each write
// that reached it and what it was given.
class GatedDisk {
public:
    RegistryWriter::Sink sink()
    {
        return [this](const fs::path& file, const std::string& text) {
            std::unique_lock lock(m_mutex);
            m_texts.push_back(text);
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            lock.unlock();
            RegistryWriter::writeDurably(file, text);
        };
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::vector<std::string> texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::vector<std::string> m_texts;
};

std::vector<Space> manySpaces(int count)
{
    std::vector<Space> spaces;
    for (int i = 0; i < count; ++i)
        spaces.push_back(test::sampleSpace("Space " + std::to_string(i), "Slack", i));
    return spaces;
}

Registry stored()
{
    return decodeRegistry(test::readFile(registryFile()));
}

} // namespace

class RegistryWriterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // A thousand Spaces saved again and again while the disk does not answer: the
    // interface's loop turns on, and what lands is the last save, whole.
    void aStuckDiskHoldsNoLoopAndTheLastOfABurstLands()
    {
        const fs::path stalls = m_env->root() / "stalls.txt";
        platform::EventLoopWatchdog watchdog(stalls, 100);
        GatedDisk disk;
        AppState state;
        state.setRegistryWriter(std::make_unique<RegistryWriter>(disk.sink()));
        std::vector<Space> spaces = manySpaces(1000);
        state.setSpaces(spaces);
        state.save();
        QTRY_COMPARE(disk.texts().size(), 1u); // the first write is stuck on the disk

        // Each save is an event of its own, as the user's edits are; the watchdog then
        // measures what a save holds, not the whole burst.
        for (int i = 0; i < 20; ++i) {
            spaces[i].name = "Renamed " + std::to_string(i);
            state.setSpaces(spaces);
            state.save();
            QCoreApplication::processEvents();
        }
        bool written = false;
        state.whenSavesWritten(this, [&written] { written = true; });
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        QVERIFY(!written);
        QVERIFY(!fs::exists(registryFile()));

        disk.open();
        QTRY_VERIFY(written);
        // The saves queued behind the stuck one became one write: the last.
        QCOMPARE(disk.texts().size(), 2u);
        QCOMPARE(stored().spaces, spaces);
        if (fs::exists(stalls))
            QFAIL(test::readFile(stalls).c_str());
    }

    // Quitting right after a burst of saves to a slow disk still leaves the last one
    // there; a later start reads it.
    void theLastSaveLandsAcrossQuit()
    {
        std::vector<Space> spaces = manySpaces(3);
        {
            AppState state;
            state.setRegistryWriter(
                std::make_unique<RegistryWriter>(test::slowDisk(std::chrono::milliseconds(50))));
            for (int i = 0; i < 10; ++i) {
                spaces[0].name = "Work " + std::to_string(i);
                state.setSpaces(spaces);
                state.save();
            }
        }
        QCOMPARE(stored().spaces, spaces);
        QCOMPARE(AppState().spaces(), spaces);
    }

    // Whoever waits is answered in order once the writes reach the disk, and a wait
    // for a save that failed is answered all the same; a later write succeeds.
    void waitsEndWithTheWritesTheyFollowWrittenOrNot()
    {
        AppState state;
        bool failing = true;
        std::mutex mutex;
        state.setRegistryWriter(
            std::make_unique<RegistryWriter>([&](const fs::path& file, const std::string& text) {
                std::lock_guard lock(mutex);
                if (failing)
                    throw std::runtime_error("the disk is full");
                RegistryWriter::writeDurably(file, text);
            }));
        std::vector<int> answered;
        state.whenSavesWritten(this, [&answered] { answered.push_back(0); }); // nothing pending: at once
        QCOMPARE(answered, std::vector<int>{0});

        QTest::ignoreMessage(QtWarningMsg, "Ombrivel: couldn\u2019t save Spaces: the disk is full");
        {
            // The write waits until both wait: one that failed at once would leave
            // nothing pending, and a waiter with nothing pending is answered at once.
            std::lock_guard holdTheWrite(mutex);
            state.setSpaces({test::sampleSpace("Work")});
            state.save();
            state.whenSavesWritten(this, [&answered] { answered.push_back(1); });
            auto* context = new QObject;
            state.whenSavesWritten(context, [&answered] { answered.push_back(99); });
            delete context;
        }
        QTRY_COMPARE(answered, (std::vector<int>{0, 1}));
        QVERIFY(!fs::exists(registryFile()));

        {
            std::lock_guard lock(mutex);
            failing = false;
        }
        state.setSpaces({test::sampleSpace("Home")});
        state.save();
        state.whenSavesWritten(this, [&answered] { answered.push_back(2); });
        QTRY_COMPARE(answered, (std::vector<int>{0, 1, 2}));
        QCOMPARE(stored().spaces.at(0).name, std::string("Home"));
    }
};

QTEST_GUILESS_MAIN(RegistryWriterTest)
#include "RegistryWriterTest.moc"
