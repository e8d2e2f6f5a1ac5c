/*
 * Tests the building of a Space's app copy from end to end, on real folders and with real
 * processes. The fixture writes a source app whose program is a probe; a test turns a Space into a
 * BuildPlan, runs SpaceBuilder::build on it, and checks the installed bundle, the build log and
 * the reported steps. Where it matters, the copy's launcher is then started and the probe's report
 * read back, which shows the arguments, environment and library the program really got. Failures
 * are provoked by fake system tools, spoiled sources, a child process without privileges or a tiny
 * file system, and the tests then check what became of the previous copy and the staged one.
 */
#include "BuilderTestSupport.h"
#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "builder/AppInspector.h"
#include "builder/DesktopApps.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/AppRegistration.h"
#include "platform/AtomicFile.h"
#include "platform/CodeSeal.h"
#include "platform/DesktopEntry.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"
#include "platform/ProgramFiles.h"
#include "platform/WorkFolder.h"

#include <QGuiApplication>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace ovl;
using ovl::test::readFile;
using ovl::test::sampleSpace;
using ovl::test::splitLines;
namespace fs = std::filesystem;

namespace {

// Creates the one QGuiApplication of the process on first use; later tests find it and reuse it.
// It is never deleted.
void ensureGuiApplication()
{
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they have to
    // be static rather than locals of this call.
    static int argc = 1;
    static char name[] = "test_space_build";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        // The platform plugin is chosen while the application object is constructed, so the
        // variable must be set before that. With "offscreen" no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// The log lines without their "[HH:MM:SS] " stamps, which every line must carry.
std::vector<std::string> unstamped(const std::vector<std::string>& lines)
{
    static const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\] )");
    std::vector<std::string> texts;
    for (const auto& line : lines) {
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // The stamp is 11 characters long: two brackets, eight for the time and a blank.
        // "[12:34:56] codesign: ok" becomes "codesign: ok". A line of 11 characters or fewer is
        // passed on whole.
        texts.push_back(line.size() > 11 ? line.substr(11) : line);
    }
    return texts;
}

// What the probe program saw when the launcher started it.
struct ProbeReport {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    // Stays false unless the report has a "mapped" line with the value 1, so an empty report
    // counts as not loaded.
    bool libraryMapped = false;
};

// Parses the probe's report, one "kind, tab, value" entry per line. Lines without a tab and lines
// of an unknown kind are skipped, and arguments keep their order.
ProbeReport readProbe(const fs::path& file)
{
    ProbeReport report;
    for (const auto& line : splitLines(readFile(file))) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        // Only the first tab separates, so a value may contain tabs itself. In the same way an
        // "env" value is split at its first '=': "A=b=c" gives the variable A the value "b=c".
        const std::string kind = line.substr(0, tab), value = line.substr(tab + 1);
        if (kind == "arg")
            report.arguments.push_back(value);
        else if (kind == "env")
            report.environment[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
        else if (kind == "mapped")
            report.libraryMapped = value == "1";
    }
    return report;
}

// Gives each test a fresh source app and the helpers to build, launch and inspect copies. m_env,
// from the base class, supplies the test's own root folder, its files and its environment
// variables.
class SpaceBuildTest : public ovl::test::IsolatedTest {
protected:
    void SetUp() override
    {
        ensureGuiApplication();
        ovl::test::FixtureBundle fixture;
        // The app's program is the probe, so starting a finished copy yields a report of what an
        // app would have seen.
        fixture.programFile = platform::programFolder() / "ovl_launch_probe";
        fixture.urlSchemes = {"sample"};
        m_sourceBundle = fixture.write(m_env.makeFolder("Applications"));
    }

    // Fills in by hand what inspecting the source app would tell, with the engine taken from the
    // Space. Tests change single fields of the result to provoke a case. The version "1.0" and
    // build "7" show up later as "1.0 (7)", and the stamp is expected back unchanged in the
    // BuildInfo.
    BuildPlan plan(const Space& space) const
    {
        BuildPlan result;
        result.space = space;
        result.source.url = m_sourceBundle;
        result.source.bundleID = "com.example.sample";
        result.source.name = "Sample";
        result.source.version = "1.0";
        result.source.build = "7";
        result.source.executableName = "sample";
        result.source.engine = space.engine;
        result.source.stamp = "1.0|7|1|1";
        // The real runtime library, so that launched copies can load it.
        result.shim = platform::runtimeLibraryFile();
        QImage icon(1024, 1024, QImage::Format_ARGB32_Premultiplied);
        icon.fill(QColor(0x20, 0x40, 0xC0));
        result.baseIcon = icon;
        return result;
    }

    BuildInfo build(const BuildPlan& buildPlan, const SystemTools& tools = SystemTools::standard())
    {
        // Cleared on each call, so m_steps describes the latest build only, also when that build
        // throws part way.
        m_steps.clear();
        return SpaceBuilder::build(
            buildPlan, [this](BuildStep step) { m_steps.push_back(step); }, tools);
    }

    // Reads the log of the Space's latest build and strips the time stamps, so that tests can
    // compare whole lines by index. The log must not end with a line break.
    std::vector<std::string> logTexts(const Space& space) const
    {
        const std::string text = readFile(SpaceBuilder::logFile(space.id));
        EXPECT_FALSE(text.ends_with("\n"));
        return unstamped(splitLines(text));
    }

