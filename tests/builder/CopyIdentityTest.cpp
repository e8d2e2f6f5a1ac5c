/*
 * Checks what turns a copied app into a Space: the edited Info.plist, the environment and
 * arguments for its engine and options, and the shell launcher that applies them. The first tests
 * compare generated values and script lines. Later ones run the launcher with sh inside a
 * temporary tree and watch what it starts, which files it leaves and what it refuses to create. A
 * thread through the launcher tests is the ticket, a file the launcher creates in the Space's
 * folder; whoever removes it, launcher or Ombrivel, owns the start, so the copy runs once.
 */
#include "BuilderTestSupport.h"
#include "ChildProcess.h"
#include "GTestSupport.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/InfoPlist.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace ovl;
using namespace ovl::platform;
using ovl::test::readFile;
using ovl::test::sampleSpace;
using ovl::test::splitLines;
namespace fs = std::filesystem;

namespace {

class CopyIdentityTest : public ovl::test::IsolatedTest {};

// Keeps the order of the pairs, so the comparisons below check the order of the variables as well
// as their names.
std::vector<std::string> variables(const EnvironmentPairs& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

TEST_F(CopyIdentityTest, InfoPlistGetsTheSpaceIdentityAndLosesSystemWideServices)
{
    PropertyListDocument info;
    info.setValue("CFBundleName", "Sample");
    info.setValue("CFBundleIdentifier", "com.example.sample");
    info.setValue("CFBundleIconName", "AppIcon");
    // One type claims ownership and the other has no rank. Both must end up as Alternate, so the
    // rank is overwritten where present and added where absent.
    info.setValue("CFBundleDocumentTypes",
                  PropertyArray{PropertyDictionary{{"CFBundleTypeName", "Doc"}, {"LSHandlerRank", "Owner"}},
                                PropertyDictionary{{"CFBundleTypeName", "Other"}}});
    info.setValue("UTImportedTypeDeclarations",
                  PropertyArray{PropertyDictionary{{"UTTypeIdentifier", "in"}}});
    // Two exported types and one imported type: the copy may not declare the exported ones as its
    // own, so they move behind the imported one, giving in, out1, out2.
    info.setValue("UTExportedTypeDeclarations",
                  PropertyArray{PropertyDictionary{{"UTTypeIdentifier", "out1"}},
                                PropertyDictionary{{"UTTypeIdentifier", "out2"}}});
    // The service lists are empty, yet the keys must go: removal depends on the key and not on its
    // content.
    info.setValue("NSServices", PropertyArray{});
    info.setValue("SMAuthorizedClients", PropertyArray{});
    info.setValue("SUEnableAutomaticChecks", true);

    const Space space = sampleSpace();
    const PropertyListDocument edited = SpaceBuilder::editInfoPlist(info, space);

    // The suffix is the first eight hex digits of the Space's ID in lower case: 3F2504E0 becomes
    // 3f2504e0.
    EXPECT_EQ(edited.stringValue("CFBundleIdentifier"), "com.quillfen.Ombrivel.space.3f2504e0");
    EXPECT_EQ(edited.stringValue("CFBundleExecutable"), "OVLLauncher");
    EXPECT_EQ(edited.stringValue("CFBundleDisplayName"), "Sample \u00B7 Work");
    EXPECT_EQ(edited.stringValue("CFBundleIconFile"), "OmbrivelIcon");
    // The Space's name goes into the display name alone. CFBundleName keeps the original value.
    EXPECT_EQ(edited.stringValue("CFBundleName"), "Sample");
    for (const char* gone :
         {"CFBundleIconName", "UTExportedTypeDeclarations", "NSServices", "SMAuthorizedClients"})
        EXPECT_FALSE(edited.contains(gone)) << gone;
    const auto types = *edited.value("CFBundleDocumentTypes")->as<PropertyArray>();
    for (const auto& type : types)
        EXPECT_EQ(type.as<PropertyDictionary>()->at("LSHandlerRank"), PropertyValue("Alternate"));
    const auto imported = *edited.value("UTImportedTypeDeclarations")->as<PropertyArray>();
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(imported[0].as<PropertyDictionary>()->at("UTTypeIdentifier"), PropertyValue("in"));
    EXPECT_EQ(imported[2].as<PropertyDictionary>()->at("UTTypeIdentifier"), PropertyValue("out2"));
    // One of these was true and the other two were absent. All three must be present and false
    // afterwards, since a missing key would leave the choice to the updater's default.
    for (const char* key : {"SUEnableAutomaticChecks", "SUAutomaticallyUpdate", "SUAllowsAutomaticUpdates"})
        EXPECT_EQ(edited.value(key), PropertyValue(false)) << key;
    EXPECT_EQ(edited.stringValue("OVLSpaceID"), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(edited.stringValue("OVLSpaceName"), "Work");
    EXPECT_EQ(edited.stringValue("OVLSourceBundleID"), "com.example.sample");
    EXPECT_EQ(edited.stringValue("OVLSourcePath"), "/Applications/Sample.app");
    // Compared with the constant, so raising the recipe number needs no change here.
    EXPECT_EQ(edited.value("OVLRecipe"), PropertyValue(std::int64_t{SpaceBuilder::kCurrentRecipe}));
    // Existing keys keep their places.
    EXPECT_EQ(edited.keys().front(), "CFBundleName");
}

TEST_F(CopyIdentityTest, TypeListsOfUnexpectedShapeAreLeftAlone)
{
    // Property lists come from other people's apps and may hold anything. Values of the wrong
    // shape pass through unchanged instead of causing an error.
    PropertyListDocument info;
    info.setValue("CFBundleDocumentTypes", "not a list");
    info.setValue("UTExportedTypeDeclarations", PropertyArray{"text"});
    const auto edited = SpaceBuilder::editInfoPlist(info, sampleSpace());
    EXPECT_EQ(edited.value("CFBundleDocumentTypes"), PropertyValue("not a list"));
    EXPECT_EQ(edited.value("UTExportedTypeDeclarations"), PropertyValue(PropertyArray{"text"}));
    // The exported list could not be merged, so no imported list may appear either.
    EXPECT_FALSE(edited.contains("UTImportedTypeDeclarations"));
}

TEST_F(CopyIdentityTest, RewriteKeepsTheFormatExceptOpenStep)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view expectedStart;
    };
    // XML and binary files are written back in their own format. OpenStep text is the exception
    // and comes back as XML.
    const Case cases[] = {
        {"Xml", propertyListXml(PropertyDictionary{{"CFBundleName", "X"}}), "<?xml"},
        {"Binary", propertyListBinary(PropertyDictionary{{"CFBundleName", "X"}}), "bplist00"},
        {"OpenStep", "{ CFBundleName = X; }", "<?xml"},
    };
    const Space space = sampleSpace();
    for (const auto& c : cases) {
        // Each case gets its own parent folder. makeFolder creates the Contents folder, and its
        // parent is the bundle path the builder expects.
        const fs::path bundle = m_env.makeFolder(fs::path(c.name) / "X.app/Contents").parent_path();
        m_env.writeFile(bundle.lexically_relative(m_env.root()) / "Contents/Info.plist", c.bytes);
        SpaceBuilder::rewriteInfoPlist(bundle, space);
        const std::string written = readFile(infoPlistFile(bundle));
        EXPECT_TRUE(written.starts_with(c.expectedStart)) << c.name;
        // The first bytes show the format alone. Reading the file back proves that the edited
        // content is complete and can be parsed.
        EXPECT_EQ(readInfoPlist(bundle).stringValue("OVLSpaceName"), "Work") << c.name;
    }
}

TEST_F(CopyIdentityTest, InfoPlistThatIsNotADictionaryFailsWithTheAppText)
{
    const fs::path bundle = m_env.makeFolder("A.app/Contents").parent_path();
    // Well-formed, but with an array at the root. Parsing succeeds, so the builder itself has to
    // notice and report it in its own words.
    m_env.writeFile("A.app/Contents/Info.plist", propertyListXml(PropertyArray{"x"}));
    try {
        SpaceBuilder::rewriteInfoPlist(bundle, sampleSpace());
        FAIL() << "no error";
    } catch (const BuildError& e) {
        EXPECT_EQ(e.message(), "The app\u2019s Info.plist couldn\u2019t be read.");
    }
    // Malformed XML fails earlier, in the parser, and its error type reaches the caller unchanged.
    m_env.writeFile("A.app/Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>");
    EXPECT_THROW(SpaceBuilder::rewriteInfoPlist(bundle, sampleSpace()), PropertyListError);
}

TEST_F(CopyIdentityTest, EnvironmentFollowsEngineAndOptions)
{
    // The lists are the blocks the environment is made of. The expectations below join them in
    // order, so a new variable has to be added to its block at the right place.
    const std::vector<std::string> table = {"OVL_SPACE_ID",      "OVL_SPACE_NAME", "OVL_SPACE_COLOR",
                                            "OVL_SPACE_ROOT",    "OVL_MUTE_FILE",  "OVL_TITLEBAR",
                                            "CFFIXED_USER_HOME", "OVL_SPACE_HOME"};
    const std::vector<std::string> privateHome = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                  "XDG_CACHE_HOME", "XDG_STATE_HOME",  "GSETTINGS_BACKEND"};
    const std::vector<std::string> commandLine = {
        "OMBRIX", "OMBRIX_SLUG", "OMBRIX_COLOR", "CLAUDE_CONFIG_DIR", "CODEX_HOME", "GH_CONFIG_DIR"};
    const std::vector<std::string> x11 = {"GDK_BACKEND", "QT_QPA_PLATFORM"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };

    Space native = sampleSpace(AppEngine::Native);
    // Switching this off does not drop the variable: OVL_KEYCHAIN is still exported, with the
    // value 0.
    native.options.separateKeychain = false;
    const auto nativePairs = SpaceBuilder::launcherEnvironment(native);
    EXPECT_EQ(variables(nativePairs),
              join({table, privateHome, {"OVL_GROUPS", "OVL_KEYCHAIN"}, commandLine, x11}));
    // A map makes the values easy to look up but sorts the names, which is why the order was
    // checked on the list before.
    const std::map<std::string, std::string> values(nativePairs.begin(), nativePairs.end());
    EXPECT_EQ(values.at("OVL_SPACE_ID"), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    EXPECT_EQ(values.at("OVL_GROUPS"), "1");
    EXPECT_EQ(values.at("OVL_KEYCHAIN"), "0");
    EXPECT_EQ(values.at("OVL_SPACE_ROOT"), spaceFolderURL(native).string());
    EXPECT_EQ(values.at("HOME"), (spaceFolderURL(native) / "Home").string());
    EXPECT_EQ(values.at("XDG_CONFIG_HOME"), (spaceFolderURL(native) / "Home/.config").string());
    EXPECT_EQ(values.at("OMBRIX_COLOR"), "#3B8FD9");
    // The command line folders use the Space's slug, \"work\", and not its name \"Work\".
    EXPECT_EQ(values.at("GH_CONFIG_DIR"), (commandLineRootURL() / "work/gh").string());

    Space electron = sampleSpace(AppEngine::Electron);
    // Electron gets neither a private home nor the groups and keychain variables here. With the
    // command line tools switched off as well, just the common table and the X11 pair remain.
    electron.options.separateCommandLineTools = false;
    EXPECT_EQ(variables(SpaceBuilder::launcherEnvironment(electron)), join({table, x11}));
    // The option adds the home block between the table and the X11 pair, but OVL_GROUPS and
    // OVL_KEYCHAIN do not come with it.
    electron.options.privateHomeFolder = true;
    EXPECT_EQ(variables(SpaceBuilder::launcherEnvironment(electron)), join({table, privateHome, x11}));
}

TEST_F(CopyIdentityTest, ArgumentsForChromiumEnginesAndExtraArguments)
{
    Space chromium = sampleSpace(AppEngine::Chromium);
    // Arguments that are empty or consist of blanks and tabs are dropped, so one of these four
    // survives. Passed on, they would reach the app as empty arguments.
    chromium.options.extraArguments = {"--lang=de", "  ", "", "\t"};
    EXPECT_EQ(SpaceBuilder::launcherArguments(chromium),
              (std::vector<std::string>{"--user-data-dir=" + (spaceFolderURL(chromium) / "Data").string(),
                                        "--use-mock-keychain", "--password-store=basic",
                                        "--ozone-platform=x11", "--lang=de"}));
    // Two of the five arguments disappear with this option, which leaves three.
    chromium.options.skipKeychainPrompts = false;
    EXPECT_EQ(SpaceBuilder::launcherArguments(chromium).size(), 3u);
    EXPECT_TRUE(SpaceBuilder::launcherArguments(sampleSpace(AppEngine::Native)).empty());
}

TEST_F(CopyIdentityTest, LauncherScriptLines)
{
    // The apostrophe tests the quoting: in a single-quoted shell text it has to be closed, escaped
    // and reopened, as in 'Bob'\\''s'.
    Space space = sampleSpace(AppEngine::Native, "Bob's");
    space.source.name = "Slack";
    const auto script = splitLines(SpaceBuilder::launcherScript(space, {"slack"}));
    ASSERT_GE(script.size(), 10u);
    EXPECT_EQ(script[0], "#!/bin/sh");
    EXPECT_EQ(script[1], "# Ombrivel launcher for the \u201CBob's\u201D Space of Slack.");
    EXPECT_EQ(script[2], "# Generated: Ombrivel rewrites this file whenever the Space is rebuilt.");
    EXPECT_EQ(script[3], "HERE=\"$(cd \"$(dirname \"$0\")\" && pwd)\"");
    // Started by the desktop, the launcher first hands the start to a running Ombrivel.
    const std::vector<std::string> handOff(script.begin() + 4, script.begin() + 12);
    // If Ombrivel started the launcher, the variable is set and the block is skipped. Otherwise
    // mktemp makes a ticket and busctl passes on the Space's ID, the argument count with the
    // arguments, two desktop tokens and the ticket's bare file name, matching the signature s, as,
    // s, s, s. If the call fails, the launcher removes its ticket and goes on. It exits only if
    // the removal fails because the ticket is already gone. Without busctl or a ticket it simply
    // goes on.
    EXPECT_EQ(
        handOff,
        (std::vector<std::string>{
            "if [ -z \"${OVL_STARTED_BY_OMBRIVEL:-}\" ] && command -v busctl >/dev/null 2>&1 &&",
            "  ticket=$(mktemp " +
                SpaceBuilder::shellQuoted((spaceFolderURL(space) / "hand-off-XXXXXXXX").string()) +
                " 2>/dev/null); then",
            "  if busctl --user --auto-start=no --timeout=10 -- call com.quillfen.Ombrivel "
            "/com/quillfen/Ombrivel/Services com.quillfen.Ombrivel.Services OpenCopyOnce sassss '" +
                space.id.toString() +
                "' \"$#\" \"$@\" \"${DESKTOP_STARTUP_ID:-}\" \"${XDG_ACTIVATION_TOKEN:-}\" \"${ticket##*/}\" "
                ">/dev/null 2>&1; then",
            "    exit 0",
            "  fi",
            // Ombrivel took the start after all, too late for the wait: it runs the copy.
            "  rm -- \"$ticket\" 2>/dev/null || [ -e \"$ticket\" ] || exit 0",
            "fi",
            "unset OVL_STARTED_BY_OMBRIVEL",
        }));
    // Index 13 because the hand-off block fills indexes 4 to 11 and the ID, first in the
    // environment table, takes 12.
    EXPECT_EQ(script[13], "export OVL_SPACE_NAME='Bob'\\''s'");
    EXPECT_EQ(script.back(), ""); // the script ends with one line feed
    const std::vector<std::string> tail(script.end() - 10, script.end() - 1);
    const std::string notes = SpaceBuilder::shellQuoted(launchNotesFolderURL().string());
    // The last exec replaces the shell, so the process ID written as $$ stays valid for the app
    // and also names its launch note. An LD_PRELOAD already set is kept behind the new entry.
    // mkdir runs without -p, so it can't create missing parents, and a failing note is silent and
    // doesn't stop the start.
    EXPECT_EQ(tail,
              (std::vector<std::string>{
                  "export OVL_LAUNCHER_PID=$$",
                  "export OVL_EXEC=\"$HERE/\"'slack'",
                  "export OVL_ICON=\"$HERE/../Frameworks/../Resources/OmbrivelIcon.icns\"",
                  "if [ -f \"$HERE/../Frameworks/libOVLShim.so\" ]; then",
                  "  export LD_PRELOAD=\"" + (SpaceBuilder::runtimeFolder() / "libOVLShim.so").string() +
                      "${LD_PRELOAD:+ $LD_PRELOAD}\"",
                  "fi",
                  "[ -d " + notes + " ] || mkdir -m 700 " + notes + " 2>/dev/null",
                  "true 2>/dev/null >>" + notes + "\"/$$\"",
                  "exec \"$HERE/\"'slack' \"$@\"",
              }));

    space.engine = AppEngine::Electron;
    space.options.extraArguments = {"--x=it's"};
    const auto electron = splitLines(SpaceBuilder::launcherScript(space, {"slack"}));
    // The last element is the empty text after the final line feed, so the exec line is the one
    // before it. Each fixed argument is quoted by itself, and the caller's arguments follow at the
    // end.
    EXPECT_EQ(
        electron[electron.size() - 2],
        "exec \"$HERE/\"'slack' " +
            SpaceBuilder::shellQuoted("--user-data-dir=" + (spaceFolderURL(space) / "Data").string()) +
            " '--use-mock-keychain' '--password-store=basic' '--ozone-platform=x11' '--x=it'\\''s' \"$@\"");
}

// The loader splits LD_PRELOAD at blanks and colons: where the kept library's path
// holds one (or a character the launcher would have to quote), the copy preloads the
// library by its bare name from its Frameworks folder, found through the library path.
TEST_F(CopyIdentityTest, TheLibraryIsPreloadedByItsPathWhereTheLoaderTakesItWhole)
{
    // One root for each troublesome character: a blank, a colon and a dollar sign.
    for (const char* root : {"Ombrivel Root", "Ombrivel:Root", "Ombrivel$Root"}) {
        SCOPED_TRACE(root);
        m_env.setVariable("OVL_ROOT", (m_env.root() / root).string());
        const auto start = SpaceBuilder::appStart("/opt/App/app", "/opt/App/Frameworks");
        // The two entries depend on each other: the bare library name can be found just because
        // LD_LIBRARY_PATH names the Frameworks folder.
        ASSERT_EQ(start.libraryVariables.size(), 2u);
        EXPECT_EQ(start.libraryVariables[0].variable, "LD_LIBRARY_PATH");
        EXPECT_EQ(start.libraryVariables[0].entry, "/opt/App/Frameworks");
        EXPECT_EQ(start.libraryVariables[1].variable, "LD_PRELOAD");
        EXPECT_EQ(start.libraryVariables[1].entry, "libOVLShim.so");
    }
}

// A start the launcher hands to Ombrivel runs once: the copy starts here unless the
// hand-off went through or Ombrivel took the ticket meanwhile. busctl and rm are
// stand-ins on PATH that act as each case needs.
TEST_F(CopyIdentityTest, TheLauncherStartsTheCopyUnlessOmbrivelTookItsTicket)
{
    const Space space = sampleSpace(AppEngine::Native, "Work");
    const fs::path folder = spaceFolderURL(space);
    fs::create_directories(folder);
    const fs::path macos = m_env.makeFolder("Run.app/Contents/MacOS");
    m_env.writeFile("Run.app/Contents/MacOS/OVLLauncher", SpaceBuilder::launcherScript(space, {"app"}));
    m_env.writeFile("Run.app/Contents/MacOS/app", "#!/bin/sh\necho ran\n");
    fs::permissions(macos / "app", fs::perms::owner_all);
    const fs::path tools = m_env.makeFolder("tools");
    m_env.setVariable("PATH", tools.string() + ":" + std::getenv("PATH"));
    // If this were set, the launcher would skip the hand-off and no case would test anything.
    m_env.setVariable("OVL_STARTED_BY_OMBRIVEL", std::nullopt);
    const std::string takeTicket =
        "/bin/rm -f " + SpaceBuilder::shellQuoted(folder.string()) + "/hand-off-*\n";

    struct Case {
        const char* label;
        std::string busctl; // after #!/bin/sh
        std::optional<std::string> rm;
        bool runsHere;
    };
    // In the first case the call succeeds and the launcher exits. In the second it fails, the
    // launcher removes its ticket and runs the app. In the third the ticket is gone when rm fails,
    // so Ombrivel has the start. In the fourth rm fails too, but the ticket is still there, so
    // nobody took it and the app runs here.
    const std::vector<Case> cases = {
        {"Ombrivel took the start", "exit 0\n", std::nullopt, false},
        {"Ombrivel is not running", "exit 1\n", std::nullopt, true},
        {"Ombrivel took the ticket as the wait ran out", takeTicket + "exit 1\n", std::nullopt, false},
        {"the ticket could not be removed", "exit 1\n", "exit 1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_env.writeFile("tools/busctl", "#!/bin/sh\n" + c.busctl);
        fs::permissions(tools / "busctl", fs::perms::owner_all);
        fs::remove(tools / "rm");
        if (c.rm) {
            m_env.writeFile("tools/rm", "#!/bin/sh\n" + *c.rm);
            fs::permissions(tools / "rm", fs::perms::owner_all);
        }
        const auto result = ovl::test::runCommand({"/bin/sh", (macos / "OVLLauncher").string()});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, c.runsHere ? "ran\n" : "");
        // The first and the last case leave their ticket behind, so the folder is emptied before
        // the next case.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("hand-off-"))
                fs::remove(entry.path());
    }
}

// Remove Everything takes the launch notes folder while Ombrivel runs on. The next
// launcher makes it again for its note, but never the support folder it belongs in.
TEST_F(CopyIdentityTest, TheLauncherRemakesTheNotesFolderButNeverTheSupportFolder)
{
    const Space space = sampleSpace(AppEngine::Native, "Work");
    const fs::path macos = m_env.makeFolder("Run.app/Contents/MacOS");
    m_env.writeFile("Run.app/Contents/MacOS/OVLLauncher", SpaceBuilder::launcherScript(space, {"app"}));
    m_env.writeFile("Run.app/Contents/MacOS/app", "#!/bin/sh\necho ran\n");
    fs::permissions(macos / "app", fs::perms::owner_all);
    m_env.setVariable("OVL_STARTED_BY_OMBRIVEL", "1"); // no hand-off: the copy starts here
    const fs::path notes = launchNotesFolderURL();

    for (const bool supportThere : {true, false}) {
        SCOPED_TRACE(supportThere ? "the support folder is there" : "the support folder was removed");
        // Both rounds start from nothing, so the folder and note counted below come from this
        // launch.
        fs::remove_all(supportRootURL());
        // Creating Spaces brings the support folder into being without the notes folder, which the
        // launcher then has to make itself.
        if (supportThere)
            fs::create_directories(supportRootURL() / "Spaces");
        const auto result = ovl::test::runCommand({"/bin/sh", (macos / "OVLLauncher").string()});
        EXPECT_EQ(result.status, 0);
        // The app runs in both rounds: failing to write the note must not prevent the start.
        EXPECT_EQ(result.output, "ran\n");
        if (supportThere) {
            ASSERT_TRUE(fs::is_directory(notes));
            // The notes folder is open to its owner alone, as mkdir -m 700 asks, whatever the
            // umask would have allowed.
            EXPECT_EQ(fs::status(notes).permissions() & fs::perms::all, fs::perms::owner_all);
            EXPECT_EQ(std::distance(fs::directory_iterator(notes), fs::directory_iterator()), 1);
        } else {
            EXPECT_FALSE(fs::exists(supportRootURL()));
        }
    }
}

// Ombrivel takes a ticket, and sweeps those of launchers killed while they waited,
// only inside the Space's own folder, never through a link in its place.
TEST_F(CopyIdentityTest, TicketsAreTakenAndSweptOnlyInTheSpacesOwnFolder)
{
    const Space space = sampleSpace(AppEngine::Native, "Work");
    const fs::path folder = spaceFolderURL(space);
    fs::create_directories(folder);
    // Makes an empty file and sets its modification time back by the given age, so the sweep can
    // be tested without waiting.
    const auto ticket = [&](const fs::path& in, const std::string& name, std::chrono::minutes age) {
        const fs::path file = in / name;
        std::ofstream{file};
        fs::last_write_time(file, fs::file_time_type::clock::now() - age);
        return file;
    };
    using std::chrono::minutes;

    ticket(folder, "hand-off-A1b2C3d4", minutes(0));
    // Taking a ticket removes it, so the second attempt must fail. This is what lets one side
    // alone win the start.
    EXPECT_TRUE(SpaceBuilder::takeHandOffTicket(space, "hand-off-A1b2C3d4"));
    EXPECT_FALSE(SpaceBuilder::takeHandOffTicket(space, "hand-off-A1b2C3d4")); // once only

    const fs::path old = ticket(folder, "hand-off-old1", minutes(5));
    const fs::path fresh = ticket(folder, "hand-off-new1", minutes(0));
    // As old as the ticket that gets swept, but the dot in its name does not fit a ticket, so it
    // must stay.
    const fs::path notATicket = ticket(folder, "hand-off-a.txt", minutes(5));
    SpaceBuilder::removeStaleHandOffTickets(space);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(notATicket));

