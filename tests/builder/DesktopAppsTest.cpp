/*
 * Sets up a fake Linux desktop of programs and desktop entries and checks how installed apps are
 * found, turned into source bundles, inspected, catalogued and started as copies. The usual path
 * is findInstalled, which reads the entries, then syncSourceBundles, which writes a bundle for
 * each app it is given, then AppInspector or AppCatalog, which read those bundles from disk; a
 * test that inspects has to get its bundles made first. The environment variables and files set up
 * before each fixture test are the shared state, and tests change them freely because the next one
 * starts from a new setup. Expected values are mostly paths under the test's root, so nothing
 * installed on the machine should affect them.
 */
#include "BuilderTestSupport.h"
#include "ChildProcess.h"
#include "GTestSupport.h"

#include "builder/AppCatalog.h"
#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "builder/SpaceBuilder.h"
#include "platform/InfoPlist.h"

#include <array>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// A small Linux system under the test's root: programs laid out like an Electron
// app, a Chromium build behind a wrapper script and a plain native program, with
// desktop entries for them and for the cases that must not be listed.
class DesktopAppsTest : public test::IsolatedTest {
protected:
    // Every program and entry here is counted on by some test: eleven entry files are written and
    // six ids are expected back, so adding a visible entry changes the expected set and the
    // catalogue's size.
    void SetUp() override
    {
        const fs::path root = m_env.root();
        // With this as the system's data folder, the machine's own entries in /usr/share are not
        // searched. The test's bin comes first in PATH, so a bare name such as gedit finds the
        // test's program even where the machine has one; the real folders stay behind it for sh,
        // env and the like.
        m_env.setVariable("XDG_DATA_DIRS", (root / "system-share").string());
        m_env.setVariable("PATH", (root / "bin").string() + ":/usr/bin:/bin");

        // A shell script stands in for the binary. The engine is recognised by what lies beside
        // it, here resources/app.asar, and not by the program's own content.
        program("opt/Electronic/electronic", "#!/bin/sh\necho electronic\n");
        m_env.writeFile("opt/Electronic/resources/app.asar", "asar");
        m_env.writeFile("opt/Electronic/chrome-sandbox", "");
        program("opt/chromium/chromium", "#!/bin/sh\necho real chromium\n");
        m_env.writeFile("opt/chromium/chrome_100_percent.pak", "pak");
        // The exec line names its target through two variables, so following it means substituting
        // both: $LIBDIR/$APPNAME becomes opt/chromium/chromium under the root. The flags variable
        // adds --x before the caller's arguments, which later shows whether a start went through
        // this wrapper.
        program("bin/chromium", "#!/bin/sh\n# wrapper\nLIBDIR=" + (root / "opt/chromium").string() +
                                    "\nAPPNAME=chromium\nexport CHROMIUM_FLAGS=\"--x\"\n"
                                    "exec $LIBDIR/$APPNAME $CHROMIUM_FLAGS \"$@\"\n");
        // A real binary and not a script, so that it counts as a native program with nothing to
        // follow. copy_file creates no folders, so this has to come after the wrapper was written
        // to bin.
        fs::copy_file("/bin/true", root / "bin/gedit");
        program("bin/flatpak", "#!/bin/sh\n");
        // The interpreter stands behind env and an option: python3 has to be found past "-S" for
        // the app to be recognised as an interpreter's script.
        program("bin/notes", "#!/usr/bin/env -S python3 -u\nprint('notes')\n");
        m_env.writeFile("home/.local/share/icons/hicolor/256x256/apps/electronic.png", "\x89PNG icon");

        // Two things are filtered from this entry: the %U field code, which leaves --no-sandbox as
        // the one argument, and the text/plain type, which leaves electronic as the one URL
        // scheme.
        entry("electronic.desktop", "Electronic",
              "Exec=" + (root / "opt/Electronic/electronic").string() +
                  " --no-sandbox %U\nMimeType=text/plain;x-scheme-handler/"
                  "electronic;\nIcon=electronic\n");
        entry("chromium.desktop", "Chromium", "Exec=chromium %U\n");
        entry("org.gnome.gedit.desktop", "Text Editor", "Exec=env GTK_THEME=dark gedit %F\n");
        // An entry in a subfolder gets the folder as a prefix of its id, joined by a dash:
        // vendor/tool.desktop is vendor-tool.
        entry("vendor/tool.desktop", "Tool", "Exec=gedit\nVersion=1.5\nX-AppImage-Version=3.4.1\n");
        entry("org.example.Sealed.desktop", "Sealed",
              "Exec=flatpak run org.example.Sealed\nX-Flatpak=org.example.Sealed\n");
        entry("org.example.Notes.desktop", "Notes", "Exec=notes %F\n");
        // This entry and the next three must stay unlisted, each for its own reason: it asks not
        // to be displayed, its program is not found, its TryExec is not found although its Exec
        // is, or it belongs to a copy this program registered itself.
        entry("hidden.desktop", "Hidden", "Exec=gedit\nNoDisplay=true\n");
        entry("missing.desktop", "Missing", "Exec=no-such-program\n");
        entry("try.desktop", "Try", "Exec=gedit\nTryExec=no-such-program\n");
        entry("com.quillfen.Ombrivel.space.ab12cd34.desktop", "Slack \u00b7 Work",
              "Exec=gedit\nX-Ombrivel-BundlePath=/x/Slack \u00b7 Work.app\n");
        // The user's entry of an id hides the system's.
        entry("chromium.desktop", "System Chromium", "Exec=gedit\n", "system-share/applications/");
    }