    // Names only, and sorted, because directory iteration has no fixed order. A folder that
    // doesn't exist gives an empty list through the error code, so "empty" here also covers "never
    // created".
    std::vector<fs::path> entries(const fs::path& folder) const
    {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Runs the installed copy's launcher as the desktop would, with `arguments`.
    ProbeReport launch(const fs::path& copy, const std::vector<std::string>& arguments = {})
    {
        const fs::path output = m_env.root() / "probe.txt";
        // Without this a launch that never reaches the probe would be judged by the report of the
        // launch before it.
        fs::remove(output);
        // The probe learns from its environment where to write, so the variable has to be set
        // before the command starts and must pass through the launcher.
        m_env.setVariable("OVL_PROBE_OUTPUT", output.string());
        std::vector<std::string> command = {(copy / "Contents/MacOS/OVLLauncher").string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = ovl::test::runCommand(command);
        EXPECT_EQ(result.status, 0) << result.output;
        return readProbe(output);
    }

    // Runs the build as a user who owns every file of the test except `rootOwned`,
    // which that user may read but not change. True when it ended with a BuildError.
    // The copy gets no Dock icon here.
    bool buildFailsForAnUnprivilegedUser(BuildPlan buildPlan, const fs::path& rootOwned)
    {
        // Qt's painting threads do not survive into the forked child.
        buildPlan.baseIcon.reset();
        EXPECT_EQ(ovl::test::runCommand({"chown", "-R", "nobody", m_env.root().string()}).status, 0);
        // The order matters: the first chown hands over the whole test root, and this one takes
        // rootOwned, which lies within it, back again.
        EXPECT_EQ(ovl::test::runCommand({"chown", "-R", "root", rootOwned.string()}).status, 0);
        // Others may list and enter the folder, but only root, its owner, may add or remove
        // entries in it.
        fs::permissions(rootOwned, static_cast<fs::perms>(0755));
        // The build runs in a forked child, so only a status comes back: 1 when the build
        // succeeded, 0 for a BuildError. Steps or a BuildInfo would be lost with the child, which
        // is why callers go on to check the log and the files on disk.
        return ovl::test::runWithoutPrivileges([&] {
                   try {
                       SpaceBuilder::build(buildPlan, {});
                       return 1;
                   } catch (const BuildError&) {
                       return 0;
                   }
               }) == 0;
    }

    // The standard tools with a single one replaced by a function, so a test can make that tool
    // fail or record its arguments while the others work as usual.
    static SystemTools toolsWith(SystemTool tool, SystemTools::BuiltIn builtIn)
    {
        SystemTools tools = SystemTools::standard();
        tools.useBuiltIn(tool, std::move(builtIn));
        return tools;
    }

    // The app written by SetUp. Tests that need a damaged source spoil a copy of it, or a path of
    // their own.
    fs::path m_sourceBundle;
    // The steps reported by the latest build(), in the order they came.
    std::vector<BuildStep> m_steps;
};

// Follows one native build through to the running program: the bundle's files, the desktop entry,
// the log and finally the launch. The checks depend on one another only through the build at the
// top.
TEST_F(SpaceBuildTest, BuildsSignsInstallsAndRegistersACopyThatRunsAsTheSpace)
{
    const Space space = sampleSpace(AppEngine::Native);
    const BuildInfo info = build(plan(space));

    const fs::path copy = applicationsFolderURL() / "Sample \u00B7 Work.app";
    // Each step has to be reported once and in the declared order, as a missing, repeated or
    // swapped step makes the lists differ.
    EXPECT_EQ(m_steps, std::vector<BuildStep>(kAllBuildSteps.begin(), kAllBuildSteps.end()));
    EXPECT_EQ(info.bundlePath, copy.string());
    EXPECT_EQ(info.recipe, SpaceBuilder::kCurrentRecipe);
    EXPECT_EQ(info.sourceVersion, "1.0 (7)");
    EXPECT_EQ(info.sourceStamp, "1.0|7|1|1");

    // The copy.
    const auto plist = platform::readInfoPlist(copy);
    EXPECT_EQ(plist.stringValue("CFBundleIdentifier"), "com.quillfen.Ombrivel.space.3f2504e0");
    EXPECT_EQ(plist.stringValue("CFBundleExecutable"), "OVLLauncher");
    struct stat launcher {};
    ASSERT_EQ(::stat((copy / "Contents/MacOS/OVLLauncher").c_str(), &launcher), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray
    // special bit fails the check as well.
    EXPECT_EQ(launcher.st_mode & 07777, 0755u);
    EXPECT_EQ(readFile(copy / "Contents/MacOS/OVLLauncher"),
              SpaceBuilder::launcherScript(space, {.executableName = "sample", .appName = "Sample"}));
    // The copy holds a link to the shared library rather than a file of its own. Reading through
    // the link, as the next check does, must still give the library's bytes.
    EXPECT_EQ(fs::read_symlink(copy / "Contents/Frameworks/libOVLShim.so"),
              SpaceBuilder::runtimeFolder() / "libOVLShim.so");
    EXPECT_EQ(readFile(copy / "Contents/Frameworks/libOVLShim.so"), readFile(platform::runtimeLibraryFile()));
    EXPECT_TRUE(readFile(copy / "Contents/Resources/OmbrivelIcon.icns").starts_with("icns"));
    EXPECT_TRUE(platform::verifyBundleSeal(copy).valid());
    EXPECT_TRUE(entries(SpaceBuilder::buildingFolder()).empty());

    // Its desktop entry starts the launcher and names the copy.
    const auto entry = platform::DesktopEntry::load(platform::desktopEntryFileFor(space.copyBundleID()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Desktop Entry", "Name"), "Sample \u00B7 Work");
    EXPECT_EQ(entry->value("Desktop Entry", "X-Ombrivel-BundlePath"), copy.string());
    // The copy's path has blanks: the entry starts a launcher at a plain path that
    // hands over to the copy's own.
    const auto exec = platform::DesktopEntry::execArguments(*entry->value("Desktop Entry", "Exec"));
    // Exactly one argument: the entry names the launcher alone, and a blank in its path would have
    // to be quoted or would split it in two.
    ASSERT_EQ(exec.size(), 1u);
    EXPECT_EQ(exec.front().find(' '), std::string::npos) << exec.front();
    // The copy's path stands in single quotes because of its blanks, and "$@" hands the arguments
    // on one by one.
    EXPECT_NE(readFile(exec.front()).find("'" + (copy / "Contents/MacOS/OVLLauncher").string() + "' \"$@\""),
              std::string::npos)
        << readFile(exec.front());

    // The log, line for line.
    const auto texts = logTexts(space);
    // An ASSERT, since the checks below index up to texts[5].
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Building \u201CSample \u00B7 Work\u201D from " + m_sourceBundle.string() +
                            " (1.0 (7), native)");
    EXPECT_EQ(texts[1], "Data folder: " + spaceFolderURL(space).string());
    // Either wording is right: it depends on whether the file system under the test folder can
    // make reflinks.
    EXPECT_TRUE(texts[2].starts_with("Copied as a reflink in ") ||
                texts[2] == "No reflink on this file system (Operation not supported); copying instead")
        << texts[2];
    // The Storage page reads back from the log how the copy was made.
    EXPECT_EQ(SpaceBuilder::lastCopyMethod(space.id), texts[2].starts_with("Copied as a reflink")
                                                          ? SpaceBuilder::CopyMethod::reflink
                                                          : SpaceBuilder::CopyMethod::plainCopy);
    EXPECT_EQ(texts[3], "codesign: ok");
    EXPECT_EQ(texts[4], "Installed at " + copy.string());
    EXPECT_EQ(texts[5], "Registered with the desktop (status 0)");

    // Started for real: the program sees exactly the Space's environment and the
    // library is loaded into it.
    ProbeReport probe = launch(copy, {"--from-desktop", "two words"});
    // "two words" arrives as one argument, so no script on the way splits arguments at blanks.
    EXPECT_EQ(probe.arguments, (std::vector<std::string>{"--from-desktop", "two words"}));
    for (const auto& [variable, value] : SpaceBuilder::launcherEnvironment(space))
        EXPECT_EQ(probe.environment[variable], value) << variable;
    // The launcher names the program inside the copy, not the one in the source app.
    EXPECT_EQ(probe.environment["OVL_EXEC"], (copy / "Contents/MacOS/sample").string());
    EXPECT_EQ(probe.environment["OVL_APP_NAME"], "Sample") << "the app as its Info.plist names it";
    // Loaded into the program, and handed on to what it starts, where it only names
    // the Space and mutes with it.
    EXPECT_TRUE(probe.libraryMapped);
    EXPECT_NE(probe.environment["LD_PRELOAD"].find("libOVLShim"), std::string::npos);
}

// Bringing settings over is part of the build, and its log line sits between the data folder line
// and the copy line, so it is found at index 2. In a build without the request, that index holds
// the copy line.
TEST_F(SpaceBuildTest, SettingsComeOverOnRequestAndNeverFailTheBuild)
{
    Space space = sampleSpace(AppEngine::Native);
    space.options.separateCommandLineTools = true;
    m_env.writeFile("home/.claude/skills/review/SKILL.md", "# Review");
    // A login file beside the skill. It must stay behind even though its neighbour is copied.
    m_env.writeFile("home/.claude/.credentials.json", "{\"token\": \"secret\"}");
    BuildPlan withSettings = plan(space);
    withSettings.bringOverSettings = true;
    build(withSettings);

    const auto texts = logTexts(space);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_TRUE(texts[2].starts_with("Brought over ")) << texts[2];
    const fs::path tools = commandLineRootURL() / space.cliSlug / "claude";
    EXPECT_EQ(test::readFile(tools / "skills/review/SKILL.md"), "# Review");
    EXPECT_FALSE(fs::exists(tools / ".credentials.json")) << "logins never come over";

    // A second build finds nothing new to bring.
    build(withSettings);
    // The files brought over by the first build are already in the Space's folder, so the second
    // one counts nothing.
    EXPECT_EQ(logTexts(space)[2], "Settings: nothing to bring over");
}

// An installed Linux app: a desktop entry that starts a Chromium build laid out as
// Debian installs one. Its Space runs the real program with the Space's own data
// folder and the runtime library, through the copy's launcher.
TEST_F(SpaceBuildTest, ASpaceOfAnInstalledDesktopAppRunsTheRealProgramAsTheSpace)
{
    // Points at a folder that is never created, so the applications installed on the machine can't
    // turn up among the ones found.
    m_env.setVariable("XDG_DATA_DIRS", (m_env.root() / "no-system-entries").string());
    const fs::path program = m_env.makeFolder("usr/lib/chromium") / "chromium";
    // The probe takes the browser's place and name, so the launch can be observed while the layout
    // around it looks like an installed Chromium.
    fs::copy_file(platform::programFolder() / "ovl_launch_probe", program);
    m_env.writeFile("usr/lib/chromium/chrome_100_percent.pak", "pak");
    m_env.writeFile("home/.local/share/applications/chromium.desktop",
                    "[Desktop Entry]\nType=Application\nName=Chromium\nExec=" + program.string() +
                        " --enable-features=Example %U\nMimeType=x-scheme-handler/http;\n");

    // Turns the desktop entries found into source apps in the sources folder. The entry named
    // Chromium becomes Chromium.app, which is then inspected like any other app.
    DesktopApps::syncSourceBundles(DesktopApps::findInstalled(), DesktopApps::sourcesFolder());
    const AppInfo source = AppInspector::inspect(DesktopApps::sourcesFolder() / "Chromium.app");
    ASSERT_EQ(source.engine, AppEngine::Chromium);
    ASSERT_EQ(source.support.kind(), SupportLevel::Kind::ready) << source.support.reason();

    Space space = sampleSpace(AppEngine::Chromium);
    space.source = SourceApp{source.bundleID, source.name, source.url.string(), source.version};
    BuildPlan buildPlan = plan(space);
    // Replaces the made-up source of plan() by the inspected one, so the build works from what the
    // inspector really found.
    buildPlan.source = source;
    const BuildInfo info = build(buildPlan);

    ProbeReport probe = launch(info.bundlePath, {"https://example.com"});
    // The order is part of the check: first the entry's own arguments, then those that make it a
    // Space, and last what this launch was given. The field code %U from the entry's Exec line
    // must not reach the program.
    EXPECT_EQ(probe.arguments,
              (std::vector<std::string>{"--enable-features=Example",
                                        "--user-data-dir=" + (spaceFolderURL(space) / "Data").string(),
                                        "--use-mock-keychain", "--password-store=basic",
                                        "--ozone-platform=x11", "https://example.com"}));
    EXPECT_TRUE(probe.libraryMapped) << "the library is active in the real program, not only in a wrapper";
    // Both sides are resolved first, so a link on the way to the program makes no difference.
    // Unlike in a native copy, the program that runs is the installed one.
    EXPECT_EQ(fs::canonical(probe.environment["OVL_EXEC"]), fs::canonical(program));
}

TEST_F(SpaceBuildTest, ChromiumCopyGetsItsDataFolderArguments)
{
    Space space = sampleSpace(AppEngine::Chromium);
    // The blank second argument must vanish: the list expected below goes straight from
    // "--lang=de" to the address. Extra arguments come after the built-in ones and before those of
    // the launch.
    space.options.extraArguments = {"--lang=de", "  "};
    const BuildInfo info = build(plan(space));
    ProbeReport probe = launch(info.bundlePath, {"https://example.com"});
    EXPECT_EQ(probe.arguments,
              (std::vector<std::string>{"--user-data-dir=" + (spaceFolderURL(space) / "Data").string(),
                                        "--use-mock-keychain", "--password-store=basic",
                                        "--ozone-platform=x11", "--lang=de", "https://example.com"}));
    // A Chromium Space is kept apart by its data folder argument, so it gets neither the
    // OVL_GROUPS variable nor a home folder of its own.
    EXPECT_EQ(probe.environment.count("OVL_GROUPS"), 0u);
    EXPECT_NE(probe.environment["HOME"], (spaceFolderURL(space) / "Home").string());
}

// A library without its body beside it would stop the copy's app at its start: such a
// build leaves it out as well, and says why.
TEST_F(SpaceBuildTest, WithoutTheLibraryTheCopyRunsWithoutIt)
{
    const Space space = sampleSpace();
    // The library alone in a folder, without libOVLShimBody.so beside it. The file itself is
    // intact, so only the missing neighbour can be the reason to leave it out.
    const fs::path withoutBody =
        m_env.writeFile("alone/libOVLShim.so", readFile(platform::runtimeLibraryFile()));
    // No library named, one named that doesn't exist, and one without its body. The first two
    // share a message, while the third names the file that is missing.
    const struct {
        std::optional<fs::path> shim;
        const char* logged;
    } cases[] = {
        {std::nullopt, "Helper library missing; title bar labels and muting are off for this build"},
        {m_env.root() / "absent.so",
         "Helper library missing; title bar labels and muting are off for this build"},
        {withoutBody,
         "Helper library incomplete (libOVLShimBody.so missing); title bar labels and muting are off "
         "for this build"},
    };
    for (const auto& c : cases) {
        // Puts the library's path into failure messages, as the checks in the loop are the same
        // for the three cases.
        SCOPED_TRACE(c.shim ? c.shim->string() : "no library");
        BuildPlan buildPlan = plan(space);
        buildPlan.shim = c.shim;
        buildPlan.baseIcon.reset();
        const BuildInfo info = build(buildPlan);
        const auto texts = logTexts(space);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.logged), texts.end());
        EXPECT_FALSE(fs::exists(fs::path(info.bundlePath) / "Contents/Frameworks/libOVLShim.so"));
        // The plan has no icon here, so the copy has no icon file and the build still succeeds.
        // That differs from a plan with a null image, which fails at the icon step.
        EXPECT_FALSE(fs::exists(fs::path(info.bundlePath) / "Contents/Resources/OmbrivelIcon.icns"));
        ProbeReport probe = launch(info.bundlePath);
        // The launcher must not set LD_PRELOAD at all; a path to an absent library would not do.
        EXPECT_EQ(probe.environment.count("LD_PRELOAD"), 0u);
        EXPECT_FALSE(probe.libraryMapped);
    }
}

// The build result is stored back into the Space each time, as that recorded path tells the next
// build which copy it replaces.
TEST_F(SpaceBuildTest, RebuildsReplaceTheCopyAndARenameLeavesOnlyTheNewName)
{
    Space space = sampleSpace();
    space.build = build(plan(space));
    // Plants a file in the installed copy. It is gone after a rebuild only if the bundle is
    // replaced as a whole rather than written over. The path is made relative because writeFile
    // starts from the test's root.
    m_env.writeFile(fs::path(space.build->bundlePath).lexically_relative(m_env.root()) / "stale", "old");
    space.build = build(plan(space));
    EXPECT_FALSE(fs::exists(fs::path(space.build->bundlePath) / "stale"));

    space.name = "Play";
    const BuildInfo renamed = build(plan(space));
    // The list must hold the new name alone, so the rename has taken the old bundle away and left
    // nothing else behind.
    EXPECT_EQ(entries(applicationsFolderURL()), std::vector<fs::path>{"Sample \u00B7 Play.app"});
    // The replaced copies are removed after the build returns.
    EXPECT_TRUE(test::eventually([&] { return entries(SpaceBuilder::buildingFolder()).empty(); }));
    // The desktop entry goes by the copy's bundle ID, which a rename doesn't change, so the same
    // entry must now point at the new path.
    EXPECT_EQ(platform::registeredBundlePath(platform::desktopEntryFileFor(space.copyBundleID())),
              fs::path(renamed.bundlePath));
}

// Every copy loads the one kept library; a build after an update of Ombrivel puts the
// new library in its place for all of them, as a new file, so that copies running
// meanwhile keep the one they loaded.
TEST_F(SpaceBuildTest, CopiesShareOneKeptLibraryThatARebuildRenews)
{
    // Two Spaces of the same app. The second needs an ID, a name and a data folder of its own, or
    // the builds would meet in the same places.
    Space work = sampleSpace();
    Space play = sampleSpace();
    play.id = *Uuid::parse("11111111-2222-3333-4444-555555555555");
    play.name = "Play";
    play.folderName = "Sample-Play";
    work.build = build(plan(work));
    play.build = build(plan(play));

    // The library and its body under names of their build, and the link copies load.
    const fs::path kept = SpaceBuilder::runtimeFolder() / "libOVLShim.so";
    const std::string body = SpaceBuilder::keptRuntimeBody().filename().string();
    ASSERT_TRUE(body.starts_with("libOVLShimBody-")) << body;
    // Library and body share the ending that tells their build: "libOVLShimBody-1a.so" belongs to
    // "libOVLShim-1a.so".
    const std::string library = "libOVLShim" + body.substr(std::string_view("libOVLShimBody").size());
    // Sorted by character: '-' comes before '.', and both before 'B', so the named library is
    // first, the link second and the body last.
    EXPECT_EQ(entries(SpaceBuilder::runtimeFolder()),
              (std::vector<fs::path>{library, "libOVLShim.so", body}));
    // The link holds a bare file name, so it is resolved within the runtime folder.
    EXPECT_EQ(fs::read_symlink(kept), library);
    EXPECT_EQ(readFile(SpaceBuilder::runtimeFolder() / body),
              readFile(platform::runtimeLibraryFile().parent_path() / "libOVLShimBody.so"))
        << "the body beside the library it loads";
    for (const auto& space : {work, play})
        EXPECT_EQ(fs::read_symlink(fs::path(space.build->bundlePath) / "Contents/Frameworks/libOVLShim.so"),
                  kept);
    struct stat before {};
    // stat follows the link, so the inode noted here is that of the library file itself. The two
    // later calls compare against it to tell a kept file from a replaced one.
    ASSERT_EQ(::stat(kept.c_str(), &before), 0);
    EXPECT_EQ(readFile(kept), readFile(platform::runtimeLibraryFile()));

    // The same library again: the kept file stays as it is.
    work.build = build(plan(work));
    struct stat same {};
    ASSERT_EQ(::stat(kept.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino);

    // One byte more is enough to make it a different library. Its body is written beside it below,
    // or the build would leave the library out as incomplete.
    const fs::path updated =
        m_env.writeFile("update/libOVLShim.so", readFile(platform::runtimeLibraryFile()) + "1");
    m_env.writeFile("update/libOVLShimBody.so",
                    readFile(platform::runtimeLibraryFile().parent_path() / "libOVLShimBody.so"));
    BuildPlan updatedPlan = plan(work);
    updatedPlan.shim = updated;
    work.build = build(updatedPlan);
    struct stat after {};
    ASSERT_EQ(::stat(kept.c_str(), &after), 0);
    // A new inode means a new file. Processes that mapped the old one keep it until they end,
    // whereas writing into it would change the code under them.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written over";
    // The second copy was not rebuilt, yet it reads the new library through its link.
    EXPECT_EQ(readFile(fs::path(play.build->bundlePath) / "Contents/Frameworks/libOVLShim.so"),
              readFile(updated));
    // The seal still holds, because the bundle contains only the link and that has not changed.
    EXPECT_TRUE(platform::verifyBundleSeal(play.build->bundlePath).valid()) << "the other copy is unchanged";
}

// Two Spaces of one app may share a name; neither build may take the other's copy.
TEST_F(SpaceBuildTest, ASecondSpaceWithTheSameNameGetsACopyOfItsOwn)
{
    // Same app and same name, but different IDs. The ID must decide whose copy a bundle is, since
    // the name can't.
    const Space first = sampleSpace();
    Space second = sampleSpace();
    second.id = *Uuid::parse("11111111-2222-3333-4444-555555555555");
    second.folderName = "Sample-Work-2";

    const BuildInfo firstInfo = build(plan(first));
    BuildInfo secondInfo = build(plan(second));
    // The wanted name is taken by the first Space's copy, so " 2" is added before the extension.
    EXPECT_EQ(secondInfo.bundlePath, (applicationsFolderURL() / "Sample \u00B7 Work 2.app").string());
    // With its own location recorded, the Space is rebuilt in place. It neither moves on to a
    // third name nor falls back to the first one.
    second.build = secondInfo;
    secondInfo = build(plan(second)); // a rebuild keeps its own place
    EXPECT_EQ(secondInfo.bundlePath, (applicationsFolderURL() / "Sample \u00B7 Work 2.app").string());
    EXPECT_TRUE(SpaceBuilder::isCopyOfSpace(firstInfo.bundlePath, first.id));
    EXPECT_TRUE(SpaceBuilder::isCopyOfSpace(secondInfo.bundlePath, second.id));
}

// The registry's old path is outside input: only this Space's copy in the
// applications folder is ever moved away.
TEST_F(SpaceBuildTest, AnOldLocationThatIsNotThisSpacesCopyIsLeftAlone)
{
    Space other = sampleSpace();
    other.id = *Uuid::parse("11111111-2222-3333-4444-555555555555");
    other.name = "Other";
    const BuildInfo otherInfo = build(plan(other));
    // A user's folder that merely looks like an app and lies outside the applications folder.
    const fs::path userFolder = m_env.makeFolder("home/Documents/Precious.app");
    m_env.writeFile("home/Documents/Precious.app/file", "keep");

    Space space = sampleSpace();
    // Two ways to be wrong: a real copy in the right folder that belongs to another Space, and a
    // path outside that folder. Both are given as this Space's previous location.
    for (const std::string& old : {otherInfo.bundlePath, userFolder.string()}) {
        space.build = BuildInfo{old, "", "", {}, 6};
        build(plan(space));
    }
    EXPECT_TRUE(SpaceBuilder::isCopyOfSpace(otherInfo.bundlePath, other.id));
    EXPECT_EQ(readFile(userFolder / "file"), "keep");
}

// Runs a table of failing builds against one installed copy. After each the message, the log, the
// last step, the Building folder and the installed copy are checked, so a case also shows that the
// ones before it did no damage.
TEST_F(SpaceBuildTest, FailuresEndWithTheirMessageAndLeaveThePreviousCopyWorking)
{
    // A codesign that only returns the given status and error text. The text goes into the message
    // when there is one, and otherwise the exit code does.
    auto codesignFailing = [](std::string error, int status) {
        return toolsWith(SystemTool::codesign, [error, status](const std::vector<std::string>&) {
            Shell::Result result;
            result.status = status;
            result.error = error;
            return result;
        });
    };
    // An empty spoil leaves the source as it is, for cases where the tool is what fails. An empty
    // message is not compared either, as for the vanished source.
    struct Case {
        const char* name;
        std::function<void(BuildPlan&)> spoil;
        SystemTools tools;
        std::string message;
        BuildStep lastStep;
        std::string lineBeforeFailure; // empty: not checked
    };
    const Case cases[] = {
        {"codesign",
         {},
         codesignFailing("bad signature", 1),
         "codesign failed: bad signature",
         BuildStep::sign,
         "codesign: bad signature"},
        {"codesign silent",
         {},
         codesignFailing("", 3),
         "codesign failed: exit code 3",
         BuildStep::sign,
         "codesign: ok"},
        {"plist",
         [](BuildPlan& p) {
             // A well-formed property list, but with an array at its root where an Info.plist has
             // a dictionary.
             platform::writeFileAtomically(platform::infoPlistFile(p.source.url),
                                           platform::propertyListXml(platform::PropertyArray{"x"}));
         },
         SystemTools::standard(), "The app\u2019s Info.plist couldn\u2019t be read.", BuildStep::identity,
         ""},
        {"program outside the app",
         [](BuildPlan& p) { p.source.executableName = "../../../elsewhere/program"; },
         SystemTools::standard(), AppInspector::kDamagedReason, BuildStep::identity, ""},
        {"unreadable icon", [](BuildPlan& p) { p.baseIcon = QImage(); }, SystemTools::standard(),
         "Couldn\u2019t draw the taskbar icon.", BuildStep::icon, ""},
        {"source gone", [](BuildPlan& p) { fs::remove_all(p.source.url); }, SystemTools::standard(), "",
         BuildStep::copy, ""},
    };

    // The previous copy that must survive the cases below. Its location is recorded in the Space
    // and so is part of each plan.
    Space space = sampleSpace();
    space.build = build(plan(space));
    const fs::path copy = space.build->bundlePath;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildPlan buildPlan = plan(space);
        if (c.spoil) {
            // Spoil a copy of the source, so each case starts from a good app.
            const fs::path spoiled = m_env.root() / (std::string("spoiled-") + c.name) / "Sample.app";
            fs::create_directories(spoiled.parent_path());
            fs::copy(m_sourceBundle, spoiled, fs::copy_options::recursive);
            buildPlan.source.url = spoiled;
            c.spoil(buildPlan);
        }
        try {
            build(buildPlan, c.tools);
            // A build that succeeds is noted as a failure, and the loop goes on to the next case,
            // as the checks below make sense only after an error.
            ADD_FAILURE() << "the build succeeded";
            continue;
        } catch (const BuildError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.message(), c.message);
            }
            const auto logLines = splitLines(e.log());
            // The error carries the full log, the same text as the file, including the closing
            // "Failed:" line.
            EXPECT_EQ(e.log(), readFile(SpaceBuilder::logFile(space.id)));
            const auto texts = unstamped(logLines);
            EXPECT_EQ(texts.back(), "Failed: " + e.message());
            if (!c.lineBeforeFailure.empty()) {
                EXPECT_EQ(texts[texts.size() - 2], c.lineBeforeFailure);
            }
        }
        EXPECT_EQ(m_steps.back(), c.lastStep);
        // Step values count from 0, so a build that ends in step 3 must have reported four steps,
        // with none skipped or repeated.
        EXPECT_EQ(m_steps.size(), static_cast<std::size_t>(c.lastStep) + 1);
        EXPECT_TRUE(entries(SpaceBuilder::buildingFolder()).empty());
        EXPECT_TRUE(platform::verifyBundleSeal(copy).valid());
        // Launching goes further than the seal: the old copy must still start and load the shared
        // library.
        EXPECT_TRUE(launch(copy).libraryMapped);
    }
}

