#include "ChildProcess.h"
#include "GTestSupport.h"

#include "platform/ProgramFiles.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

const fs::path kProgram = platform::programFolder() / "Ombrivel";

// Ombrivel running already, as a second start finds it on the bus: records the
// actions it is handed.
class RunningOmbrivel : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    QStringList actions;
    QStringList handed;

public slots:
    void Activate(const QVariantMap&) { actions << QStringLiteral("activate"); }
    void Open(const QStringList& uris, const QVariantMap&)
    {
        actions << QStringLiteral("open");
        handed << uris;
    }
    void ActivateAction(const QString& name, const QVariantList& parameters, const QVariantMap&)
    {
        actions << name;
        for (const QVariant& parameter : parameters)
            handed << (parameter.canConvert<QDBusArgument>()
                           ? qdbus_cast<QStringList>(parameter.value<QDBusArgument>())
                           : parameter.toStringList());
    }
};

// A start that asks for help, the version or something Ombrivel does not know
// answers and ends, without a display to open and before the toolkit starts.
TEST(CommandLineTest, AStartThatOnlyAnswersNeedsNoDisplay)
{
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string begins;
    } rows[] = {
        {{"--help"}, 0, "Usage: Ombrivel [OPTION]... [LINK | FILE]...\n"},
        {{"-h", "ombrivel://open/Work"}, 0, "Usage: Ombrivel"},
        {{"--version"}, 0, "Ombrivel " OVL_EXPECTED_VERSION "\n"},
        {{"--bogus"}, 2, "Ombrivel: unknown option \u201c--bogus\u201d\n"},
        // The toolkit's own options are not Ombrivel's.
        {{"-platformpluginpath", "/tmp"}, 2, "Ombrivel: unknown option \u201c-platformpluginpath\u201d\n"},
        {{"ombrivel://open/Work", "-style", "fusion"}, 2, "Ombrivel: unknown option \u201c-style\u201d\n"},
        // A session manager's restart names the saved session, which is no file.
        {{"-session", "10d5f3a", "--help"}, 0, "Usage: Ombrivel"},
        {{"--install-desktop-integration", "--background"},
         2,
         "Ombrivel: --install-desktop-integration takes nothing beside it\n"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> command{
            "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", kProgram.string()};
        command.insert(command.end(), row.arguments.begin(), row.arguments.end());
        const test::CommandResult result = test::runCommand(command);
        EXPECT_EQ(result.status, row.status) << row.arguments.front() << "\n" << result.output;
        EXPECT_EQ(result.output.rfind(row.begins, 0), 0u) << row.arguments.front() << "\n" << result.output;
    }
}

// A file manager hands "Clone with Ombrivel" the names the user chose, bare, from the
// folder it shows: names that read like the toolkit's options are files too, and
// reach the running Ombrivel as such.
TEST(CommandLineTest, FilesNamedLikeToolkitOptionsAreHandedOnAsFiles)
{
    test::TestEnvironment env;
    const fs::path folder = env.makeFolder("home/Apps");
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    RunningOmbrivel running;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject(QString::fromLatin1(platform::SingleInstance::kObjectPath), &running,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QString::fromLatin1(platform::SingleInstance::kServiceName)));

    QProcess start;
    start.setWorkingDirectory(QString::fromStdString(folder.string()));
    start.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    start.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&start, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only a start that never ends runs into this.
    QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
    start.start(QString::fromStdString(kProgram.string()),
                {QStringLiteral("--clone"), QStringLiteral("-platformpluginpath"), QStringLiteral("plugins"),
                 QStringLiteral("--help")});
    loop.exec();

    ASSERT_EQ(start.state(), QProcess::NotRunning) << start.readAll().toStdString();
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0) << start.readAll().toStdString();
    EXPECT_EQ(running.actions, QStringList{QStringLiteral("clone-app")});
    const auto url = [&folder](const char* file) {
        return QUrl::fromLocalFile(QString::fromStdString((folder / file).string())).toString();
    };
    EXPECT_EQ(running.handed, (QStringList{url("-platformpluginpath"), url("plugins"), url("--help")}));
}

} // namespace

#include "CommandLineTest.moc"
