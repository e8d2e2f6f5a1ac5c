/*
 * Posts notifications from a Space's copy to a fake notification server while AppState mutes and
 * unmutes that Space. The environment variable OVL_MUTE_FILE links the two sides, naming the file
 * that setMuted writes.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "SpaceCopy.h"

#include "model/Folders.h"
#include "state/AppState.h"

using namespace ovl;

// Muting from the application state silences the copy's app through the muted-until
// file the runtime library reads, and unmuting lets its notifications through again.
class MutingCopyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void aMutedCopyDropsItsNotifications()
    {
        test::ChildProcess server({OVL_FAKE_NOTIFICATION_SERVER});
        // Posting before the server reports ready could fail for reasons unrelated to muting.
        QTRY_VERIFY_WITH_TIMEOUT(server.output().find("ready") != std::string::npos, 10000);

        const Space work = test::sampleSpace("Work");
        AppState state;
        state.setSpaces({work});
        test::SpaceCopy copy(m_env->root(), work.id.toString());
        copy.extraEnvironment["OVL_MUTE_FILE"] = (spaceFolderURL(work) / "muted-until").string();
        const auto post = [&copy] { return copy.run(OVL_GLIB_PROBE, {"notify-proxy", "hello"}).output; };

        // The system clock may tick finer than microseconds, and chrono does not narrow a time
        // point without an explicit cast.
        state.setMuted(work.id, AppState::muteEnd(60, std::chrono::time_point_cast<std::chrono::microseconds>(
                                                          std::chrono::system_clock::now())));
        // A dropped notification still gets an answer, with id 0.
        QCOMPARE(post(), std::string("notified id=0\n"));
        state.setMuted(work.id, kDistantFuture);
        QCOMPARE(post(), std::string("notified id=0\n"));

        state.setMuted(work.id, std::nullopt);
        const std::string delivered = post();
        // The server picks the id, so anything but 0 counts as delivered.
        QVERIFY2(delivered.starts_with("notified id=") && delivered != "notified id=0\n", delivered.c_str());
    }
};

QTEST_GUILESS_MAIN(MutingCopyTest)
#include "MutingCopyTest.moc"