// Unlike a failing codesign, a failing xattr doesn't end the build.
TEST_F(SpaceBuildTest, AFailingXattrIsLoggedAndTheBuildGoesOn)
{
    const auto tools = toolsWith(SystemTool::xattr, [](const std::vector<std::string>&) {
        Shell::Result result;
        result.status = 1;
        result.error = "xattr: cannot clear";
        return result;
    });
    const Space space = sampleSpace();
    build(plan(space), tools);
    const auto texts = logTexts(space);
    // The log puts the tool's name before the error text. The fake's text begins with "xattr:"
    // already, so the name appears twice. The line sits right after the copy line, where a normal
    // run has "codesign: ok".
    EXPECT_EQ(texts[3], "xattr: xattr: cannot clear");
}

TEST_F(SpaceBuildTest, AStagedCopyOfABuildKilledPartWayStaysOnlyUntilNobodyBuilds)
{
    const Space space = sampleSpace();
    const fs::path building = SpaceBuilder::buildingFolder();
    // Staged copies are named after the Space's short ID, not its display name, so the path is
    // known before the build starts.
    const fs::path staged = building / (space.shortID() + ".app");
    // A build in another process, cut off once its copy is staged.
    test::ForkedProcess killed([&] {
        SpaceBuilder::build(plan(space), [](BuildStep step) {
            // Holds the child in the identity step for good. The loop is needed because pause()
            // returns once a signal has been handled.
            while (step == BuildStep::identity)
                ::pause();
        });
    });
    // Waits for a file inside the copy, as the folder alone could exist before its content. An
    // ASSERT, because the rest means nothing without a staged copy.
    ASSERT_TRUE(test::eventually([&] { return fs::exists(staged / "Contents/Info.plist"); },
                                 std::chrono::seconds(30)));
    EXPECT_FALSE(platform::clearUnclaimedWorkFolder(building)) << "a build under way keeps its copy";
    EXPECT_TRUE(fs::exists(staged));

    killed.kill();
    // With the building process gone nothing claims the folder any more, so the same call that was
    // refused above now empties it.
    EXPECT_TRUE(platform::clearUnclaimedWorkFolder(building));
    EXPECT_TRUE(entries(building).empty());
}