    // The Space's folder replaced by a link to another folder that holds tickets.
    const fs::path elsewhere = m_env.makeFolder("elsewhere");
    const fs::path outside = ticket(elsewhere, "hand-off-out1", minutes(0));
    const fs::path outsideOld = ticket(elsewhere, "hand-off-out2", minutes(5));
    // The link takes the folder's exact place, so the path looks the same as before. The builder
    // has to look at the entry itself instead of following it.
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere, folder);
    // The ticket exists behind the link and its name is well formed, so the link is what makes
    // this fail.
    EXPECT_FALSE(SpaceBuilder::takeHandOffTicket(space, "hand-off-out1"));
    SpaceBuilder::removeStaleHandOffTickets(space);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(outsideOld));
}

// Names and the executable name come from outside: none may add a command.
TEST_F(CopyIdentityTest, NamesCannotChangeWhatTheLauncherRuns)
{
    // The line feed would end the launcher's comment line and turn the rest of the name into a
    // command.
    Space space = sampleSpace(AppEngine::Native, "Work\ntouch \"$HOME/pwned\"");
    space.source.name = "App\r\n`touch pwned2`";
    // Breaks out of double quotes and tries both forms of command substitution. It contains no
    // slash, so it still works as a file name.
    const std::string executable = "x\"; touch pwned3; \"$(touch pwned4)`touch pwned5`";
    const std::string script = SpaceBuilder::launcherScript(space, {executable});
    const auto scriptLines = splitLines(script);
    // Each line break character becomes one blank: the carriage return and line feed after App
    // leave two, and the comment stays on a single line.
    EXPECT_EQ(scriptLines[1],
              "# Ombrivel launcher for the \u201CWork touch \"$HOME/pwned\"\u201D Space of App  "
              "`touch pwned2`.");

    // Run it for real with sh: only the executable, by its exact name, is started.
    const fs::path macos = m_env.makeFolder("Run.app/Contents/MacOS");
    m_env.writeFile("Run.app/Contents/MacOS/OVLLauncher", script);
    const fs::path program = macos / executable;
    m_env.writeFile(program.lexically_relative(m_env.root()), "#!/bin/sh\necho ran \"$OVL_SPACE_NAME\"\n");
    fs::permissions(program, fs::perms::owner_all);
    const auto result = ovl::test::runCommand({"/bin/sh", (macos / "OVLLauncher").string()});
    EXPECT_EQ(result.status, 0);
    // The name is flattened in the comment alone. The environment variable carries it unchanged,
    // including the line feed and the unexpanded $HOME.
    EXPECT_EQ(result.output, "ran Work\ntouch \"$HOME/pwned\"\n");
    // Each attempt would touch a differently numbered file, so a failure shows which text was
    // executed. The home, the program's folder and the current folder are the places where such a
    // file could land.
    for (const char* trace : {"pwned", "pwned2", "pwned3", "pwned4", "pwned5"}) {
        EXPECT_FALSE(fs::exists(m_env.home() / trace)) << trace;
        EXPECT_FALSE(fs::exists(macos / trace)) << trace;
        EXPECT_FALSE(fs::exists(fs::current_path() / trace)) << trace;
    }
}

} // namespace