    // Takes a path relative to the test's root. The execute bits matter: a file without them is
    // not a program that can be found on PATH or started.
    void program(const std::string& relative, const std::string& text)
    {
        ::chmod(m_env.writeFile(relative, text).c_str(), 0755);
    }

    // Writes the header and the name, then appends rest unchanged, so rest must hold complete
    // lines that end in a newline. The default folder is the user's; the last argument places an
    // entry in the system's folder instead.
    void entry(const std::string& file, const std::string& name, const std::string& rest,
               const std::string& folder = "home/.local/share/applications/")
    {
        m_env.writeFile(folder + file, "[Desktop Entry]\nType=Application\nName=" + name + "\n" + rest);
    }

    // Returns a reference into the given vector, so the vector has to outlive the result and must
    // not be a temporary. An unknown id throws, which fails the test with the id in the message.
    const DesktopApps::DesktopApp& app(const std::vector<DesktopApps::DesktopApp>& apps,
                                       const std::string& id)
    {
        for (const auto& a : apps)
            if (a.id == id)
                return a;
        throw std::runtime_error("no app " + id);
    }
};

TEST_F(DesktopAppsTest, FindsVisibleEntriesWithTheProgramsTheyRun)
{
    const auto apps = DesktopApps::findInstalled();
    std::set<std::string> ids;
    for (const auto& a : apps)
        ids.insert(a.id);
    // A set ignores order and would hide an id listed twice. Which of the two chromium.desktop
    // files was used is told by the name check below: "Chromium" is the user's, "System Chromium"
    // the system's.
    EXPECT_EQ(ids, (std::set<std::string>{"electronic", "chromium", "org.gnome.gedit", "vendor-tool",
                                          "org.example.Sealed", "org.example.Notes"}));

    const auto& electronic = app(apps, "electronic");
    EXPECT_EQ(electronic.arguments, std::vector<std::string>{"--no-sandbox"});
    EXPECT_EQ(electronic.urlSchemes, std::vector<std::string>{"electronic"});
    ASSERT_TRUE(electronic.iconFile.has_value());
    EXPECT_EQ(electronic.iconFile->filename(), "electronic.png");

    const auto& chromium = app(apps, "chromium");
    EXPECT_EQ(chromium.name, "Chromium");
    // program is what the entry starts and realProgram is where the wrapper chain ends. Both are
    // kept, since a copy is started through the first while the engine is judged by the second.
    EXPECT_EQ(chromium.program, m_env.root() / "bin/chromium");
    EXPECT_EQ(chromium.realProgram, m_env.root() / "opt/chromium/chromium") << "the wrapper is followed";
    EXPECT_EQ(app(apps, "org.gnome.gedit").program, m_env.root() / "bin/gedit")
        << "env and its settings skipped";
    EXPECT_TRUE(app(apps, "org.example.Sealed").unsupportedReason.has_value());
}

