// A copy started the way the desktop starts it (its registered desktop entry through
// gio launch, or its launcher run by a menu) while Ombrivel runs: the start is handed
// to Ombrivel, which starts the launcher itself, so the copy is known as the Space's
// and its lock report is believed. Without Ombrivel the copy starts all the same.
// Real builds, real launchers, real child processes and a private session bus.

#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "platform/AppRegistration.h"
#include "platform/ProcessWorkspace.h"
#include "platform/ProgramFiles.h"
#include "platform/SpaceProcesses.h"
#include "shell/ServiceProvider.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/LockCommands.h"
#include "state/SpaceCommands.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUrl>

#include <sstream>
#include <thread>

#include <unistd.h>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

const QString kService = QString::fromLatin1(SpaceBuilder::kHandOffService);

// What the copy's program wrote when it started: the process that started its
// launcher, then each argument on a line of its own.
struct CopyRun {
    pid_t parent = 0;
    std::vector<std::string> arguments;
};

std::optional<CopyRun> readRun(const fs::path& file)
{
    if (!fs::exists(file))
        return std::nullopt;
    const std::string text = test::readFile(file);
    if (!text.ends_with("end\n"))
        return std::nullopt;
    CopyRun run;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    run.parent = static_cast<pid_t>(std::stol(line));
    while (std::getline(lines, line) && line != "end")
        run.arguments.push_back(line);
    return run;
}

} // namespace

class DesktopStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    std::optional<Uuid> m_spaceID;

    void endCopies()
    {
        for (auto& process : platform::scanSpaceProcesses())
            if (m_spaceID && process.spaceId == m_spaceID->toString())
                platform::ProcessWorkspace::forceTerminate(process);
    }

    // Builds the Space's copy of an app whose program runs `script`.
    Space buildNotes(AppState& state, const std::string& script)
    {
        test::FixtureBundle notes;
        notes.bundleName = "Notes";
        notes.bundleID = "com.example.notes";
        notes.scriptBody = script;
        const fs::path source = notes.write(m_env->makeFolder("apps"));
        Space space = test::sampleSpace("Notes", notes.bundleName);
        space.source.bundleID = notes.bundleID;
        space.source.path = source.string();
        m_spaceID = space.id;
        state.prefs().setAutoUpdateSpaces(false);
        state.setSpaces({space});
        QCoro::waitFor(state.buildCommands().buildSpace(space.id));
        return space;
    }

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup()
    {
        endCopies();
        m_spaceID.reset();
        QDBusConnection::sessionBus().unregisterService(kService);
        m_env.reset();
    }

    void aCopyStartedFromTheDesktopIsOmbrivelsOwnAndGetsItsFiles()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        const fs::path ran = m_env->root() / "ran.txt";
        // The app's program is installed outside its copy, as a desktop app's is: only
        // Ombrivel's own start of the launcher makes its report count.
        AppState state;
        const Space space = buildNotes(state, "{ echo \"$PPID\"; printf '%s\\n' \"$@\"; echo end; } > " +
                                                  SpaceBuilder::shellQuoted(ran.string()) + "\nexec " +
                                                  SpaceBuilder::shellQuoted(OVL_LOCK_STATE_SENDER) + "\n");
        QVERIFY(state.spaceWithID(space.id)->build);
        const fs::path launcher =
            fs::path(state.spaceWithID(space.id)->build->bundlePath) / "Contents/MacOS/OVLLauncher";
        const fs::path entry = platform::desktopEntryFileFor(space.copyBundleID());
        QVERIFY2(fs::exists(entry), entry.c_str());

        WindowManager windows(state);
        ServiceProvider provider(state, windows);
        QVERIFY(provider.registerOnSessionBus());
        QVERIFY(bus.registerService(kService));

        // A file opened with the copy from the file manager, by a name that is no safe word.
        const fs::path note = m_env->writeFile("Documents/it's $(touch pwned).txt", "x");
        // GLib hands a local file over by its path, or by its URL where it must.
        const auto openedFile = [&](const CopyRun& run) {
            if (run.arguments.size() != 1)
                return false;
            const std::string& argument = run.arguments[0];
            return argument == note.string() ||
                   QUrl(QString::fromStdString(argument)).toLocalFile().toStdString() == note.string();
        };
        test::ChildProcess desktop({"gio", "launch", entry.string(), note.string()});
        QTRY_VERIFY_WITH_TIMEOUT(readRun(ran), 20000);
        QCOMPARE(readRun(ran)->parent, ::getpid()); // Ombrivel started the launcher itself
        QVERIFY2(openedFile(*readRun(ran)), test::readFile(ran).c_str());
        QTRY_COMPARE_WITH_TIMEOUT(state.lockCommands().lockedSpaces(), std::set<Uuid>{space.id}, 20000);
        QVERIFY(!state.alert());

        // A menu that runs the launcher with words that look like options or commands:
        // the running copy is started again with each, word for word.
        fs::remove(ran);
        const std::vector<std::string> words = {"--help", "--user-data-dir=/tmp/x", "a b", "it's $(id)", ""};
        std::vector<std::string> command = {launcher.string()};
        command.insert(command.end(), words.begin(), words.end());
        test::ChildProcess menu(command);
        QTRY_VERIFY_WITH_TIMEOUT(readRun(ran), 20000);
        QCOMPARE(readRun(ran)->parent, ::getpid());
        QCOMPARE(readRun(ran)->arguments, words);

        // Without Ombrivel on the bus the desktop's start runs the copy directly, file and all.
        QCoro::waitFor(state.spaceCommands().quitSpace(space.id, SpaceCommands::kQuitTimeout));
        endCopies();
        fs::remove(ran);
        QVERIFY(bus.unregisterService(kService));
        test::ChildProcess alone({"gio", "launch", entry.string(), note.string()});
        QTRY_VERIFY_WITH_TIMEOUT(readRun(ran), 20000);
        QVERIFY(readRun(ran)->parent != ::getpid());
        QVERIFY2(openedFile(*readRun(ran)), test::readFile(ran).c_str());
        QVERIFY(!fs::exists(m_env->root() / "Documents" / "pwned"));
        QVERIFY(!fs::exists(fs::current_path() / "pwned"));
    }

    // A start from the desktop the moment Ombrivel's name shows on the bus, while the
    // program is still reading a long registry and has no window yet, is handed over.
    void aStartTheMomentOmbrivelStartsIsHandedOver()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        const fs::path ran = m_env->root() / "ran.txt";
        fs::path launcher;
        {
            AppState state;
            const Space space = buildNotes(state, "{ echo \"$PPID\"; echo end; } > " +
                                                      SpaceBuilder::shellQuoted(ran.string()) + "\n");
            launcher =
                fs::path(state.spaceWithID(space.id)->build->bundlePath) / "Contents/MacOS/OVLLauncher";
            std::vector<Space> spaces = state.spaces();
            for (int i = 0; i < 1000; ++i)
                spaces.push_back(test::sampleSpace("Space " + std::to_string(i), "Slack", i + 1));
            state.setSpaces(std::move(spaces));
            state.save();
        }
        const fs::path program = platform::programFolder() / "Ombrivel";
        test::ChildProcess ombrivel({program.string()}, {{"QT_QPA_PLATFORM", "offscreen"}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!bus.interface()->isServiceRegistered(kService) && ombrivel.running() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY2(bus.interface()->isServiceRegistered(kService), ombrivel.output().c_str());

        test::ChildProcess desktop({launcher.string()});
        QTRY_VERIFY_WITH_TIMEOUT(readRun(ran), 20000);
        QCOMPARE(readRun(ran)->parent, ombrivel.pid());
    }

    // Ombrivel busy past the launcher's wait (ten seconds) takes the start when the
    // launcher has already started the copy itself: it must not start a second one.
    void aStartOmbrivelTakesTooLateRunsOnce()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        const fs::path runs = m_env->root() / "runs.txt";
        AppState state;
        const Space space =
            buildNotes(state, "printf '%s\\n' \"$*\" >> " + SpaceBuilder::shellQuoted(runs.string()) + "\n");
        QVERIFY(state.spaceWithID(space.id)->build);
        const fs::path launcher =
            fs::path(state.spaceWithID(space.id)->build->bundlePath) / "Contents/MacOS/OVLLauncher";
        WindowManager windows(state);
        ServiceProvider provider(state, windows);
        QVERIFY(provider.registerOnSessionBus());
        QVERIFY(bus.registerService(kService));
        QVERIFY(!state.spaceWithID(space.id)->lastOpenedAt);

        test::ChildProcess desktop({launcher.string(), "late.txt"});
        // The event loop is held, as a busy Ombrivel's is, until the launcher has stopped
        // waiting and started the copy itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!fs::exists(runs) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QVERIFY2(fs::exists(runs), desktop.output().c_str());

        // Ombrivel now takes the launcher's call; a call made after it is answered after it.
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "late-caller");
        const auto call = [&](const QString& ticket) {
            QDBusMessage message = QDBusMessage::createMethodCall(kService, ServiceProvider::kObjectPath,
                                                                  "com.quillfen.Ombrivel.Services",
                                                                  SpaceBuilder::kHandOffMethod);
            message << QString::fromStdString(space.id.toString()) << QStringList{"x.txt"} << QString()
                    << QString() << ticket;
            QDBusPendingReply<> reply = caller.asyncCall(message);
            [&] { QTRY_VERIFY(reply.isFinished()); }();
            return reply.error().type();
        };
        // A ticket name that reaches out of the Space's folder removes nothing and starts nothing.
        const fs::path outside =
            m_env->writeFile(spaceFolderURL(space).parent_path() / "hand-off-outside", "");
        QCOMPARE(call(QStringLiteral("../hand-off-outside")), QDBusError::Failed);
        QVERIFY(fs::exists(outside));
        QVERIFY2(!state.spaceWithID(space.id)->lastOpenedAt, "Ombrivel started the copy a second time");
        QTRY_VERIFY(!desktop.running());
        QCOMPARE(test::readFile(runs), std::string("late.txt\n"));
        for (const auto& entry : fs::directory_iterator(spaceFolderURL(space)))
            QVERIFY2(!entry.path().filename().string().starts_with("hand-off-"), entry.path().c_str());
        QDBusConnection::disconnectFromBus("late-caller");
    }

    void aStartForNoKnownSpaceIsRefused()
    {
        AppState state;
        WindowManager windows(state);
        ServiceProvider provider(state, windows);
        QVERIFY(provider.registerOnSessionBus());
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "caller");
        for (const QString& space :
             {QString::fromStdString(Uuid::random().toString()), QStringLiteral("work"), QString()}) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                QDBusConnection::sessionBus().baseService(), ServiceProvider::kObjectPath,
                "com.quillfen.Ombrivel.Services", SpaceBuilder::kHandOffMethod);
            message << space << QStringList{"file:///x"} << QString() << QString()
                    << QStringLiteral("hand-off-a1");
            QDBusPendingReply<> reply = caller.asyncCall(message);
            QTRY_VERIFY(reply.isFinished());
            QCOMPARE(reply.error().type(), QDBusError::InvalidArgs);
        }
        QDBusConnection::disconnectFromBus("caller");
    }
};

QTEST_MAIN(DesktopStartTest)
#include "DesktopStartTest.moc"
