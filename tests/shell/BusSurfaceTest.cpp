// Everything the running Ombrivel offers on the session bus, as another program finds
// it: the methods its introspection lists, each called once with arguments that make
// sense and once with arguments that do not. A listed method answers; a call that
// cannot be carried out answers with a D-Bus error that says why.

#include "QtTestSupport.h"

#include "FixtureBundle.h"
#include "platform/ProgramFiles.h"
#include "shell/DesktopIntegration.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <set>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// The desktop ID doubles as the bus name, so this one string serves both to wait for the program
// and to address it.
const QString kService = QString::fromLatin1(DesktopIntegration::kDesktopID);

// The path says which object to call; interface and name joined by a dot give the key into the
// table of calls.
struct ListedMethod {
    QString path;
    QString interface;
    QString name;
};

// The methods of every object below `path`, the bus's own interfaces left out.
void listMethods(QDBusConnection& bus, const QString& path, std::vector<ListedMethod>& found)
{
    // An Introspect reply describes one object and names its children, so the whole tree is
    // gathered by starting at "/" and calling this function again for each child.
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        kService, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(introspect, QDBus::Block, 10000);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(path + ": " + reply.errorMessage()));
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    QString interface;
    QStringList children;
    // Counts open elements. The document's own node is at depth 1 and its direct children are at
    // depth 2, which is how a child is told from the object itself.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QString name = xml.attributes().value(QStringLiteral("name")).toString();
            // A method belongs to the interface element opened last, so the name is kept until the
            // next one. The prefix tested for methods ends in a dot: it drops
            // org.freedesktop.DBus.Properties but keeps org.freedesktop.Application.
            if (xml.name() == QLatin1String("interface"))
                interface = name;
            else if (xml.name() == QLatin1String("method") && !interface.startsWith("org.freedesktop.DBus."))
                found.push_back({path, interface, name});
            else if (xml.name() == QLatin1String("node") && depth == 2)
                children << name;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // The reader also reports its end after an error, so the loop stops on broken XML too; this
    // tells a cut-off list from a full one.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Child names are relative. The root already ends in a slash and gets no second one: "/" and
    // "com" give "/com", then "/com" and "quillfen" give "/com/quillfen".
    for (const QString& child : children)
        listMethods(bus, (path == QLatin1String("/") ? path : path + "/") + child, found);
}

// InvalidArgs is for calls of the right shape whose values are refused, and the error name must
// match. AnyError is for a wrong number or type of arguments, where the name may vary, though a
// missing reply still fails.
enum class Answer { Reply, InvalidArgs, AnyError };

struct Call {
    QVariantList arguments;
    Answer answer;
};

// Wraps the whole list in one QVariant, so it is sent as a single D-Bus argument, an array of
// strings, and not as one argument per string.
QVariant stringList(QStringList list)
{
    return QVariant::fromValue(list);
}

} // namespace

// Talks to a real Ombrivel process over the session bus. Qt Test runs init() before and cleanup()
// after a test function, so each one gets a freshly started program.
class BusSurfaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    QProcess m_ombrivel;