TEST_F(SpaceBuildTest, AStagedCopyThatCannotBeRemovedFailsBeforeCloning)
{
    const Space space = sampleSpace();
    const fs::path leftover = SpaceBuilder::buildingFolder() / (space.shortID() + ".app");
    // Stands for what an earlier build left behind. The Building folder is handed to root below,
    // so the unprivileged build can't remove it.
    fs::create_directories(leftover / "Contents");

    ASSERT_TRUE(buildFailsForAnUnprivilegedUser(plan(space), SpaceBuilder::buildingFolder()));
    const auto texts = logTexts(space);
    // Three lines only: the opening, the data folder and the failure. There is no copy line, so
    // the build stopped before cloning.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[1].starts_with("Data folder: "));
    EXPECT_TRUE(texts[2].starts_with("Failed: ") && texts[2].find(leftover.string()) != std::string::npos)
        << texts[2];
    // The leftover is still there, so the failure did come from being unable to remove it.
    EXPECT_TRUE(fs::exists(leftover));
}

TEST_F(SpaceBuildTest, AnUnwritableApplicationsFolderFailsTheBuildAndKeepsTheCopy)
{
    Space space = sampleSpace();
    space.build = build(plan(space));

    // Only the applications folder is closed. The build can stage and sign, and first fails when
    // it moves the copy in, which is why "codesign: ok" is the line before the failure.
    ASSERT_TRUE(buildFailsForAnUnprivilegedUser(plan(space), applicationsFolderURL()));
    const auto texts = logTexts(space);
    EXPECT_EQ(texts[texts.size() - 2], "codesign: ok");
    EXPECT_TRUE(texts.back().starts_with("Failed: ")) << texts.back();
    // The staged copy was complete by then, and a failed installation must still clear it away.
    EXPECT_TRUE(entries(SpaceBuilder::buildingFolder()).empty());
    EXPECT_TRUE(platform::verifyBundleSeal(space.build->bundlePath).valid());
    EXPECT_TRUE(launch(space.build->bundlePath).libraryMapped);
}