TEST_F(DesktopAppsTest, BundlesAreInspectedLikeAnyAppWithTheirEngines)
{
    // Inspection reads bundles from disk, so the sync has to run first. Bundle names come from the
    // entry's Name and not its id: org.gnome.gedit becomes Text Editor.app.
    const fs::path folder = DesktopApps::sourcesFolder();
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), folder);

    struct Expectation {
        const char* bundle;
        const char* id;
        AppEngine engine;
        SupportLevel::Kind support;
    };
    for (const auto& e : std::vector<Expectation>{
             {"Electronic.app", "electronic", AppEngine::Electron, SupportLevel::Kind::ready},
             {"Chromium.app", "chromium", AppEngine::Chromium, SupportLevel::Kind::ready},
             {"Text Editor.app", "org.gnome.gedit", AppEngine::Native, SupportLevel::Kind::ready},
             {"Sealed.app", "org.example.Sealed", AppEngine::Native, SupportLevel::Kind::unsupported},
             // A script of a language interpreter keeps to one window out of reach.
             {"Notes.app", "org.example.Notes", AppEngine::Native, SupportLevel::Kind::beta},
         }) {
        const AppInfo info = AppInspector::inspect(folder / e.bundle);
        EXPECT_EQ(info.bundleID, e.id) << e.bundle;
        EXPECT_EQ(info.engine, e.engine) << e.bundle;
        EXPECT_EQ(info.support.kind(), e.support) << e.bundle << ": " << info.support.reason();
    }
    // The kind alone would not show why an app is limited, so the reason is searched for the word
    // that identifies the cause.
    EXPECT_NE(AppInspector::inspect(folder / "Sealed.app").support.reason().find("Flatpak"),
              std::string::npos);
    EXPECT_NE(AppInspector::inspect(folder / "Notes.app").support.reason().find("interpreter"),
              std::string::npos);
    const AppInfo electronic = AppInspector::inspect(folder / "Electronic.app");
    EXPECT_EQ(electronic.urlSchemes, std::vector<std::string>{"electronic"});
    // The link inside the bundle goes past the wrapper to the real program. read_symlink returns
    // the stored target without resolving it further, so a link to the wrapper would fail here.
    EXPECT_EQ(fs::read_symlink(folder / "Chromium.app/Contents/MacOS/chromium"),
              m_env.root() / "opt/chromium/chromium");

    // The catalogue lists them beside real bundles.
    AppCatalog::Locations locations{{m_env.root() / "Applications"},
                                    m_env.ovlRoot() / "Applications",
                                    m_env.root() / "Applications",
                                    folder};
    const auto listed = AppCatalog::scan(locations);
    EXPECT_EQ(listed.size(), 6u);
    // By name, Sealed would stand before Text Editor and Tool, so its last place comes from its
    // support level.
    EXPECT_EQ(listed.back().bundleID, "org.example.Sealed") << "unsupported apps come last";
}

