/*
 * Checks the app catalog against fixture bundles written into a temporary folder tree: what a scan
 * lists, which copy of a duplicate bundle ID it keeps, how the result is sorted, and when a
 * refresh starts and signals. The scan tests call the static scan with locations inside that tree.
 * The refresh tests build a catalog whose clock reads a field of the test object, so time passes
 * just when a test adds to it. A refresh finishes later than the call that starts it, so these
 * tests wait for loading to end before they read results. The last test covers the icon cache.
 */
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "SignedProgram.h"

#include "builder/AppCatalog.h"
#include "builder/AppIcon.h"

#include <QBuffer>
#include <QSignalSpy>

#include <memory>

namespace fs = std::filesystem;
using namespace ovl;
using namespace std::chrono_literals;
using test::FixtureBundle;

namespace {

// Nothing reaches the disk until the caller calls write with a folder, so a test can still change
// the fixture after this call.
FixtureBundle app(std::string name, std::string id)
{
    FixtureBundle b;
    b.bundleName = std::move(name);
    b.bundleID = std::move(id);
    return b;
}

std::string png(int size, QColor color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the image is saved into it. One flat color fills
    // the image, so a single pixel is enough to tell which picture was loaded.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<std::string> names(const std::vector<AppInfo>& apps)
{
    std::vector<std::string> out;
    for (const auto& a : apps)
        out.push_back(a.name);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, so no bundle
// or clock value carries over from one test to the next.
class AppCatalogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestEnvironment> m_env;
    AppCatalog::TimePoint m_now{};

    fs::path system() const { return m_env->root() / "Applications"; }
    fs::path user() const { return m_env->home() / "Applications"; }
    AppCatalog::Locations locations() const
    {
        return {{system(), system() / "Utilities", user()}, user() / "Ombrivel", system(), std::nullopt};
    }
    std::unique_ptr<AppCatalog> catalog()
    {
        // The clock lambda reads m_now at each call, so adding to the field ages a catalog that
        // already exists. It captures this, so the catalog must not outlive the test object.
        return std::make_unique<AppCatalog>(locations(), [this] { return m_now; });
    }
    // The macro keeps processing events while it polls, so queued work can be delivered. A plain
    // sleep would block the event loop.
    static void waitForScan(AppCatalog& catalog) { QTRY_VERIFY_WITH_TIMEOUT(!catalog.isLoading(), 20000); }

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_now = AppCatalog::TimePoint(1'800'000'000s);
        fs::create_directories(system());
        fs::create_directories(user());
    }
    void cleanup() { m_env.reset(); }

    void standardLocationsSkipTheSpacesFolderOfTheRoot()
    {
        const auto underRoot = AppCatalog::Locations::standard();
        QCOMPARE(underRoot.roots, (std::vector<fs::path>{"/Applications", "/Applications/Utilities",
                                                         m_env->home() / "Applications"}));
        QCOMPARE(underRoot.skippedPrefix, m_env->ovlRoot() / "Applications");

        // An unset OVL_ROOT and a relative one (\"rel\") both fall back to the data home.
        for (const std::optional<std::string>& ignored :
             {std::optional<std::string>(), std::optional<std::string>("rel")}) {
            m_env->setVariable("OVL_ROOT", ignored);
            QCOMPARE(AppCatalog::Locations::standard().skippedPrefix,
                     m_env->dataHome() / "Ombrivel" / "Applications");
        }
    }

    void scanWalksOneLevelDeepAndSkipsWhatIsNotListed()
    {
        app("Tool", "com.example.tool").write(system() / "Utilities");
        app("Nested", "com.example.nested").write(system() / "Group");
        // Utilities is a root of its own and Group lies one level below a root, so both are
        // searched. Group/Deeper is two levels down and is not.
        app("TooDeep", "com.example.deep").write(system() / "Group" / "Deeper");
        app("Work", "com.quillfen.Ombrivel.space.3f2504e0").write(user() / "Ombrivel");
        // This bundle lies beside the Ombrivel folder, not in it, yet the expected list leaves it
        // out: its path begins with the same characters as that folder's path.
        app("OmbrivelTools", "com.example.prefixed").write(user());
        app(".Secret", "com.example.hidden").write(user());
        app("NoID", "").write(user());
        app("Upper", "com.example.upper").write(user());
        // Renamed after writing because the fixture writes the lower-case extension. The match on
        // .app is case-sensitive.
        fs::rename(user() / "Upper.app", user() / "Upper.APP");
        const fs::path broken = app("Broken", "com.example.broken").write(user());
        m_env->writeFile(fs::relative(broken / "Contents/Info.plist", m_env->root()), "<plist><dict>");
        m_env->writeFile("home/Applications/Stray.app", "a file, not a bundle");

        const auto found = AppCatalog::scan(locations());
        QCOMPARE(names(found), (std::vector<std::string>{"Nested", "Tool"}));
        QCOMPARE(found.back().url, system() / "Utilities" / "Tool.app");
    }

    void duplicatesKeepTheSystemCopyElseTheLaterOne()
    {
        app("Slack", "com.tinyspeck.slackmacgap").write(user());
        app("Slack", "com.tinyspeck.slackmacgap").write(system());
        app("Dup", "com.example.dup").write(user() / "A");
        app("Dup", "com.example.dup").write(user() / "B");

        // Directory order is not defined, so the test walks the folder itself to learn whether A
        // or B comes later, and expects that one to win.
        std::vector<fs::path> walk;
        for (const auto& entry : fs::directory_iterator(user()))
            walk.push_back(entry.path());
        const auto later = std::find(walk.begin(), walk.end(), user() / "A") >
                                   std::find(walk.begin(), walk.end(), user() / "B")
                               ? user() / "A"
                               : user() / "B";

        const auto found = AppCatalog::scan(locations());
        QCOMPARE(found.size(), size_t(2));
        for (const auto& a : found) {
            // The user folder comes after the system folder in the roots, so a plain rule that the
            // later copy wins would pick the user's Slack. The system copy has precedence over
            // that rule.
            if (a.bundleID == "com.tinyspeck.slackmacgap")
                QCOMPARE(a.url, system() / "Slack.app");
            else
                QCOMPARE(a.url, later / "Dup.app");
        }
    }

    void sortsByLevelThenByNameInFinderOrder()
    {
        app("zulu", "com.example.zulu").write(system());
        app("App 10", "com.example.ten").write(system());
        app("App 9", "com.example.nine").write(system());
        const fs::path sandboxed = app("Aardvark", "com.example.sandboxed").write(system());
        // The sandbox entitlement lowers this app to beta, so Aardvark sorts after zulu despite
        // its name.
        test::signBundle(sandboxed, "sample",
                         {{"com.apple.security.app-sandbox", platform::PropertyValue(true)}});
        FixtureBundle damaged = app("Able", "com.example.damaged");
        damaged.executable = "";
        damaged.write(user());
        app("Abacus", "com.apple.abacus").write(user());

        const auto found = AppCatalog::scan(locations());
        // Ready apps come first, then beta, then unsupported. Within a level digits compare as
        // numbers, which puts App 9 before App 10.
        QCOMPARE(names(found),
                 (std::vector<std::string>{"App 9", "App 10", "zulu", "Aardvark", "Abacus", "Able"}));
    }

    void popularAppsFollowTheTableAndLeaveOutUnsupportedOnes()
    {
        FixtureBundle claude = app("Claude", "com.anthropic.claudefordesktop");
        claude.executable = "";
        claude.write(system());
        app("Slack", "com.tinyspeck.slackmacgap").write(system());
        app("Chrome", "com.google.Chrome").write(system());
        app("Alpha", "com.example.alpha").write(system());

        auto c = catalog();
        c->refresh();
        waitForScan(*c);
        // Slack precedes Chrome, so this is table order and not name order. Alpha is not in the
        // table, and Claude has no program file, yet both still count among the four apps.
        QCOMPARE(names(c->popular()), (std::vector<std::string>{"Slack", "Chrome"}));
        QCOMPARE(c->apps().size(), size_t(4));
        QCOMPARE(c->appWithBundleID("com.google.Chrome")->name, std::string("Chrome"));
        QVERIFY(!c->appWithBundleID("com.google.chrome"));
    }

    void refreshRunsOneScanAtATimeAndNotifiesOnChange()
    {
        app("Slack", "com.tinyspeck.slackmacgap").write(system());
        auto c = catalog();
        QSignalSpy loading(c.get(), &AppCatalog::isLoadingChanged);
        QSignalSpy apps(c.get(), &AppCatalog::appsChanged);
        QSignalSpy scanned(c.get(), &AppCatalog::lastScanChanged);

        c->refresh();
        QVERIFY(c->isLoading());
        c->refresh();
        waitForScan(*c);
        // The second refresh arrives during the scan and starts nothing: loading changes once to
        // true and once to false.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(apps.count(), 1);
        QCOMPARE(scanned.count(), 1);
        QCOMPARE(c->lastScan(), std::optional(m_now));

        m_now += 1s;
        c->refresh();
        waitForScan(*c);
        QCOMPARE(apps.count(), 1); // the same list again stores silently
        QCOMPARE(scanned.count(), 2);
    }

    void refreshIfStaleWaitsAMinuteUnlessNothingWasFound()
    {
        app("Slack", "com.tinyspeck.slackmacgap").write(system());
        auto c = catalog();
        c->refreshIfStale();
        QVERIFY(c->isLoading());
        waitForScan(*c);

        m_now += 30s;
        c->refreshIfStale();
        QVERIFY(!c->isLoading());
        // Now 60 seconds after the last scan: exactly a minute already counts as stale.
        m_now += 30s;
        c->refreshIfStale();
        QVERIFY(c->isLoading());
        waitForScan(*c);

        fs::remove_all(system() / "Slack.app");
        m_now += 60s;
        c->refreshIfStale();
        waitForScan(*c);
        QVERIFY(c->apps().empty());
        // The last scan found nothing, so 30 seconds, too short a wait earlier in this test, now
        // starts a scan.
        m_now += 30s;
        c->refreshIfStale();
        QVERIFY(c->isLoading());
        waitForScan(*c);
    }

    void iconsComeFromTheBundleAndStayCachedUntilForgotten()
    {
        FixtureBundle fixture = app("Painted", "com.example.painted");
        fixture.iconName = "AppIcon";
        const fs::path bundle = fixture.write(system());
        const fs::path icns = bundle / "Contents/Resources/AppIcon.icns";
        const auto writeIcon = [&](QColor color) {
            // The two entries differ in size and color, so a blue 256-pixel result proves that the
            // larger one was chosen over the red 128-pixel one.
            m_env->writeFile(fs::relative(icns, m_env->root()),
                             test::icnsContainer({{"ic07", png(128, Qt::red)}, {"ic08", png(256, color)}}));
        };
        writeIcon(Qt::blue);

        const QImage icon = appIcon(bundle.string());
        QCOMPARE(icon.size(), QSize(256, 256));
        QCOMPARE(icon.pixelColor(10, 10), QColor(Qt::blue));

        writeIcon(Qt::green);
        // The file is green by now, but the cached blue image is still returned. Whoever changes a
        // bundle's icon has to call forgetAppIcon to see the new one.
        QCOMPARE(appIcon(bundle.string()).pixelColor(10, 10), QColor(Qt::blue));
        forgetAppIcon(bundle.string());
        QCOMPARE(appIcon(bundle.string()).pixelColor(10, 10), QColor(Qt::green));

        // An icon name that reaches outside the bundle is not followed.
        FixtureBundle escaping = app("Escaping", "com.example.escaping");
        escaping.extraKeys = {
            {"CFBundleIconFile", platform::PropertyValue("../../Painted.app/Contents/Resources/AppIcon")}};
        const fs::path outside = escaping.write(system());
        QVERIFY(appIcon(outside.string()).pixelColor(10, 10) != QColor(Qt::green));
    }
};

// Supplies main. The class uses Q_OBJECT inside a .cpp file, so moc's output has to be included
// after it.
QTEST_MAIN(AppCatalogTest)
#include "AppCatalogTest.moc"
