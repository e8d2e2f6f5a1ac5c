/*
 * Checks how a Space's disk use is sorted into kinds and added up, and what clearing its caches
 * removes and leaves. The measuring tests write files through file() or the test environment, add
 * up what blocksOf() says they occupy, and compare the sums with StorageReport::measure(). The
 * clearing tests run StorageReport::clearCache() over such a tree and look at which paths are
 * left. The Space's engine picks the branch under test: a browser Space has its Data and Home
 * folders examined, a native one only its Home. Files must be on disk before measuring or
 * clearing, since both work on the tree as they find it.
 */
#include "DataFixtures.h"
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "data/StorageReport.h"
#include "model/Folders.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;
using Kind = StorageReport::Kind;

namespace {

// Gives the space a file occupies, not its length: st_blocks counts units of 512 bytes whatever
// the file system's own block size. With 4096-byte blocks, a file of 10000 bytes typically takes
// three of them, so st_blocks is 24 and the result 12288. Expected sums are built from this
// because a comparison with plain lengths would fail. lstat keeps a link from being replaced by
// its target.
std::int64_t blocksOf(const fs::path& file)
{
    // Zeroed so that a failed lstat, which is recorded but does not stop the test, yields 0 and
    // not stray memory.
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return std::int64_t(info.st_blocks) * 512;
}

TEST(StorageReportKinds, NamesAreClassifiedByTheFirstMatchingKind)
{
    // Near misses matter as much as matches: "HTTPStorages" is cookies, yet "HTTPStorages.sqlite"
    // has no kind, while "Login Data For Account" is still a session file despite its longer name.
    // A name without a kind, such as "History", is not lost; measuring counts it as other.
    const std::vector<std::pair<std::string, std::optional<Kind>>> cases = {
        {"Cookies", Kind::cookies},
        {"Cookies-journal", Kind::cookies},
        {"HTTPStorages", Kind::cookies},
        {"HTTPStorages.sqlite", std::nullopt},
        {"com.app.binarycookies", Kind::cookies},
        {"Session Storage", Kind::sessions},
        {"Login Data For Account", Kind::sessions},
        {"Local Storage", Kind::localStorage},
        {"IndexedDB", Kind::localStorage},
        {"Service Worker", Kind::localStorage},
        {"Application Support", Kind::localStorage},
        {"WebKit", Kind::localStorage},
        {"Cache", Kind::cache},
        {"Code Cache", Kind::cache},
        {"GPUCache", Kind::cache},
        {"Caches", Kind::cache},
        {"Crashpad", Kind::cache},
        {"Local State", Kind::settings},
        {"Preferences", Kind::settings},
        {"config.json", Kind::settings},
        {"Saved Application State", Kind::settings},
        {"History", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(StorageReport::classify(name), kind) << name;

    // Raw values must survive a round trip for each listed kind, so a new kind needs both
    // directions.
    for (Kind kind : StorageReport::kAllKinds)
        EXPECT_EQ(StorageReport::kindFromRawValue(StorageReport::rawValue(kind)), kind);
    EXPECT_EQ(StorageReport::rawValue(Kind::localStorage), "localStorage");
    // A file name is not a raw value: "Cookies" classifies as cookies but does not name the kind.
    EXPECT_FALSE(StorageReport::kindFromRawValue("Cookies"));

    // The total joins the command-line data to the sum of the kinds: 10 + 5 + 7 = 22.
    StorageReport report;
    report.commandLine = 10;
    report.sizes = {{Kind::cookies, 5}, {Kind::other, 7}};
    EXPECT_EQ(report.total(), 22);
}

class StorageReportTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        m_space = test::makeSpace("Chrome", "Work");
        m_folder = spaceFolderURL(m_space);
    }
    // Writes a file below the Space's folder and returns its path, so that a call can go straight
    // into blocksOf(). The larger sizes some tests pass make a file that lands in the wrong kind
    // stand out.
    fs::path file(const fs::path& relative, std::size_t size = 10000)
    {
        return m_env.writeFile(m_folder / relative, std::string(size, 'x'));
    }

    // Left with the engine makeSpace() gives it, for which Data is measured as a browser profile.
    // Tests of the other branch change the engine on a copy, which still leads to the same folder.
    Space m_space;
    fs::path m_folder;
};

TEST_F(StorageReportTest, MeasuresEachKindOnAFixtureProfile)
{
    // Only files are added up here, so the blocks that folders themselves occupy must stay out of
    // the report.
    const std::int64_t cookies = blocksOf(file("Data/Default/Cookies")) +
                                 blocksOf(file("Data/Default/Cookies-journal")) +
                                 blocksOf(file("Home/Library/Cookies.binarycookies"));
    const std::int64_t sessions = blocksOf(file("Data/Default/Login Data"));
    // CacheStorage counts as site data because the Service Worker folder above it is classified
    // first, even though clearing the cache removes it.
    const std::int64_t site = blocksOf(file("Data/Default/Local Storage/leveldb/000003.log", 50000)) +
                              blocksOf(file("Data/Default/Service Worker/CacheStorage/x", 20000)) +
                              blocksOf(file("Home/Library/Application Support/app/state"));
    // Containers/Caches is measured as cache although clearing leaves it alone: measuring looks
    // deeper in the Library than clearing does.
    const std::int64_t cache =
        blocksOf(file("Data/Default/Cache/Cache_Data/f", 70000)) + blocksOf(file("Data/GrShaderCache/g")) +
        blocksOf(file("Home/Library/Caches/c")) + blocksOf(file("Home/Library/Containers/Caches/deep"));
    const std::int64_t settings = blocksOf(file("Data/Local State")) +
                                  blocksOf(file("Data/Default/Preferences")) +
                                  blocksOf(file("Home/Library/Preferences/app.plist"));
    // An unclassified folder below the depth is counted whole, nested caches included.
    const std::int64_t other = blocksOf(file("Data/Default/History")) +
                               blocksOf(file("Data/Default/Extensions/a/Cache/b")) +
                               blocksOf(file("Data/Default/Extensions/a/c"));
    // Links are neither counted nor followed.
    fs::create_symlink(m_folder / "Data/Default", m_folder / "Data/Cache");
    fs::create_symlink(m_folder / "Data/Default", m_folder / "Data/Elsewhere");
    // This link leads back to a folder above itself, so a walk that followed it would go round in
    // a loop.
    fs::create_symlink(m_folder / "Data/Default", m_folder / "Data/Default/Extensions/a/back");
    fs::create_symlink(m_folder / "Data/Default/History", m_folder / "Data/Default/Cache/Cache_Data/h");
    // Command-line data has a field of its own and must not turn up under any kind.
    const std::int64_t commandLine =
        blocksOf(m_env.writeFile(commandLineRootURL() / "work/gh/hosts.yml", std::string(3000, 'y')));

    StorageReport expected;
    expected.sizes = {{Kind::cookies, cookies}, {Kind::sessions, sessions}, {Kind::localStorage, site},
                      {Kind::cache, cache},     {Kind::settings, settings}, {Kind::other, other}};
    expected.commandLine = commandLine;
    EXPECT_EQ(StorageReport::measure(m_space), expected);

    // A native app's Data folder is not its browser profile and is not looked at.
    Space native = m_space;
    native.engine = AppEngine::Native;
    const StorageReport nativeReport = StorageReport::measure(native);
    // Of the three cookie files only the one in Home is left, as the other two lie in Data.
    EXPECT_EQ(nativeReport.sizes.at(Kind::cookies),
              blocksOf(m_folder / "Home/Library/Cookies.binarycookies"));
    // The only session file was in Data, and a kind with nothing in it is absent from the map, not
    // present with 0.
    EXPECT_FALSE(nativeReport.sizes.count(Kind::sessions));
}

// A Linux program keeps its data in the XDG folders of the private home, which the
// launcher points it at; the rest of the home counts too, the user's folders it
// links to do not.
TEST_F(StorageReportTest, APrivateHomeIsMeasuredWhereLinuxProgramsKeepTheirData)
{
    Space native = m_space;
    native.engine = AppEngine::Native;
    const std::int64_t settings = blocksOf(file("Home/.config/app/app.conf")) +
                                  blocksOf(file("Home/.config/app/plugins/p.conf")) +
                                  blocksOf(file("Home/.config/mimeapps.list"));
    // Everything below .cache is cache whatever its name, but GPUCache is picked out by name from
    // within .config, whose other files are settings.
    const std::int64_t cache = blocksOf(file("Home/.cache/app/thumb", 30000)) +
                               blocksOf(file("Home/.cache/fontconfig/f")) +
                               blocksOf(file("Home/.config/app/GPUCache/g"));
    const std::int64_t cookies = blocksOf(file("Home/.local/share/app/cookies.sqlite"));
    const std::int64_t other =
        blocksOf(file("Home/.local/share/app/notes.db", 40000)) +
        blocksOf(file("Home/.local/state/app/history")) + blocksOf(file("Home/.local/lib/x")) +
        blocksOf(file("Home/.mozilla/profile/y")) + blocksOf(file("Home/.bash_history"));
    // At 90000 bytes, this file would visibly swell the sum for other if either link to its folder
    // were followed.
    const fs::path documents = m_env.writeFile("home/Documents/big", std::string(90000, 'd')).parent_path();
    fs::create_symlink(documents, m_folder / "Home/Documents");
    fs::create_symlink(documents, m_folder / "Home/.local/share/linked");

    const StorageReport report = StorageReport::measure(native);
    // The whole map is compared, so an unexpected kind fails the test even if its size is 0.
    EXPECT_EQ(report.sizes, (StorageReport::Sizes{{Kind::settings, settings},
                                                  {Kind::cache, cache},
                                                  {Kind::cookies, cookies},
                                                  {Kind::other, other}}));

    // The cache home is emptied but kept, whereas a cache folder found by name inside .config is
    // removed altogether.
    StorageReport::clearCache(native);
    EXPECT_TRUE(fs::is_directory(m_folder / "Home/.cache")) << "the copy's cache home stays";
    EXPECT_TRUE(fs::is_empty(m_folder / "Home/.cache"));
    EXPECT_FALSE(fs::exists(m_folder / "Home/.config/app/GPUCache"));
    EXPECT_TRUE(fs::exists(m_folder / "Home/.config/app/app.conf"));
    EXPECT_TRUE(fs::exists(documents / "big"));
    EXPECT_EQ(StorageReport::measure(native).sizes.count(Kind::cache), 0u);
}

TEST_F(StorageReportTest, TheCopyIsMeasuredWhenItsLastBuildCouldNotShareItsBlocks)
{
    BuildInfo built;
    built.bundlePath = m_env.makeFolder("apps/Chrome Work.app").string();
    m_space.build = built;
    const std::int64_t bundle =
        blocksOf(m_env.writeFile("apps/Chrome Work.app/Contents/MacOS/chrome", std::string(200000, 'x')));
    // The copy method is read from the build log, so each case writes a log and measures afresh.
    const auto logWith = [&](const std::string& lines) {
        m_env.writeFile(SpaceBuilder::logFile(m_space.id), lines);
        return StorageReport::measure(m_space);
    };

    // A recorded build is not enough: without a log the method stays unset.
    EXPECT_FALSE(StorageReport::measure(m_space).copyMethod) << "no log";
    StorageReport report = logWith("[10:00:00] Building\n[10:00:01] No reflink on this file system "
                                   "(Operation not supported); copying instead\n[10:00:03] Installed\n");
    EXPECT_EQ(report.copyMethod, SpaceBuilder::CopyMethod::plainCopy);
    EXPECT_EQ(report.plainCopy, bundle);
    EXPECT_EQ(report.total(), 0) << "the copy is not the Space's data";

    report = logWith("[10:00:00] Building\n[10:00:01] Copied as a reflink in 0.2 s\n");
    EXPECT_EQ(report.copyMethod, SpaceBuilder::CopyMethod::reflink);
    // The bundle is still on disk with the same size, but a reflink shares its blocks with the
    // original, so nothing is charged to the copy.
    EXPECT_EQ(report.plainCopy, 0);

    // A build that failed before it copied says nothing of the copy, and neither does
    // the text of a line that only mentions a reflink.
    EXPECT_FALSE(logWith("[10:00:00] Building\n[10:00:00] Failed: Copied as a reflink in 1 s\n").copyMethod);
}

TEST_F(StorageReportTest, SpaceWithoutFoldersMeasuresNothing)
{
    const StorageReport report = StorageReport::measure(m_space);
    EXPECT_TRUE(report.sizes.empty());
    EXPECT_EQ(report.commandLine, 0);
    EXPECT_EQ(report.total(), 0);
    // Clearing must also cope with folders that do not exist; an exception here would fail the
    // test.
    StorageReport::clearCache(m_space);
}

TEST_F(StorageReportTest, ClearingRemovesCachesToTheirDepthsAndKeepsTheRest)
{
    file("Data/Default/Cookies");
    file("Data/Default/Cache/Cache_Data/f");
    file("Data/Default/Service Worker/CacheStorage/x");
    file("Data/Default/Service Worker/Database/y");
    file("Data/GPUCache/g");
    file("Data/Default/Extensions/a/Cache/b"); // too deep
    file("Home/Library/Caches/c");
    file("Home/Library/Containers/Caches/deep"); // below depth 0
    // The link to this folder bears a cache's name, which must lead neither to the link's removal
    // nor to the loss of what it points at.
    const fs::path outside = m_env.writeFile("outside/Cache/keep", "x");
    fs::create_symlink(outside.parent_path(), m_folder / "Data/Code Cache");

    StorageReport::clearCache(m_space);

    for (const char* gone : {"Data/Default/Cache", "Data/Default/Service Worker/CacheStorage",
                             "Data/GPUCache", "Home/Library/Caches"})
        EXPECT_FALSE(fs::exists(m_folder / gone)) << gone;
    for (const char* kept : {"Data/Default/Cookies", "Data/Default/Service Worker/Database/y",
                             "Data/Default/Extensions/a/Cache/b", "Home/Library/Containers/Caches/deep"})
        EXPECT_TRUE(fs::exists(m_folder / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(m_folder / "Data/Code Cache"));
    EXPECT_TRUE(fs::exists(outside));

    // A native Space's Data folder is never cleared.
    file("Data/Cache/x");
    // The same folder as before, where Data/GPUCache was just cleared; only the engine now
    // protects Data/Cache.
    Space native = m_space;
    native.engine = AppEngine::Native;
    StorageReport::clearCache(native);
    EXPECT_TRUE(fs::exists(m_folder / "Data/Cache/x"));
}

TEST_F(StorageReportTest, ACacheThatCannotBeRemovedStaysAndClearingGoesOn)
{
    file("Data/Default/Cache/Cache_Data/f");
    file("Data/Default/GPUCache/g");
    file("Data/Default/Code Cache/js/h");
    test::openToOthers(m_env.root().string());
    // The copy's user may change its own folders but not what another user locked.
    for (const char* writable : {"Data", "Data/Default", "Data/Default/GPUCache", "Data/Default/Code Cache",
                                 "Data/Default/Code Cache/js"})
        ::chmod((m_folder / writable).c_str(), 0777);

    // Permission bits do not hold back root, so the clearing runs without privileges for the
    // locked folder to count. Data/Default/Cache and its Cache_Data were left out of the chmod
    // above, and deleting a file needs write access to the folder that holds it, so f stays.
    const int result = test::runWithoutPrivileges([this] {
        StorageReport::clearCache(m_space);
        return 0;
    });
    // The 0 comes from the line after clearCache(), so it shows that the call returned despite the
    // folder it could not remove.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fs::exists(m_folder / "Data/Default/Cache/Cache_Data/f"));
    EXPECT_FALSE(fs::exists(m_folder / "Data/Default/GPUCache"));
    EXPECT_FALSE(fs::exists(m_folder / "Data/Default/Code Cache"));
}

} // namespace
