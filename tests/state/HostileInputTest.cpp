// Backups and registries made by someone who wants Ombrivel to reach outside its own
// folders. Each goes through the operations a user would run on it (restore; open,
// which builds, mute, storage, cache clearing and backup), and a decoy folder outside
// every root must come out exactly as it went in.

#include "DataFixtures.h"
#include "FakeFileManager.h"
#include "FolderSnapshot.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "builder/AppInspector.h"
#include "builder/SpaceBuilder.h"
#include "data/BackupManager.h"
#include "state/AppState.h"
#include "state/DataCommands.h"
#include "state/Registry.h"

#include <QCoro/QCoroTask>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// The installed fixture app and the Spaces in archives and registries share this id, which is how
// a restored Space finds its app.
constexpr const char* kAppID = "com.example.slack";

// The error_code overloads keep this from throwing. A folder that cannot be looked up counts as
// missing, while one that exists but cannot be listed counts as not empty.
bool isEmptyOrMissing(const fs::path& folder)
{
    std::error_code error;
    return !fs::exists(folder, error) || fs::is_empty(folder, error);
}

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<test::DecoyFolder> m_decoy;
    test::FakeFileManager m_fileManager;

    // A backup of a Space of the installed app, as this program writes its manifest,
    // holding the given entries besides.
    fs::path archiveWith(std::vector<test::ZipEntry> entries) const
    {
        // The manifest comes from the program's own encoder, so a refusal is due to the entries a
        // test adds and not to a malformed space.json.
        BackupManager::Manifest manifest;
        manifest.space = test::makeSpace("Slack", "Work", kAppID);
        manifest.createdAt = manifest.space.createdAt;
        manifest.appVersion = "1.0";
        entries.insert(entries.begin(),
                       {{"Top/space.json", manifest.encoded()}, {"Top/Data/muted-until", ""}});
        // The path is the same on each call, so a new archive replaces the last one; a restore has
        // to finish before the next archive is written.
        const fs::path archive = m_env->root() / "hostile.ombrix";
        test::writeZip(archive, entries);
        return archive;
    }

