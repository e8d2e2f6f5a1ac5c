/*
 * Checks how the application finds its version, build and API address, how the launch-at-login
 * switch maps to an autostart entry, and which desktop settings program gets started. Bundle
 * values are fed in as a property list, while environment variables and files come from a
 * TestEnvironment that init() makes anew for each data row and cleanup() destroys. The settings
 * programs are small scripts that leave a marker file, so a test learns what ran by reading it.
 */
#include "QtTestSupport.h"

#include "platform/Autostart.h"
#include "platform/BundleInfo.h"
#include "platform/FileError.h"
#include "platform/PropertyValue.h"
#include "services/AppIdentity.h"

#include <QFileInfo>

#include <memory>
#include <sys/stat.h>

using namespace ovl;
using namespace std::chrono_literals;
using platform::PropertyDictionary;
using platform::PropertyValue;

// Lets QTest carry this type in a data column and QFETCH read it back. The optional keeps "not
// set" apart from an empty text, a difference the API address table needs.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The values pass through the XML form and the parser, so the tests see them as they would be read
// from a real property list. The result is dereferenced directly, so the dictionary must be one
// that parses.
platform::BundleInfo infoWith(const PropertyDictionary& values)
{
    return *platform::BundleInfo::fromBytes(platform::propertyListXml(PropertyValue(values)));
}

// Turns a table cell into a dictionary: no value gives no key at all, the marker "<number>" gives
// the integer 443 under the key, and other text is stored as a string.
PropertyDictionary plistEntry(const std::optional<QString>& text)
{
    if (!text)
        return {};
    if (*text == "<number>")
        return {{"OVLAPIURL", PropertyValue(std::int64_t{443})}};
    return {{"OVLAPIURL", PropertyValue(text->toStdString())}};
}

} // namespace

class AppIdentityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

    // A settings program that notes its name and arguments in `marker` when it runs.
    void installSettingsProgram(const std::string& name, const std::string& interpreter = "/bin/sh")
    {
        // The script writes to marker.tmp and then renames it, so a polling test never reads a
        // half-written marker. It calls /bin/mv by full path because PATH holds just the test's
        // bin folder. An interpreter that does not exist gives a file with the executable bit set
        // that still cannot be started.
        auto file = m_env->writeFile(
            "bin/" + name, "#!" + interpreter + "\necho \"$0 $*\" > '" + (m_env->root() / "marker").string() +
                               ".tmp'\n/bin/mv '" + (m_env->root() / "marker").string() + ".tmp' '" +
                               (m_env->root() / "marker").string() + "'\n");
        ::chmod(file.c_str(), 0755);
    }
    // An empty result means that no settings program has finished its script yet. The trim removes
    // the line end that echo adds.
    QString marker() const
    {
        auto file = m_env->root() / "marker";
        return std::filesystem::exists(file) ? QString::fromStdString(test::readFile(file)).trimmed()
                                             : QString();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_env->makeFolder("bin");
        // PATH is replaced, not extended, so a settings program installed on the machine cannot be
        // found in place of the scripts.
        m_env->setVariable("PATH", (m_env->root() / "bin").string());
    }
    void cleanup() { m_env.reset(); }

    void versionAndBuildFallBack_data()
    {
        QTest::addColumn<bool>("withStrings");
        QTest::addColumn<bool>("withNumbers");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::newRow("texts") << true << false << "2.3.1"
                               << "417";
        QTest::newRow("missing") << false << false << "1.0"
                                 << "1";
        QTest::newRow("numbers count as missing") << false << true << "1.0"
                                                  << "1";
    }
    void versionAndBuildFallBack()
    {
        QFETCH(bool, withStrings);
        QFETCH(bool, withNumbers);
        QFETCH(QString, version);
        QFETCH(QString, build);
        PropertyDictionary values{{"CFBundleName", PropertyValue("Ombrivel")}};
        if (withStrings) {
            values["CFBundleShortVersionString"] = PropertyValue("2.3.1");
            values["CFBundleVersion"] = PropertyValue("417");
        }
        // The keys are present but hold a real and an integer. The expected "1.0" and "1" show
        // that such values are not converted to text: 2.5 must not become version "2.5".
        if (withNumbers) {
            values["CFBundleShortVersionString"] = PropertyValue(2.5);
            values["CFBundleVersion"] = PropertyValue(std::int64_t{9});
        }
        const auto info = infoWith(values);
        QCOMPARE(appVersion(info), version);
        QCOMPARE(appBuild(info), build);
    }

    void ownVersionIsBuiltIn()
    {
        QCOMPARE(appVersion(), OVL_EXPECTED_VERSION);
        QVERIFY(!appBuild().isEmpty());
    }

    void apiBaseComesFromTheFirstUsableSource_data()
    {
        QTest::addColumn<std::optional<QString>>("environment");
        QTest::addColumn<std::optional<QString>>("plist");
        QTest::addColumn<QString>("expected");
        // QTest runs a data function before init(), so m_env is null here and the table must not
        // use it.
        const QString builtIn = builtInAPIBaseURL().toString();
        QTest::newRow("environment first")
            << std::optional<QString>("https://env.example/v2")
            << std::optional<QString>("https://plist.example") << "https://env.example/v2";
        // An empty variable counts as unset, so the property list is asked next.
        QTest::newRow("empty environment")
            << std::optional<QString>("") << std::optional<QString>("https://plist.example")
            << "https://plist.example";
        // The blank inside the host makes the URL invalid; with nothing in the property list the
        // search ends at the built-in address.
        QTest::newRow("unparsable environment")
            << std::optional<QString>("https://exa mple.com") << std::optional<QString>() << builtIn;
        QTest::newRow("loopback http for tests") << std::optional<QString>("http://127.0.0.1:8080")
                                                 << std::optional<QString>() << "http://127.0.0.1:8080";
        QTest::newRow("localhost http") << std::optional<QString>("http://localhost:9")
                                        << std::optional<QString>() << "http://localhost:9";
        QTest::newRow("IPv6 loopback http")
            << std::optional<QString>("http://[::1]:9/v1") << std::optional<QString>() << "http://[::1]:9/v1";
        QTest::newRow("loopback mapped into IPv6") << std::optional<QString>("http://[::ffff:127.0.0.2]")
                                                   << std::optional<QString>() << "http://[::ffff:127.0.0.2]";
        QTest::newRow("short loopback form") << std::optional<QString>("http://127.1:8080")
                                             << std::optional<QString>() << "http://127.0.0.1:8080";
        // The host is a DNS name that merely begins with a loopback address, so a prefix
        // comparison would wrongly accept plain http for it.
        QTest::newRow("name that starts like a loopback address")
            << std::optional<QString>("http://127.0.0.1.example.com") << std::optional<QString>() << builtIn;
        QTest::newRow("any-address http")
            << std::optional<QString>("http://0.0.0.0:8080") << std::optional<QString>() << builtIn;
        // Both sources offer plain http to a host that is not loopback. The property list is held
        // to the same rule as the environment, so both are passed over.
        QTest::newRow("plain http across a network")
            << std::optional<QString>("http://api.example") << std::optional<QString>("http://plist.example")
            << builtIn;
        QTest::newRow("another scheme")
            << std::optional<QString>("file:///etc") << std::optional<QString>() << builtIn;
        QTest::newRow("plist number")
            << std::optional<QString>() << std::optional<QString>("<number>") << builtIn;
        QTest::newRow("nothing set") << std::optional<QString>() << std::optional<QString>() << builtIn;
    }
    void apiBaseComesFromTheFirstUsableSource()
    {
        QFETCH(std::optional<QString>, environment);
        QFETCH(std::optional<QString>, plist);
        QFETCH(QString, expected);
        // The variable is set for every row, with nullopt where the row has none, so a value
        // inherited from the shell cannot decide the result.
        m_env->setVariable("OVL_API_URL",
                           environment ? std::optional(environment->toStdString()) : std::nullopt);
        QCOMPARE(apiBaseURL(infoWith(plistEntry(plist))).toString(), expected);
    }

    void builtInAPIBaseIsHttps()
    {
        m_env->setVariable("OVL_API_URL", std::nullopt);
        QCOMPARE(builtInAPIBaseURL().scheme(), "https");
        QCOMPARE(apiBaseURL().scheme(), "https");
    }

    void loginItemFollowsTheSwitch()
    {
        using Status = platform::Autostart::Status;
        const auto entry = platform::Autostart::entryFile();
        const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();

        // Switching off with no entry present must succeed quietly; a missing file is not an
        // error.
        setLaunchAtLogin(false);
        QVERIFY(!std::filesystem::exists(entry));

        setLaunchAtLogin(true);
        QCOMPARE(platform::Autostart::status(program), Status::Enabled);
        QVERIFY(test::readFile(entry).find("--login-item") != std::string::npos);

        // Already on: the entry is left as it is.
        struct stat before {};
        ::stat(entry.c_str(), &before);
        setLaunchAtLogin(true);
        struct stat after {};
        ::stat(entry.c_str(), &after);
        // A file replaced by a new one would have another inode number, so equal numbers show that
        // the second call did not swap the entry.
        QCOMPARE(after.st_ino, before.st_ino);

        // Switched off by the user (the "needs approval" state): on writes it anew,
        // off removes it.
        m_env->writeFile(entry.lexically_relative(m_env->root()), test::readFile(entry) + "Hidden=true\n");
        QCOMPARE(platform::Autostart::status(program), Status::SwitchedOff);
        QCOMPARE(launchAtLoginStatus(), Status::SwitchedOff);
        setLaunchAtLogin(true);
        QCOMPARE(platform::Autostart::status(program), Status::Enabled);
        // The entry is hidden a second time because the call before had restored it; switching off
        // has to delete a hidden entry as well as an enabled one.
        m_env->writeFile(entry.lexically_relative(m_env->root()), test::readFile(entry) + "Hidden=true\n");
        setLaunchAtLogin(false);
        QVERIFY(!std::filesystem::exists(entry));
    }

    void loginItemFailureIsReported()
    {
        // The autostart folder's place is taken by a file.
        m_env->writeFile(platform::Autostart::entryFile().parent_path().lexically_relative(m_env->root()),
                         "x");
        // No folder can be made where a regular file stands, so the entry cannot be written, and
        // the error must reach the caller as a FileError.
        QVERIFY_THROWS_EXCEPTION(platform::FileError, setLaunchAtLogin(true));
    }

    void notificationSettingsTryTheNextDesktop_data()
    {
        QTest::addColumn<bool>("gnome");
        QTest::addColumn<bool>("gnomeStarts");
        QTest::addColumn<bool>("kde");
        QTest::addColumn<QString>("ran");
        QTest::newRow("both installed") << true << true << true << "gnome-control-center notifications";
        QTest::newRow("only KDE") << false << false << true << "systemsettings kcm_notifications";
        // The first program is found on PATH but its interpreter is missing, so starting it fails.
        // Finding a program is therefore not enough; the failed start has to lead on to the next
        // desktop.
        QTest::newRow("first cannot start") << true << false << true << "systemsettings kcm_notifications";
        QTest::newRow("none") << false << false << false << "";
    }
    void notificationSettingsTryTheNextDesktop()
    {
        QFETCH(bool, gnome);
        QFETCH(bool, gnomeStarts);
        QFETCH(bool, kde);
        QFETCH(QString, ran);
        if (gnome)
            installSettingsProgram("gnome-control-center", gnomeStarts ? "/bin/sh" : "/nonexistent/sh");
        if (kde)
            installSettingsProgram("systemsettings");

        openNotificationSettings(QStringLiteral("com.quillfen.Ombrivel.space.1a2b3c4d"));
        if (ran.isEmpty()) {
            // Nothing signals that no program was started, so the test allows 300 ms for a stray
            // marker to appear before it checks for none.
            QTest::qWait(300);
            QCOMPARE(marker(), QString());
        } else {
            QTRY_VERIFY(!marker().isEmpty());
            // The marker starts with the script's full path. Cutting at the first blank and
            // keeping the file name turns "<root>/bin/systemsettings kcm_notifications" into
            // "systemsettings kcm_notifications"; this needs a root path without blanks.
            QCOMPARE(QFileInfo(marker().section(' ', 0, 0)).fileName() + ' ' + marker().section(' ', 1), ran);
        }
    }
};

// A core application is enough: it supplies applicationFilePath() and the event loop behind the
// waiting macros, with no display needed.
QTEST_GUILESS_MAIN(AppIdentityTest)
#include "AppIdentityTest.moc"