private slots:
    void init()
    {
        // Must come before the system environment is copied below, so that variables the test
        // environment sets reach the program as well.
        m_env = std::make_unique<test::TestEnvironment>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Lets the program create its windows without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_ombrivel.setProcessEnvironment(environment);
        m_ombrivel.setProcessChannelMode(QProcess::ForwardedChannels);
        m_ombrivel.start(QString::fromStdString((platform::programFolder() / "Ombrivel").string()),
                         {QString::fromLatin1(DesktopIntegration::kBackgroundArgument)});
        QVERIFY(m_ombrivel.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService),
                                 30000);
        // The name comes first; the objects once start-up is done.
        const auto objects = [] {
            // A call that fails returns text without these nodes, so it counts as not ready and
            // the wait below asks again.
            QDBusMessage introspect = QDBusMessage::createMethodCall(
                kService, QStringLiteral("/com/quillfen/Ombrivel"),
                QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
            const QString xml =
                QDBusConnection::sessionBus().call(introspect).arguments().value(0).toString();
            // Both nodes have to be there: the table of calls covers methods of each, and listing
            // too early would report them as not listed.
            return xml.contains("<node name=\"Intents\"") && xml.contains("<node name=\"Services\"");
        };
        QTRY_VERIFY_WITH_TIMEOUT(objects(), 30000);
    }
    void cleanup()
    {
        // Asks the program to quit, forces it after 10 s, and waits again so that the process is
        // gone before its environment is torn down.
        m_ombrivel.terminate();
        if (!m_ombrivel.waitForFinished(10000))
            m_ombrivel.kill();
        m_ombrivel.waitForFinished();
        m_env.reset();
    }

    void everyListedMethodAnswersOrGivesAnErrorThatSaysWhy()
    {
        // A bundle written to disk, so that CloneApplication and the copy calls are given an app
        // that exists.
        test::FixtureBundle chat;
        chat.bundleName = "Chat";
        const QString app =
            QUrl::fromLocalFile(QString::fromStdString(chat.write(m_env->makeFolder("Apps")).string()))
                .toString();
        // A well-formed file URL with nothing behind it, as opposed to "not a url" in the table,
        // which fails as a URL.
        const QString ghost =
            QUrl::fromLocalFile(QString::fromStdString((m_env->root() / "Ghost.app").string())).toString();
        // Has the form of a UUID but names nothing this program knows. The Space set methods
        // answer it all the same, while "work" is refused for its form; OpenCopy refuses it
        // because there is no such Space.
        const QString someID = QStringLiteral("7A0C7F5E-1D4B-4F7C-9E0A-2B1C3D4E5F60");
        // An empty map and an empty list still have to be sent as typed arguments, since the
        // methods' signatures include them.
        const QVariant noData = QVariant::fromValue(QVariantMap());
        const QVariant noParameters = QVariant::fromValue(QVariantList());

        // For each method: one call that makes sense, then ones that do not.
        const std::map<QString, std::vector<Call>> calls = {
            {"org.freedesktop.Application.Activate", {{{noData}, Answer::Reply}, {{}, Answer::AnyError}}},
            {"org.freedesktop.Application.Open",
             {{{stringList({"ombrivel://settings"}), noData}, Answer::Reply}, {{7}, Answer::AnyError}}},
            {"org.freedesktop.Application.ActivateAction",
             {{{QString::fromLatin1(DesktopIntegration::kLockSpacesAction), noParameters, noData},
               Answer::Reply},
              {{QStringLiteral("format-disk"), noParameters, noData}, Answer::InvalidArgs},
              // A clone's parameter that holds no file names is no app: the window says so.
              {{QString::fromLatin1(DesktopIntegration::kCloneAction), QVariant::fromValue(QVariantList{7}),
                noData},
               Answer::Reply}}},
            {"com.quillfen.Ombrivel.Services.CloneApplication",
             {{{stringList({app})}, Answer::Reply},
              {{stringList({ghost})}, Answer::InvalidArgs},
              {{stringList({"not a url"})}, Answer::InvalidArgs}}},
            // This Ombrivel has no Space: a copy's start is refused, and its launcher
            // starts the copy itself (DesktopStartTest hands starts to a known Space).
            {"com.quillfen.Ombrivel.Services.OpenCopyOnce",
             {{{someID, stringList({app}), QString(), QString(), QStringLiteral("hand-off-a1")},
               Answer::InvalidArgs},
              {{someID, stringList({}), QString(), QString()}, Answer::AnyError}}},
            {"com.quillfen.Ombrivel.Services.OpenCopy",
             {{{someID, stringList({app}), QString(), QString()}, Answer::InvalidArgs},
              {{QStringLiteral("work"), stringList({}), QString(), QString()}, Answer::InvalidArgs},
              {{someID, app, QString(), QString()}, Answer::AnyError}}},
            {"com.quillfen.Ombrivel.Intents1.FocusOnSpaceSet",
             {{{someID}, Answer::Reply}, {{QStringLiteral("work")}, Answer::InvalidArgs}}},
            {"com.quillfen.Ombrivel.Intents1.StopFocusingOnSpaceSet",
             {{{}, Answer::Reply}, {{someID}, Answer::AnyError}}},
            {"com.quillfen.Ombrivel.Intents1.OpenSpaceSet",
             {{{someID}, Answer::Reply}, {{QStringLiteral("")}, Answer::InvalidArgs}}},
            {"com.quillfen.Ombrivel.Intents1.QuitSpaceSet",
             {{{someID}, Answer::Reply}, {{QStringLiteral("$(id)")}, Answer::InvalidArgs}}},
            {"com.quillfen.Ombrivel.Intents1.ApplySpaceSetFocusFilter",
             {{{QStringLiteral("")}, Answer::Reply}, {{QStringLiteral("x")}, Answer::InvalidArgs}}},
            {"com.quillfen.Ombrivel.Intents1.SpaceSets", {{{}, Answer::Reply}, {{1}, Answer::AnyError}}},
            {"com.quillfen.Ombrivel.Intents1.SpaceSetsWithIDs",
             {{{stringList({someID, "x"})}, Answer::Reply}, {{someID}, Answer::AnyError}}},
            {"com.quillfen.Ombrivel.Intents1.Describe", {{{}, Answer::Reply}, {{true}, Answer::AnyError}}},
        };

        QDBusConnection bus = QDBusConnection::sessionBus();
        std::vector<ListedMethod> listed;
        listMethods(bus, QStringLiteral("/"), listed);
        // A failed QVERIFY2 in listMethods() returns from that function only, so the failure has
        // to be looked for here before a partial list is judged.
        if (QTest::currentTestFailed())
            return;
        // Collects what was listed for the reverse check at the end. The loop finds methods the
        // table lacks, the check finds table entries the program no longer lists.
        std::set<QString> seen;
        for (const ListedMethod& method : listed) {
            const QString full = method.interface + "." + method.name;
            seen.insert(full);
            const auto known = calls.find(full);
            // A method newly put on the bus fails here until it has an entry in the table above.
            QVERIFY2(known != calls.end(), qPrintable("listed but not tried here: " + full));
            for (const Call& call : known->second) {
                // The path comes from the listing, so an interface offered by several objects is
                // tried on each of them.
                QDBusMessage message =
                    QDBusMessage::createMethodCall(kService, method.path, method.interface, method.name);
                message.setArguments(call.arguments);
                // Blocking is fine here because the program answers from its own process and needs
                // nothing from this one's event loop.
                const QDBusMessage reply = bus.call(message, QDBus::Block, 20000);
                const QString what = full + " " + reply.errorName() + ": " + reply.errorMessage();
                if (call.answer == Answer::Reply) {
                    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(what));
                    continue;
                }
                QVERIFY2(reply.type() == QDBusMessage::ErrorMessage, qPrintable(full + " succeeded"));
                QVERIFY2(!reply.errorMessage().isEmpty(), qPrintable(what));
                // A timeout or a program that went away also arrives as an error message with a
                // text, so without this line a hang or a crash would pass as AnyError.
                QVERIFY2(reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NoReply"),
                         qPrintable(what));
                if (call.answer == Answer::InvalidArgs)
                    QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
            }
        }
        // What the program offers is what a desktop and scripts rely on: all of it listed.
        for (const auto& [full, unused] : calls)
            QVERIFY2(seen.count(full), qPrintable("not listed: " + full));

        // Describe has already answered in the loop; this call looks at the type of the answer. A
        // D-Bus array carries its element type even when empty, so the signature can be checked
        // without any Space set.
        QDBusMessage describe = QDBusMessage::createMethodCall(kService, "/com/quillfen/Ombrivel/Intents",
                                                               "com.quillfen.Ombrivel.Intents1", "Describe");
        const QDBusMessage rows = bus.call(describe, QDBus::Block, 10000);
        QCOMPARE(rows.signature(), QStringLiteral("aas"));
        // The calls with bad arguments must leave the program running, not just bring back errors.
        QVERIFY(m_ombrivel.state() == QProcess::Running);
    }
};

// A core application is enough, as the windows belong to the started program and this process only
// uses the bus.
QTEST_GUILESS_MAIN(BusSurfaceTest)
#include "BusSurfaceTest.moc"