TEST_F(DesktopAppsTest, TheAppLineNamesTheEntryAndTheVersionItStates)
{
    const fs::path folder = DesktopApps::sourcesFolder();
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), folder);

    // The entry's own version key, not "Version" (the entry format's); none for the
    // programs no package of this machine owns.
    const AppInfo tool = AppInspector::inspect(folder / "Tool.app");
    // The entry holds both Version=1.5 and X-AppImage-Version=3.4.1; taking the first would show
    // the version of the file format as the app's.
    EXPECT_EQ(tool.version, "3.4.1");
    EXPECT_EQ(tool.location, m_env.home() / ".local/share/applications/vendor/tool.desktop");
    const AppInfo chromium = AppInspector::inspect(folder / "Chromium.app");
    EXPECT_FALSE(chromium.hasVersion()) << chromium.version;

    // With its entry gone, the app is where its program is.
    fs::remove(m_env.home() / ".local/share/applications/chromium.desktop");
    // No sync runs after the removal, so inspection itself has to notice that the entry file is
    // gone and fall back to the program's path.
    EXPECT_EQ(AppInspector::inspect(folder / "Chromium.app").location,
              m_env.root() / "opt/chromium/chromium");
}

TEST_F(DesktopAppsTest, PackageVersionsComeFromDpkgsFiles)
{
    // dpkg's files for four packages: a merged /bin path, a package of several
    // architectures, one removed with its settings kept, and one that owns nothing
    // asked for.
    m_env.writeFile("dpkg/info/gedit.list", "/.\n/bin\n/bin/gedit\n/usr/share/gedit\n");
    // The architecture is part of this file's name but not of the Package line in the status file,
    // so "chromium:amd64" has to be matched to "chromium" there.
    m_env.writeFile("dpkg/info/chromium:amd64.list", "/usr/lib/chromium/chromium\n");
    m_env.writeFile("dpkg/info/old-tool.list", "/usr/bin/old-tool\n");
    m_env.writeFile("dpkg/info/other.list", "/usr/bin/other\n");
    // Names the electronic program in a file that is not a .list, so it must not count as
    // ownership.
    m_env.writeFile("dpkg/info/gedit.md5sums", "0123 /usr/bin/electronic\n");
    m_env.writeFile("dpkg/status",
                    "Package: chromium\nStatus: install ok installed\nArchitecture: amd64\n"
                    "Version: 120.0.6099.224-1~deb12u1\nDescription: a browser\n a long line\n\n"
                    "Package: gedit\nStatus: install ok installed\nVersion: 43.2-2\n\n"
                    "Package: old-tool\nStatus: deinstall ok config-files\nVersion: 1.0\n\n"
                    "Package: other\nStatus: install ok installed\nVersion: 9\n");

    // Of the five paths, two get a version. The others are left out of the map, not given an empty
    // string: old-tool is deinstalled, electronic appears just in the md5sums file, and /opt/x/x
    // has no owner.
    const auto versions =
        DesktopApps::packageVersions({"/usr/bin/gedit", "/usr/lib/chromium/chromium", "/usr/bin/old-tool",
                                      "/usr/bin/electronic", "/opt/x/x"},
                                     m_env.root() / "dpkg");
    EXPECT_EQ(versions,
              (std::map<fs::path, std::string>{{"/usr/bin/gedit", "43.2-2"},
                                               {"/usr/lib/chromium/chromium", "120.0.6099.224-1~deb12u1"}}));
    // A machine without dpkg is an ordinary case: a missing folder gives an empty result and no
    // exception.
    EXPECT_TRUE(DesktopApps::packageVersions({"/usr/bin/gedit"}, m_env.root() / "no-dpkg").empty());
}