// A small file system of its own as the Building folder: the clone runs out of space.
TEST_F(SpaceBuildTest, AFullDiskFailsTheCopyAndLeavesNothingHalfMade)
{
    Space space = sampleSpace();
    // The first build runs before the mount, so it has the normal disk to itself and the Building
    // folder exists as a mount point.
    space.build = build(plan(space));
    const fs::path building = SpaceBuilder::buildingFolder();
    if (ovl::test::runCommand({"mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", building.string()})
            .status != 0)
        GTEST_SKIP() << "this machine does not let tests mount a file system";
    // Unmounts at the end of the scope, also when a check throws, so the folder is free again
    // before the test's files are removed. The cleanup checks below still look into the small file
    // system.
    struct Unmount {
        fs::path folder;
        ~Unmount() { ovl::test::runCommand({"umount", folder.string()}); }
    } unmount{building};

    EXPECT_THROW(build(plan(space)), BuildError);
    const auto texts = logTexts(space);
    // The log must give the system's own text for a full disk, so the reader learns the cause and
    // not just that copying failed.
    EXPECT_NE(texts.back().find(platform::errorText(ENOSPC)), std::string::npos) << texts.back();
    EXPECT_TRUE(entries(building).empty());
    EXPECT_TRUE(platform::verifyBundleSeal(space.build->bundlePath).valid());
    EXPECT_TRUE(launch(space.build->bundlePath).libraryMapped);
}