private slots:
    void initTestCase() { QVERIFY(m_fileManager.registerOnSessionBus()); }
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_decoy = std::make_unique<test::DecoyFolder>(m_env->root() / "decoy");
        // Slack is really installed for each test, because a restore or an opening builds the
        // Space's copy from it.
        test::FixtureBundle app;
        app.bundleName = "Slack";
        app.bundleID = kAppID;
        app.write(m_env->home() / "Applications");
    }
    void cleanup()
    {
        // The decoy lies inside the environment's root, so it goes first, while that root still
        // exists.
        m_decoy.reset();
        m_env.reset();
    }

    void archivesWithLinkedFoldersAreRefusedAsDamaged()
    {
        using Link = test::ZipEntry;
        const std::string decoy = m_decoy->path().string();
        // For a Link entry the second string is the link's target, here always the decoy. The last
        // case puts an ordinary tool file before the linked folder: one sound entry must not get
        // the rest accepted.
        const std::vector<std::pair<const char*, std::vector<test::ZipEntry>>> cases = {
            {"the private home", {{"Top/Data/Home", decoy, Link::Type::Link}}},
            {"the app's data", {{"Top/Data/Data", decoy, Link::Type::Link}}},
            {"a Library folder", {{"Top/Data/Home/Library/Caches", decoy, Link::Type::Link}}},
            {"the parent of a shell-file link", {{"Top/Data/Home/.config", decoy, Link::Type::Link}}},
            {"a command-line tool's folder",
             {{"Top/CommandLine/gh/hosts.yml", "token"},
              {"Top/CommandLine/claude", decoy, Link::Type::Link}}},
        };
        // Each case gets its own AppState, so an alert left by the case before cannot pass for
        // this one's.
        for (const auto& [label, entries] : cases) {
            AppState state;
            QCoro::waitFor(state.dataCommands().restoreBackup(archiveWith(entries)));
            QVERIFY2(state.alert(), label);
            QCOMPARE(state.alert()->title, std::string("Couldn\u2019t restore that backup"));
            QVERIFY2(state.alert()->message ==
                         "That file isn\u2019t a Ombrivel backup, or it\u2019s damaged.",
                     (std::string(label) + ": " + state.alert()->message).c_str());
            // The refusal covers the whole archive: its valid entries must not leave a Space, a
            // folder or a command-line file behind either.
            QVERIFY2(state.spaces().empty(), label);
            QVERIFY2(isEmptyOrMissing(supportRootURL() / "Spaces"), label);
            QVERIFY2(isEmptyOrMissing(commandLineRootURL()), label);
            QVERIFY2(m_decoy->unchanged(), label);
        }

        // Links the Space's own home keeps (a shared user folder) restore and build as
        // they always did, and the build leaves what they point at alone.
        AppState state;
        QCoro::waitFor(state.dataCommands().restoreBackup(
            archiveWith({{"Top/Data/Home/Documents", decoy, Link::Type::Link}})));
        QVERIFY(!state.alert());
        QCOMPARE(state.spaces().size(), std::size_t(1));
        QVERIFY(state.spaces().front().build);
        // What the archive holds under Top/Data lands directly in the Space's folder. read_symlink
        // reads the link itself, so this fails if the restore had copied the target's contents
        // instead.
        QCOMPARE(fs::read_symlink(spaceFolderURL(state.spaces().front()) / "Home/Documents"),
                 m_decoy->path());
        QVERIFY(m_decoy->unchanged());
    }

    void registriesNamingPathsOutsideAreNeverFollowed()
    {
        // From the Spaces folder, the command-line root and a copy's Contents/MacOS,
        // the way up and out to the decoy.
        const std::string decoy = m_decoy->path().string();
        test::FixtureBundle evil;
        evil.bundleName = "Evil";
        evil.bundleID = "com.example.evil";
        // From Evil.app/Contents/MacOS the five steps up lead through Contents, Evil.app,
        // Applications and the home folder to the test's root, where the decoy lies.
        evil.extraKeys["CFBundleExecutable"] = platform::PropertyValue("../../../../../decoy/inner/program");
        const fs::path evilApp = evil.write(m_env->home() / "Applications");
        struct Case {
            const char* label;
            std::function<void(Space&)> spoil;
            std::string failure; // empty: every operation works
        };
        // The first six cases spoil names, which loading must replace so that everything still
        // works. The last spoils the app itself, which no new name can cure, so its build must be
        // refused.
        const std::vector<Case> cases = {
            {"folder name up and out", [](Space& s) { s.folderName = "../../../decoy"; }, ""},
            {"folder name that is a path", [&](Space& s) { s.folderName = decoy; }, ""},
            {"folder name of the Spaces folder itself", [](Space& s) { s.folderName = ".."; }, ""},
            {"slug up and out", [](Space& s) { s.cliSlug = "../../decoy"; }, ""},
            {"slug that is a path", [&](Space& s) { s.cliSlug = decoy + "/inner"; }, ""},
            {"name too long for a file name",
             [](Space& s) {
                 // Far beyond the 255 bytes Linux file systems commonly allow for one file name.
                 // The slug must come back no longer than kSlugMaxCharacters, and the copy must
                 // still build under such a name.
                 s.name = std::string(100000, 'w');
                 s.cliSlug = s.name;
             },
             ""},
            {"program outside the app",
             [&](Space& s) {
                 s.source = SourceApp{evil.bundleID, "Evil", evilApp.string(), "1.0"};
             },
             AppInspector::kDamagedReason},
        };
        for (const Case& c : cases) {
            // A sound Space comes first and spoil() then damages it, so whatever goes wrong is due
            // to the field the case names.
            Space stored = test::makeSpace("Slack", "Work", kAppID, AppEngine::Native);
            stored.source.path = (m_env->home() / "Applications/Slack.app").string();
            c.spoil(stored);
            m_env->writeFile(registryFile().lexically_relative(m_env->root()),
                             encodeRegistry(Registry{1, {stored}, {}, std::nullopt}));

            // The registry file has to be in place by now, since the state reads it as it is
            // constructed.
            AppState state;
            QCOMPARE(state.spaces().size(), std::size_t(1));
            const Space loaded = state.spaces().front();
            QVERIFY2(isPlainFolderName(loaded.folderName) && isPlainFolderName(loaded.cliSlug), c.label);
            QVERIFY2(loaded.cliSlug.size() <= kSlugMaxCharacters, c.label);
            // The save runs in the background, so it is flushed before the file is read. Were the
            // new names kept in memory only, the next start would meet the spoiled ones again.
            state.flushSaves();
            const Space saved = decodeRegistry(test::readFile(registryFile())).spaces.front();
            QVERIFY2(saved.folderName == loaded.folderName && saved.cliSlug == loaded.cliSlug,
                     "the fresh names are saved at once");

            QCoro::waitFor(state.openSpace(loaded.id));
            if (c.failure.empty()) {
                const std::string alert = state.alert() ? state.alert()->message : "";
                QVERIFY2(alert.empty(), (std::string(c.label) + ": " + alert).c_str());
                QVERIFY2(state.spaces().front().build, c.label);
            } else {
                // A refused app must leave both a reason for the user and no build record, so the
                // Space does not pass for one that can be opened.
                QVERIFY2(state.alert() && state.alert()->message == c.failure, c.label);
                QVERIFY2(!state.spaces().front().build, c.label);
            }
            // These operations run after the refused build as well, since each one works out paths
            // from the same stored names.
            state.setMuted(loaded.id, currentDate() + std::chrono::hours(1));
            state.refreshStorage(loaded.id);
            // The measuring finishes later on, so the report is polled for rather than read at
            // once.
            QTRY_VERIFY(state.storage().count(loaded.id));
            QCoro::waitFor(state.clearCache(loaded.id));
            QCoro::waitFor(state.dataCommands().backUpSpace(loaded.id, m_env->root() / "backup.ombrix"));
            QVERIFY2(m_decoy->unchanged(), c.label);
        }
    }

    void workLeftByKilledOperationsGoesAtStart()
    {
        // One leftover for each operation that can be cut short: a restore, a build and an export,
        // each in its own working folder.
        const fs::path restoring = BackupManager::importFolderURL() / "1A2B3C4D/Slack \u00b7 Work/Data";
        const fs::path staged = SpaceBuilder::buildingFolder() / "3f2504e0.app/Contents/MacOS";
        const fs::path exporting =
            BackupManager::exportFolderURL() / "3f2504e0-A1B2C3/Slack \u00b7 Work/Data";
        for (const fs::path& folder : {restoring, staged, exporting})
            m_env->writeFile(folder / "blob", std::string(4096, 'x'));
        // A restore unpacks links as the archive holds them; clearing takes the link away
        // and leaves what it points at alone.
        fs::create_directory_symlink(m_decoy->path(), restoring / "Home");

        AppState state;
        // The clearing goes on in the background after this returns, hence the polling below with
        // a generous limit.
        state.startMaintenance();
        // The working folders themselves must remain, empty; a missing folder does not pass.
        for (const fs::path& folder : {BackupManager::importFolderURL(), SpaceBuilder::buildingFolder(),
                                       BackupManager::exportFolderURL()})
            QTRY_VERIFY_WITH_TIMEOUT(fs::is_directory(folder) && fs::is_empty(folder), 30000);
        // Checked only once the import folder is empty, when the link to the decoy has certainly
        // been dealt with.
        QVERIFY(m_decoy->unchanged());
    }
};

QTEST_MAIN(HostileInputTest)
#include "HostileInputTest.moc"