TEST_F(DesktopAppsTest, SyncKeepsStampsAndRemovesOnlyItsOwnStaleBundles)
{
    const fs::path folder = DesktopApps::sourcesFolder();
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), folder);
    const fs::path chromium = folder / "Chromium.app";
    const std::string stamp = AppInspector::stamp(chromium);
    const auto infoTime = fs::last_write_time(chromium / "Contents/Info.plist");

    // The pause separates the two syncs in time, so that a rewritten Info.plist would get a later
    // write time than the one recorded above.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), folder);
    EXPECT_EQ(fs::last_write_time(chromium / "Contents/Info.plist"), infoTime)
        << "unchanged files are not rewritten";
    EXPECT_EQ(AppInspector::stamp(chromium), stamp);

    // A package update changes the real program, and with it the stamp.
    const std::array<timespec, 2> later{timespec{2'000'000'000, 0}, timespec{2'000'000'000, 0}};
    ::utimensat(AT_FDCWD, (m_env.root() / "opt/chromium/chromium").c_str(), later.data(), 0);
    // Nothing was synced since the program's time changed, so the stamp must take in the program
    // behind the bundle's link and not just the bundle's own files.
    EXPECT_NE(AppInspector::stamp(chromium), stamp);

    // An uninstalled app's bundle goes; a bundle this layer did not make stays.
    fs::remove(m_env.dataHome() / "applications/electronic.desktop");
    m_env.writeFile(fs::relative(folder / "Mine.app/Contents/Info.plist", m_env.root()), "<plist/>");
    // Staleness is judged against the list passed in: Electronic is missing from the new scan, so
    // its bundle goes. Mine.app is missing from it too, yet has to survive because it was not made
    // by a sync.
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), folder);
    EXPECT_FALSE(fs::exists(folder / "Electronic.app"));
    EXPECT_TRUE(fs::exists(folder / "Mine.app"));
    EXPECT_TRUE(fs::exists(chromium));
}

// A desktop entry chosen in a file manager: the installed app it belongs to, by the
// file or by its desktop id, else none.
TEST_F(DesktopAppsTest, AChosenEntryLeadsToItsAppsBundle)
{
    // No sync runs first in this test, yet the bundles are inspected below, so the lookup itself
    // has to see to it that the bundle exists.
    const fs::path folder = DesktopApps::sourcesFolder();
    const fs::path users = m_env.dataHome() / "applications";
    // Holds no name and no Exec, so nothing but its file name, read as the id chromium, can lead
    // to the app. The stray file has a name but an id that no installed app has.
    const fs::path copyOnDesktop = m_env.writeFile("home/Desktop/chromium.desktop", "[Desktop Entry]\n");
    const fs::path stray = m_env.writeFile("home/Desktop/stray.desktop", "[Desktop Entry]\nName=Stray\n");
    struct Case {
        fs::path entry;
        std::optional<std::string> bundle;
    };
    for (const Case& c : std::vector<Case>{
             {users / "chromium.desktop", "Chromium.app"},
             {users / "vendor/tool.desktop", "Tool.app"},
             {copyOnDesktop, "Chromium.app"},
             {m_env.root() / "system-share/applications/chromium.desktop",
              "Chromium.app"}, // hidden by the user's
             {users / "hidden.desktop", std::nullopt},
             {users / "missing.desktop", std::nullopt},
             {stray, std::nullopt},
         }) {
        const auto bundle = DesktopApps::sourceBundleForEntry(c.entry, folder);
        // Both sides are optionals, so a bundle where none is expected fails as clearly as a wrong
        // name. Comparing file names keeps the table free of the sources folder's path.
        EXPECT_EQ(bundle ? std::optional(bundle->filename().string()) : std::nullopt, c.bundle) << c.entry;
        if (bundle) {
            EXPECT_EQ(AppInspector::inspect(*bundle).name, fs::path(*c.bundle).stem().string()) << c.entry;
        }
    }
}