// A copy is replaced only once the new one is in place; a failed move puts the
// previous copy back.
TEST_F(SpaceBuildTest, AFailedInstallationPutsThePreviousCopyBack)
{
    // Calls install() directly with a staged folder made by hand, so that only the move can fail
    // and the outcome for the old copy can be seen.
    Space space = sampleSpace();
    const BuildInfo old = build(plan(space));
    space.name = "Renamed";
    const fs::path staged = SpaceBuilder::buildingFolder() / "staged.app";
    fs::create_directories(staged / "Contents");
    // Moving a folder to another parent needs write access to the folder itself.
    fs::permissions(staged, static_cast<fs::perms>(0555));
    ovl::test::openToOthers(m_env.root().string());
    // The old copy and both parent folders are writable for the child, so it could move the old
    // copy away. Only the staged folder, with mode 0555, refuses to change its parent.
    for (const fs::path& folder :
         {applicationsFolderURL(), SpaceBuilder::buildingFolder(), fs::path(old.bundlePath)})
        fs::permissions(folder, static_cast<fs::perms>(0777));

    // Again just a status: 0 for the expected FileError, 1 if the installation went through.
    const int status = ovl::test::runWithoutPrivileges([&] {
        BuildLog buildLog;
        try {
            SpaceBuilder::install(staged, SpaceBuilder::destinationFor(space), fs::path(old.bundlePath),
                                  space.id, buildLog);
            return 1;
        } catch (const platform::FileError&) {
            return 0;
        }
    });
    EXPECT_EQ(status, 0);
    // The old copy is back at its old path, and nothing stands at the new name.
    EXPECT_TRUE(SpaceBuilder::isCopyOfSpace(old.bundlePath, space.id));
    EXPECT_FALSE(fs::exists(applicationsFolderURL() / "Sample \u00B7 Renamed.app"));
    // install() leaves the staged copy where it is when it fails.
    EXPECT_TRUE(fs::exists(staged));
}

