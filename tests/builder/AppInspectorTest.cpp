/*
 * Checks how the app inspector turns a bundle on disk into a description: engine, support level,
 * entitlements, limitations, names, versions, URL schemes and change stamp. Each test writes
 * fixture bundles below the temporary root, damages, signs or extends them there, and then
 * inspects the path, so the order is write, alter, inspect. Support levels are compared with their
 * full user-visible text, kept in constants at the top where several cases share it. Input that is
 * no app at all has to end in an InspectError that names the item, while an app that merely can't
 * be copied comes back as an unsupported result.
 */
#include "FixtureBundle.h"
#include "GTestSupport.h"
#include "SignedProgram.h"
#include "Unprivileged.h"

#include "builder/AppInspector.h"
#include "platform/InfoPlist.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;
using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyValue;
using test::FixtureBundle;

namespace {

const std::string kDamaged = "This app looks damaged: its program file is missing.";
const std::string kApple =
    "Apple\u2019s own apps are tied to the computer they came with and its Apple Account, so they can\u2019t "
    "hold a second account.";
const std::string kWrapper = "iPhone and iPad apps run inside a wrapper that can\u2019t be copied.";
const std::string kCatalyst = "It\u2019s built from an iPad app, and a second copy of it never opens a "
                              "window. Tip: "
                              "use its web version in a Space of Chrome, Arc or Brave.";
const std::string kCloudBeta =
    "It signs in with iCloud, which only knows your Apple Account, so a second account may not stick.";
const std::string kStoreBeta =
    "App Store apps usually work, but a few keep their login somewhere every copy shares.";

const PropertyDictionary kSandboxed{{"com.apple.security.app-sandbox", PropertyValue(true)}};
// The list is empty on purpose: the presence of the key is enough to make an app count as using
// iCloud.
const PropertyDictionary kCloud{
    {"com.apple.developer.icloud-container-identifiers", PropertyValue(PropertyArray{})}};

class AppInspectorTest : public test::IsolatedTest {
protected:
    fs::path apps() const { return m_env.root() / "Applications"; }
    fs::path write(const FixtureBundle& bundle) const { return bundle.write(apps()); }
    // The content is a placeholder. That the receipt file exists is enough for the inspector to
    // report an App Store app.
    void receipt(const fs::path& bundle) const
    {
        m_env.writeFile(fs::relative(bundle / "Contents/_MASReceipt/receipt", m_env.root()), "receipt");
    }
};

FixtureBundle electron(std::string name = "Slack")
{
    FixtureBundle b;
    b.bundleName = std::move(name);
    b.bundleID = "com.tinyspeck.slackmacgap";
    b.frameworks = {"Electron Framework.framework"};
    return b;
}

TEST_F(AppInspectorTest, EachEngineIsRecognisedFromTheFrameworks)
{
    // The Chromium mark is a renderer helper app, found either directly in Frameworks or below a
    // framework's numbered version folder.
    FixtureBundle chromium;
    chromium.bundleName = "Browser";
    chromium.frameworks = {"Browser Helper (Renderer).app"};
    FixtureBundle versioned;
    versioned.bundleName = "Versioned";
    // Other.framework is there to show that a framework without the helper does not end the
    // search.
    versioned.frameworks = {"Other.framework", "Chromium Framework.framework/Versions/120.0.1/Helpers/"
                                               "Chromium Helper (Renderer).app"};
    FixtureBundle onlyCurrent;
    onlyCurrent.bundleName = "OnlyCurrent";
    // Same helper, but reachable just through a folder named Current. That does not count, so the
    // app stays Native.
    onlyCurrent.frameworks = {
        "Chromium Framework.framework/Versions/Current/Helpers/Chromium Helper (Renderer).app"};
    FixtureBundle native;
    native.bundleName = "Native";
    // A helper app inside a versioned framework is not enough: Updater.app is no renderer helper.
    native.frameworks = {"Sparkle.framework/Versions/B/Helpers/Updater.app"};
    FixtureBundle bare;
    bare.bundleName = "Bare";

    const std::vector<std::pair<FixtureBundle, AppEngine>> cases = {
        {electron(), AppEngine::Electron}, {chromium, AppEngine::Chromium}, {versioned, AppEngine::Chromium},
        {onlyCurrent, AppEngine::Native},  {native, AppEngine::Native},     {bare, AppEngine::Native},
    };
    for (const auto& [fixture, engine] : cases) {
        // Each fixture has its own bundle name, so no write lands on the bundle of an earlier case
        // and inherits its frameworks.
        const auto info = AppInspector::inspect(write(fixture));
        EXPECT_EQ(info.engine, engine) << fixture.bundleName;
        EXPECT_EQ(info.support, SupportLevel::ready()) << fixture.bundleName;
    }
}

// Several fixtures match more than one reason for refusal. The expected text then shows which test
// comes first, so reordering the tests in the inspector breaks these cases.
TEST_F(AppInspectorTest, TheFirstMatchingSupportTestDecides)
{
    struct Case {
        std::string label;
        FixtureBundle fixture;
        // Runs after the bundle has been written, because it adds folders, links or pipes to it or
        // changes permissions.
        std::function<void(const fs::path&)> prepare;
        SupportLevel expected;
    };
    const auto with = [](std::string id, PropertyDictionary extra = {}) {
        FixtureBundle b;
        b.bundleID = std::move(id);
        b.extraKeys = std::move(extra);
        return b;
    };
    const auto none = [](const fs::path&) {};
    const auto mkdir = [](const char* name) {
        // Captures by value, since the returned function runs long after mkdir has returned.
        return [=](const fs::path& b) { fs::create_directories(b / name); };
    };
    const auto noExecutable = [] {
        FixtureBundle b;
        b.executable = "";
        return b;
    };
    const auto executableNamed = [](std::string name) {
        FixtureBundle b;
        // The fixture still writes a working program called sample. The extra key then makes the
        // Info.plist name something else, so a refusal comes from that name and not from a missing
        // program.
        b.executable = "sample";
        b.extraKeys = {{"CFBundleExecutable", PropertyValue(std::move(name))}};
        return b;
    };
    const PropertyDictionary iPhone{{"LSRequiresIPhoneOS", PropertyValue(true)}};

    // Matches several refusals at once: a Space's bundle ID, an iPad device family, no program
    // file and a WrappedBundle folder. The Space text must win.
    FixtureBundle spaceCopy =
        with("com.quillfen.Ombrivel.space.3f2504e0", {{"UIDeviceFamily", PropertyValue(2)}});
    spaceCopy.executable = "";
    // Apple's bundle ID outranks the Wrapper folder. LSRequiresIPhoneOS counts only when true,
    // while an empty UILaunchStoryboardName is enough for Catalyst. The folder and the pipe both
    // carry execute permission, so checking the mode bits alone would accept them; the program has
    // to be a regular file. A name with .. in it may not lead out of the MacOS folder, even to a
    // program that exists, but a link inside that folder to /bin/sh is followed and accepted.
    const std::vector<Case> cases = {
        {"space copy that is also damaged and an iPad app", spaceCopy, mkdir("WrappedBundle"),
         SupportLevel::unsupported("This is already a Space. Duplicate it from Ombrivel instead.")},
        {"Ombrivel", with("com.quillfen.Ombrivel"), none,
         SupportLevel::unsupported("That\u2019s Ombrivel itself.")},
        {"Apple", with("com.apple.Safari"), mkdir("Wrapper"), SupportLevel::unsupported(kApple)},
        {"wrapped", with("com.example.ios"), mkdir("WrappedBundle"), SupportLevel::unsupported(kWrapper)},
        {"wrapper", with("com.example.ios"), mkdir("Wrapper"), SupportLevel::unsupported(kWrapper)},
        {"iPhone key", with("com.example.ios", iPhone), none, SupportLevel::unsupported(kWrapper)},
        {"iPhone key off", with("com.example.ios", {{"LSRequiresIPhoneOS", PropertyValue(false)}}), none,
         SupportLevel::ready()},
        {"Catalyst", with("com.example.cat", {{"UILaunchStoryboardName", PropertyValue("")}}), none,
         SupportLevel::unsupported(kCatalyst)},
        {"no executable key", noExecutable(), none, SupportLevel::unsupported(kDamaged)},
        {"executable file missing", executableNamed("elsewhere"), none, SupportLevel::unsupported(kDamaged)},
        {"executable not executable", FixtureBundle{},
         [](const fs::path& b) { fs::permissions(b / "Contents/MacOS/sample", fs::perms(0644)); },
         SupportLevel::unsupported(kDamaged)},
        {"executable is a folder", executableNamed("Folder"), mkdir("Contents/MacOS/Folder"),
         SupportLevel::unsupported(kDamaged)},
        {"executable is a pipe", executableNamed("pipe"),
         [](const fs::path& b) { ::mkfifo((b / "Contents/MacOS/pipe").c_str(), 0755); },
         SupportLevel::unsupported(kDamaged)},
        {"executable name leaves the folder", executableNamed("../../../../../../bin/sh"), none,
         SupportLevel::unsupported(kDamaged)},
        {"executable name ..", executableNamed(".."), none, SupportLevel::unsupported(kDamaged)},
        {"executable name .", executableNamed("."), none, SupportLevel::unsupported(kDamaged)},
        {"executable links to the installed program", executableNamed("linked"),
         [](const fs::path& b) { fs::create_symlink("/bin/sh", b / "Contents/MacOS/linked"); },
         SupportLevel::ready()},
        {"plain", FixtureBundle{}, none, SupportLevel::ready()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        FixtureBundle fixture = cases[i].fixture;
        // A bundle name per case keeps the files one case prepares out of the next case's bundle.
        fixture.bundleName = "Case" + std::to_string(i);
        const fs::path bundle = write(fixture);
        cases[i].prepare(bundle);
        EXPECT_EQ(AppInspector::inspect(bundle).support, cases[i].expected) << cases[i].label;
    }
}

TEST_F(AppInspectorTest, BetaAppliesToNativeAppsFromTheStoreSandboxOrICloudOnly)
{
    // One fixture object is renamed and written three times. Each write leaves its own bundle on
    // disk, so later renames do not affect the earlier ones.
    FixtureBundle native;
    native.bundleName = "Notes";
    const fs::path cloudStore = write(native);
    // Has both the iCloud entitlement and a store receipt. The iCloud text is expected below, so
    // that test comes before the store test.
    test::signBundle(cloudStore, "sample", kCloud);
    receipt(cloudStore);

    native.bundleName = "Store";
    const fs::path store = write(native);
    receipt(store);

    native.bundleName = "Sandboxed";
    const fs::path sandboxed = write(native);
    test::signBundle(sandboxed, "sample", kSandboxed, true);

    // Sandboxed and from the store, which would make a native app beta. The Electron engine keeps
    // it ready.
    const fs::path electronStore = write(electron());
    test::signBundle(electronStore, "sample", kSandboxed);
    receipt(electronStore);

    const auto cloudInfo = AppInspector::inspect(cloudStore);
    EXPECT_EQ(cloudInfo.support, SupportLevel::beta(kCloudBeta));
    EXPECT_TRUE(cloudInfo.isAppStore);
    EXPECT_EQ(cloudInfo.limitations, std::vector<std::string>{"iCloud sync stays with the original app."});
    EXPECT_EQ(AppInspector::inspect(store).support, SupportLevel::beta(kStoreBeta));
    const auto sandboxedInfo = AppInspector::inspect(sandboxed);
    EXPECT_TRUE(sandboxedInfo.isSandboxed);
    EXPECT_FALSE(sandboxedInfo.isAppStore);
    EXPECT_EQ(sandboxedInfo.support, SupportLevel::beta(kStoreBeta));
    const auto electronInfo = AppInspector::inspect(electronStore);
    EXPECT_TRUE(electronInfo.isSandboxed && electronInfo.isAppStore);
    EXPECT_EQ(electronInfo.support, SupportLevel::ready());

    // The engine does not excuse damage: without its program file even an Electron app is
    // unsupported.
    FixtureBundle missing = electron("Broken");
    missing.executable = "";
    EXPECT_EQ(AppInspector::inspect(write(missing)).support, SupportLevel::unsupported(kDamaged));
}

TEST_F(AppInspectorTest, EntitlementsComeFromTheSignatureAndAreEmptyWithoutOne)
{
    FixtureBundle fixture;
    const fs::path bundle = write(fixture);
    // An unsigned program gives an empty dictionary, not an error, so callers need no separate
    // check for a signature.
    EXPECT_TRUE(AppInspector::entitlements(bundle).empty()) << "a script carries no signature";

    // Three entitlements that each cause a limitation, plus a sandbox flag holding the text
    // \"yes\" instead of a Boolean.
    const PropertyDictionary all{
        {"aps-environment", PropertyValue("production")},
        {"com.apple.developer.ubiquity-kvstore-identifier", PropertyValue("x")},
        {"com.apple.developer.associated-domains",
         PropertyValue(PropertyArray{PropertyValue("applinks:x.com")})},
        {"com.apple.security.app-sandbox", PropertyValue("yes")},
    };
    test::signBundle(bundle, "sample", all);
    // The dictionary comes back whole and with its value types intact. The flag is still the text
    // \"yes\" here and is judged later, in inspect.
    EXPECT_EQ(AppInspector::entitlements(bundle), all);
    const auto info = AppInspector::inspect(bundle);
    EXPECT_FALSE(info.isSandboxed) << "only a true flag counts";
    EXPECT_EQ(info.limitations,
              (std::vector<std::string>{
                  "Push notifications sent by the app\u2019s servers only reach the original.",
                  "iCloud sync stays with the original app.",
                  "Web links that open the app go to the original.",
              }));

    // A signature cut short: its blob runs past the end of the file.
    std::string program = test::signedProgram(all);
    // Dropping the last 40 bytes leaves the length stored in the signature larger than what
    // remains. The reader must check it against the file size before it reads.
    program.resize(program.size() - 40);
    m_env.writeFile(fs::relative(bundle / "Contents/MacOS/sample", m_env.root()), program);
    EXPECT_TRUE(AppInspector::entitlements(bundle).empty());
    // A broken signature costs the app its entitlements but does not stop the inspection.
    EXPECT_NO_THROW(AppInspector::inspect(bundle));
}

TEST_F(AppInspectorTest, WhatIsNotAnAppThrowsWithTheItemsName)
{
    FixtureBundle upper;
    upper.bundleName = "Foo";
    const fs::path good = write(upper);
    // A complete copy of a good bundle, so the upper-case extension is the one thing that can get
    // it refused.
    const fs::path shouting = apps() / "Foo.APP";
    fs::copy(good, shouting, fs::copy_options::recursive);

    // Writes a healthy bundle first and then replaces its Info.plist, so the property list is the
    // sole cause of the refusal.
    const auto damagedPlist = [&](const std::string& name, const std::string& bytes) {
        FixtureBundle b;
        b.bundleName = name;
        const fs::path bundle = write(b);
        m_env.writeFile(fs::relative(platform::infoPlistFile(bundle), m_env.root()), bytes);
        return bundle;
    };
    const std::string xml = platform::propertyListXml(PropertyValue(upper.infoDictionary()));
    FixtureBundle binary;
    binary.bundleName = "BinaryCut";
    binary.format = FixtureBundle::PlistFormat::Binary;
    const fs::path binaryCut = write(binary);
    const std::string binaryBytes = test::readFile(platform::infoPlistFile(binaryCut));
    // A binary property list keeps its trailer, which locates everything else, at the end. Half
    // the file therefore still has a valid header but cannot be decoded.
    m_env.writeFile(fs::relative(platform::infoPlistFile(binaryCut), m_env.root()),
                    binaryBytes.substr(0, binaryBytes.size() / 2));

    FixtureBundle noPlist;
    noPlist.bundleName = "NoPlist";
    const fs::path missingPlist = write(noPlist);
    fs::remove(platform::infoPlistFile(missingPlist));
    FixtureBundle plistFolder;
    plistFolder.bundleName = "PlistFolder";
    const fs::path folderPlist = write(plistFolder);
    fs::remove(platform::infoPlistFile(folderPlist));
    fs::create_directories(platform::infoPlistFile(folderPlist));
    FixtureBundle plistPipe;
    plistPipe.bundleName = "PlistPipe";
    const fs::path pipePlist = write(plistPipe);
    fs::remove(platform::infoPlistFile(pipePlist));
    // Opening a pipe for reading normally blocks until someone writes to it, so an inspector that
    // just opened the file would hang this test. The result is asserted because without the pipe
    // the case would merely repeat the missing Info.plist.
    ASSERT_EQ(::mkfifo(platform::infoPlistFile(pipePlist).c_str(), 0644), 0);
    const fs::path fileApp = m_env.writeFile("Applications/File.app", "just a file");
    const fs::path dangling = apps() / "Dangling.app";
    // The target does not exist. The error still has to name the link, Dangling.app, and not
    // Nowhere.app.
    fs::create_symlink(apps() / "Nowhere.app", dangling);

    // Covers three kinds of failure: the item itself (wrong extension, absent, a plain file, a
    // dead link), an Info.plist that is missing or no regular file, and one whose content is cut
    // short, empty or has an array at its root.
    const std::vector<fs::path> notApps = {
        shouting,
        m_env.writeFile("Foo.txt", "notes"),
        apps() / "Absent.app",
        damagedPlist("Truncated", xml.substr(0, xml.size() / 2)),
        damagedPlist("Array", "<plist version=\"1.0\"><array><string>x</string></array></plist>"),
        damagedPlist("Empty", ""),
        binaryCut,
        missingPlist,
        folderPlist,
        pipePlist,
        fileApp,
        dangling,
    };
    for (const auto& path : notApps) {
        // EXPECT_THROW would check the type alone. Catching by hand also allows checks of the
        // kind, the file name and the full message.
        try {
            AppInspector::inspect(path);
            ADD_FAILURE() << path << " was taken for an app";
        } catch (const AppInspector::InspectError& e) {
            EXPECT_EQ(e.kind(), AppInspector::InspectError::Kind::notAnApp);
            EXPECT_EQ(e.url().filename(), path.filename());
            EXPECT_EQ(
                std::string(e.what()),
                "\u201c" + path.filename().string() +
                    "\u201d isn\u2019t an app Ombrivel can copy. Pick an installed app in New Space, or drop "
                    "an app folder (.app) that holds its Info.plist.");
        }
    }
}

TEST_F(AppInspectorTest, AnInfoPlistThatCannotBeReadMakesNoApp)
{
    FixtureBundle locked;
    locked.bundleName = "Locked";
    const fs::path bundle = write(locked);
    // The reader below runs as another user, so the folders on the way to the bundle must be open
    // to it. Otherwise the test would fail for the wrong reason.
    test::openToOthers(m_env.root().string());
    // Leaves reading to the owner alone. Root ignores file permissions, which is why the check
    // below runs without privileges.
    fs::permissions(platform::infoPlistFile(bundle), fs::perms::owner_read);

    // The verdict comes back as a number: 0 for the expected error, 1 if the bundle was taken for
    // an app, 2 for a wrong message, 3 if the bundle was out of reach.
    const int result = test::runWithoutPrivileges([&] {
        if (!fs::exists(bundle / "Contents/MacOS/sample"))
            return 3; // the bundle itself must be within reach
        try {
            AppInspector::inspect(bundle);
            return 1;
        } catch (const AppInspector::InspectError& e) {
            return std::string(e.what()).starts_with(
                       "\u201cLocked.app\u201d isn\u2019t an app Ombrivel can copy.")
                       ? 0
                       : 2;
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(AppInspectorTest, IdentityNamesVersionsAndSchemes)
{
    FixtureBundle notes;
    notes.bundleName = "Notes";
    notes.displayName = "Scratchpad";
    notes.version = "2.1";
    notes.build = "210";
    // The web, mail and file schemes are dropped whatever their case. The rest keep their order,
    // spelling and duplicates, so seven entries become myapp, MyApp, myapp.
    notes.urlSchemes = {"HTTPS", "mailto", "myapp", "MyApp", "File", "myapp", "http"};
    notes.format = FixtureBundle::PlistFormat::Binary;
    const fs::path bundle = write(notes);
    const fs::path link = m_env.root() / "Link.app";
    fs::create_symlink(bundle, link);

    const auto info = AppInspector::inspect(link);
    // The link is resolved: the description carries the path of the real bundle, so both ways to
    // it give equal values and equal hashes.
    EXPECT_EQ(info.url, bundle);
    // The name is taken from the bundle's file name, not from the display name Scratchpad.
    EXPECT_EQ(info.name, "Notes");
    EXPECT_EQ(info.bundleID, "com.example.sample");
    EXPECT_EQ(info.executableName, "sample");
    EXPECT_EQ(info.version, "2.1");
    EXPECT_EQ(info.build, "210");
    EXPECT_EQ(info.displayVersion(), "2.1 (210)");
    EXPECT_EQ(info.urlSchemes, (std::vector<std::string>{"myapp", "MyApp", "myapp"}));
    EXPECT_EQ(info, AppInspector::inspect(bundle));
    EXPECT_EQ(std::hash<AppInfo>{}(info), std::hash<AppInfo>{}(AppInspector::inspect(bundle)));

    // No version keys, no name in the file name, URL types that are not a list of dictionaries.
    const fs::path unnamed = m_env.makeFolder("Hidden/.app/Contents/MacOS");
    // The folder is called just .app, which leaves no name once the extension is gone, so
    // CFBundleName has to step in.
    platform::PropertyListDocument plist;
    plist.setValue("CFBundleIdentifier", PropertyValue("com.example.unnamed"));
    plist.setValue("CFBundleName", PropertyValue("Fallback"));
    plist.setValue("CFBundleURLTypes", PropertyValue(PropertyArray{PropertyValue("not a dictionary")}));
    plist.save(platform::infoPlistFile(m_env.root() / "Hidden/.app"));
    const auto bare = AppInspector::inspect(m_env.root() / "Hidden/.app");
    EXPECT_EQ(bare.name, "Fallback");
    // An absent version is shown as an en dash, while an absent build stays empty.
    EXPECT_EQ(bare.version, "\u2013");
    EXPECT_EQ(bare.build, "");
    EXPECT_EQ(bare.displayVersion(), "\u2013");
    EXPECT_TRUE(bare.urlSchemes.empty());
    EXPECT_EQ(bare.support, SupportLevel::unsupported(kDamaged));
    // The stamp uses the raw values, so the absent version is empty here and not a dash. The two
    // zeros stand for the modification time and size of a program file that isn't there.
    EXPECT_EQ(bare.stamp, "||0|0");

    // A build equal to the version is not repeated in parentheses, and two empty values give an
    // empty text.
    AppInfo same;
    same.version = "2.1";
    same.build = "2.1";
    EXPECT_EQ(same.displayVersion(), "2.1");
    same.version = "";
    same.build = "";
    EXPECT_EQ(same.displayVersion(), "");
}

// The stamp has the form version|build|modification time|size. The test then takes away the
// program and the Info.plist in turn to see how each part falls back.
TEST_F(AppInspectorTest, TheStampFollowsVersionAndExecutable)
{
    FixtureBundle fixture;
    fixture.version = "3.0";
    fixture.build = "300";
    fixture.scriptBody = "exit 0\n";
    const fs::path bundle = write(fixture);
    const fs::path executable = bundle / "Contents/MacOS/sample";
    // The first entry is the access time, the second the modification time. With 999999999
    // nanoseconds, rounding would give 1700000124, so the expected 1700000123 shows that fractions
    // are cut off.
    const timespec times[2] = {{1700000000, 0}, {1700000123, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, executable.c_str(), times, 0), 0);
    const std::string expected = "3.0|300|1700000123|" + std::to_string(fs::file_size(executable));

    EXPECT_EQ(AppInspector::stamp(bundle), expected);
    EXPECT_EQ(AppInspector::inspect(bundle).stamp, expected);

    fs::remove(executable);
    // Without the program the version and build survive and both file values become zero.
    EXPECT_EQ(AppInspector::stamp(bundle), "3.0|300|0|0");
    fs::remove(platform::infoPlistFile(bundle));
    // Without an Info.plist there is nothing to compare, so the whole stamp becomes one fixed
    // word. One that can't be parsed gives the same word.
    EXPECT_EQ(AppInspector::stamp(bundle), "missing");
    m_env.writeFile(fs::relative(platform::infoPlistFile(bundle), m_env.root()), "<plist><dict>");
    EXPECT_EQ(AppInspector::stamp(bundle), "missing");
}

} // namespace