TEST_F(DesktopAppsTest, RealProgramResolution)
{
    const fs::path root = m_env.root();
    // Two steps in one resolution: the symbolic link leads to the wrapper, and the wrapper's exec
    // line leads on to the real program.
    fs::create_symlink(root / "bin/chromium", root / "bin/chromium-link");
    EXPECT_EQ(DesktopApps::resolveRealProgram(root / "bin/chromium-link"), root / "opt/chromium/chromium");
    EXPECT_EQ(DesktopApps::resolveRealProgram(root / "bin/gedit"), root / "bin/gedit");
    // A script that runs itself: following it must end, and gives back the script's own path.
    program("bin/loop", "#!/bin/sh\nexec " + (root / "bin/loop").string() + " \"$@\"\n");
    EXPECT_EQ(DesktopApps::resolveRealProgram(root / "bin/loop"), root / "bin/loop");
    program("bin/plain-script", "#!/bin/sh\necho hi\n");
    // Without an exec line there is nothing to follow, so the script counts as the real program.
    // The missing path below is likewise returned as given and does not throw.
    EXPECT_EQ(DesktopApps::resolveRealProgram(root / "bin/plain-script"), root / "bin/plain-script");
    EXPECT_EQ(DesktopApps::resolveRealProgram(root / "bin/absent"), root / "bin/absent");
}

// A Space of an app behind a wrapper starts as the desktop entry starts it, through
// the wrapper and its flags, while the library is told to act in the real program.
TEST_F(DesktopAppsTest, ACopyStartsThroughTheWrapperAndTheLibraryActsInTheRealProgram)
{
    // The replaced program reports how it was started: OVL_EXEC first, then its arguments, each
    // followed by a bar. Arguments --x and --y give "<OVL_EXEC>|--x|--y|", so searching for
    // "|--x|" matches a whole argument and not part of a longer one.
    program("opt/chromium/chromium", "#!/bin/sh\nprintf '%s|' \"$OVL_EXEC\" \"$@\"\n");
    const fs::path folder = DesktopApps::sourcesFolder();
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), folder);
    const fs::path source = folder / "Chromium.app";
    // The wrapper's path is kept in the bundle's property list, because the link in the bundle
    // names the real program and would lose it.
    EXPECT_EQ(platform::readInfoPlist(source).stringValue(DesktopApps::kStartProgramKey),
              (m_env.root() / "bin/chromium").string());

    // The words the copy's program was started with, after the library's program.
    auto started = [&] {
        // Inspects and builds anew on each call, so a change made to the source bundle between two
        // calls reaches the copy.
        BuildPlan plan;
        plan.space = test::sampleSpace(AppEngine::Chromium);
        plan.source = AppInspector::inspect(source);
        const BuildInfo built = SpaceBuilder::build(plan, {});
        const auto run =
            test::runCommand({(fs::path(built.bundlePath) / "Contents/MacOS/OVLLauncher").string()});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // lambda that returns the output.
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    };
    const std::string throughWrapper = started();
    const fs::path realProgram = m_env.root() / "opt/chromium/chromium";
    // The text before the first bar is OVL_EXEC. canonical resolves links, so the path may lead
    // through the copy's own folder as long as it ends at the real program; it throws if the path
    // does not exist.
    EXPECT_EQ(fs::canonical(throughWrapper.substr(0, throughWrapper.find('|'))), realProgram)
        << "OVL_EXEC names the program the wrapper ends in: " << throughWrapper;
    EXPECT_TRUE(throughWrapper.find("|--x|") != std::string::npos)
        << "the wrapper's flags: " << throughWrapper;
    // Neither the wrapper nor the entry contains this flag, so it comes from the copy's own start
    // and must pass through the wrapper's "$@".
    EXPECT_TRUE(throughWrapper.find("|--password-store=basic|") != std::string::npos) << throughWrapper;

    // A start program that no longer ends in the copy's program is not started.
    platform::PropertyListDocument info = platform::readInfoPlist(source);
    // /bin/echo exists and would run, so what rules it out is that it does not lead to the real
    // program. No sync follows the edit, so the next build reads this value.
    info.setValue(DesktopApps::kStartProgramKey, std::string("/bin/echo"));
    info.save(platform::infoPlistFile(source));
    const std::string direct = started();
    EXPECT_EQ(fs::canonical(direct.substr(0, direct.find('|'))), realProgram) << direct;
    // The missing --x shows that the wrapper was bypassed, while the copy's own flag below shows
    // that the direct start still gets its arguments.
    EXPECT_TRUE(direct.find("|--x|") == std::string::npos) << direct;
    EXPECT_TRUE(direct.find("|--password-store=basic|") != std::string::npos) << direct;
}