TEST_F(SpaceBuildTest, UnregisterForgetsNestedAppsFirstAndRemoveAppOfNothingRunsNoTool)
{
    // Records the arguments of each run in order. The fake holds a reference to this list, so it
    // must outlive the tools.
    std::vector<std::vector<std::string>> runs;
    const auto tools = toolsWith(SystemTool::lsregister, [&runs](const std::vector<std::string>& arguments) {
        runs.push_back(arguments);
        Shell::Result result;
        result.status = 0;
        return result;
    });
    const fs::path app = m_env.makeFolder("Copy.app");
    // Helper.app lies directly in the copy's Frameworks, Inner.app inside Helper.app, and
    // Hidden.app in a folder whose name starts with a dot. Only the first is expected to be
    // unregistered on its own.
    m_env.makeFolder("Copy.app/Contents/Frameworks/Helper.app/Contents/Frameworks/Inner.app");
    m_env.makeFolder("Copy.app/Contents/.hidden/Hidden.app");

    SpaceBuilder::unregister(app, tools);
    // The nested app comes before the one that contains it. Neither Inner.app nor Hidden.app gets
    // a run.
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{
                        {"-u", (app / "Contents/Frameworks/Helper.app").string()}, {"-u", app.string()}}));

    // Emptied so that the counts below belong to removeApp alone.
    runs.clear();
    SpaceBuilder::removeApp(m_env.root() / "Nothing.app", tools);
    EXPECT_TRUE(runs.empty());
    SpaceBuilder::removeApp(app, tools);
    // Helper.app and the app itself, as in the direct call above. Nested apps can only be found
    // while the bundle is still on disk, so unregistering has to come before the removal.
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_FALSE(fs::exists(app));
}

} // namespace