// The catalogue scans installed apps at every start: it must look at no more than
// the start of each program, however large (a browser's binary is hundreds of MB).
TEST_F(DesktopAppsTest, TheScanReadsOnlyTheStartOfPrograms)
{
    const fs::path root = m_env.root();
    // The literal is split because a hex escape takes in every hex digit after it: "\x7fELF" would
    // read the E as part of the number.
    const fs::path huge = m_env.writeFile("opt/huge/huge", "\x7f"
                                                           "ELF");
    ASSERT_EQ(::truncate(huge.c_str(), 200'000'000), 0); // sparse: no disk taken
    ::chmod(huge.c_str(), 0755);
    // The file is reached in two ways, as the target of a wrapper and straight from an entry,
    // since each could read it on its own.
    program("bin/huge", "#!/bin/sh\nexec " + huge.string() + " \"$@\"\n");
    entry("huge.desktop", "Huge", "Exec=huge\n");
    entry("huge-direct.desktop", "Huge Direct", "Exec=" + huge.string() + "\n");

    auto peakResidentKilobytes = [] {
        // On Linux ru_maxrss is in kilobytes and is the highest value so far; it does not fall
        // when memory is freed, so a buffer released before the scan returns can still show.
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakResidentKilobytes();
    const auto apps = DesktopApps::findInstalled();
    const long grown = peakResidentKilobytes() - before;

    EXPECT_EQ(app(apps, "huge").realProgram, huge) << "the wrapper is still followed";
    EXPECT_EQ(app(apps, "huge-direct").realProgram, huge);
    // The file's 200,000,000 bytes are about 195,000 kB, so holding it whole would go far past
    // this limit, while the scan's ordinary allocations have ample room.
    EXPECT_LT(grown, 20'000) << "peak resident memory grew by " << grown << " kB";
}

// Every test's world: the machine's own desktop apps and default-app lists are out of
// sight, whatever is installed here, while the rest of the system's data stays.
TEST(TestWorldTest, ATestFindsTheAppsItInstalledAndNoneOfTheMachines)
{
    // Uses the plain environment without the fixture above, so no programs or entries are present
    // until this test adds one.
    test::TestEnvironment env;
    EXPECT_TRUE(DesktopApps::findInstalled().empty());
    EXPECT_TRUE(AppCatalog::scan(AppCatalog::Locations::standard()).empty());

    // Placed in the environment's system folder and not in the user's home, which shows that this
    // folder is searched and that the empty result above was not due to a search that finds
    // nothing.
    env.writeFile(env.systemDataFolder() / "applications/org.example.Mine.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mine\nExec=/bin/true\n");
    const auto apps = DesktopApps::findInstalled();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps.front().id, "org.example.Mine");

    const std::string dataFolders = std::getenv("XDG_DATA_DIRS");
    const std::string configFolders = std::getenv("XDG_CONFIG_DIRS");
    const std::string system = env.systemDataFolder().parent_path().parent_path().string();
    // rfind with position 0 matches just at the start, so a result of 0 means the list begins with
    // the test's folder and its files take precedence over those of later folders.
    EXPECT_EQ(dataFolders.rfind(env.systemDataFolder().string(), 0), 0u) << dataFolders;
    EXPECT_EQ(configFolders.rfind(system, 0), 0u) << configFolders;
    bool fileTypes = false;
    std::istringstream folders(dataFolders);
    for (std::string folder; std::getline(folders, folder, ':');)
        fileTypes = fileTypes || fs::exists(fs::path(folder) / "mime/mime.cache");
    // Compared with what the machine has and not with true, so the test also holds where no
    // mime.cache is installed.
    EXPECT_EQ(fileTypes, fs::exists("/usr/share/mime/mime.cache")) << "the system's file types stay in reach";
}

} // namespace
