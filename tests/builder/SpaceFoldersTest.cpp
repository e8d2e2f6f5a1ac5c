/*
 * Checks what SpaceBuilder puts on disk for a Space: its own folder, the private Home with links
 * into the user's home, the command line folders, and the muted-until and lock.json files. Where
 * links matter, a test first fills a pretend user home through m_env, then calls prepareFolders
 * and looks at the entries themselves. Two tests call it twice with changed options, because a
 * later run has to replace or remove what an earlier one made. Others put obstacles in the way,
 * such as a plain file or a planted link, and expect platform::FileError with nothing written
 * elsewhere.
 */
#include "BuilderTestSupport.h"
#include "FolderSnapshot.h"
#include "GTestSupport.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/FileError.h"

#include <sys/stat.h>

using namespace ovl;
using ovl::test::readFile;
using ovl::test::sampleSpace;
namespace fs = std::filesystem;

namespace {

class SpaceFoldersTest : public ovl::test::IsolatedTest {
protected:
    // Can be asked before the folder exists, which lets a test plant files there ahead of the
    // build.
    fs::path privateHome(const Space& space) const { return spaceFolderURL(space) / "Home"; }
    // symlink_status looks at the entry itself, so a link with a missing target still counts as
    // one, and a missing path gives false rather than an exception.
    bool isLink(const fs::path& path) const { return fs::is_symlink(fs::symlink_status(path)); }
    // stat follows links. If it fails, info keeps its zeroes, so a missing path reads as mode 0
    // and fails a comparison with 0700 or 0600.
    unsigned mode(const fs::path& path) const
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    // The user's home holds the Library entries, every user folder and some shell files.
    void fillUserHome() const
    {
        // Neither .ssh nor .zprofile is made here; the first test relies on that to show that
        // entries the user lacks get no link.
        for (const char* folder : {"Library/Keychains", "Library/Fonts", "Desktop", "Documents", "Downloads",
                                   "Movies", "Music", "Pictures", "Public", ".config/git"})
            m_env.makeFolder(fs::path("home") / folder);
        for (const char* file : {".zshrc", ".bashrc", ".gitconfig"})
            m_env.writeFile(fs::path("home") / file, "# user\n");
    }
};

TEST_F(SpaceFoldersTest, NativeSpaceGetsPrivateFoldersLinksAndRuntimeFiles)
{
    fillUserHome();
    const Space space = sampleSpace(AppEngine::Native);
    SpaceBuilder::prepareFolders(space);

    const fs::path home = privateHome(space);
    // A native Space goes without a Data folder; the Electron Space in the next test gets one.
    EXPECT_FALSE(fs::exists(spaceFolderURL(space) / "Data"));
    for (const fs::path& folder : {supportRootURL(), spaceFolderURL(space), home,
                                   commandLineRootURL() / "work", commandLineRootURL() / "work/claude",
                                   commandLineRootURL() / "work/codex", commandLineRootURL() / "work/gh"})
        EXPECT_EQ(mode(folder), 0700u) << folder;
    // An app writes its own state into these four, so a link would send it into the user's
    // Library. is_directory follows links, hence the second check.
    for (const char* folder :
         {"Library/Application Support", "Library/Caches", "Library/Preferences", "Library/Group Containers"})
        EXPECT_TRUE(fs::is_directory(home / folder) && !isLink(home / folder)) << folder;
    for (const char* linked : {"Library/Keychains", "Library/Fonts", "Documents", "Public", ".zshrc",
                               ".gitconfig", ".config/git"}) {
        // An ASSERT, because read_symlink below throws on anything that is not a link.
        ASSERT_TRUE(isLink(home / linked)) << linked;
        EXPECT_EQ(fs::read_symlink(home / linked), m_env.home() / linked);
    }
    // Shell files the user does not have are not linked, and nothing complains.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".ssh")));
    // exists on the bare path would follow a link and call a dangling one absent. Taking
    // symlink_status first makes such a link fail the check.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".zprofile")));

    EXPECT_EQ(readFile(spaceFolderURL(space) / "muted-until"), "");
    // Compared as text, so the sorted keys and the missing blanks count too. The file is written
    // even while the lock is off.
    EXPECT_EQ(readFile(spaceFolderURL(space) / "lock.json"),
              R"({"afterMinutes":5,"enabled":false,"hideAlerts":true,"method":"system","onSleep":true})");
}

TEST_F(SpaceFoldersTest, ElectronSpaceWithoutPrivateHomeLinksFoldersButNotShellFiles)
{
    fillUserHome();
    Space space = sampleSpace(AppEngine::Electron);
    space.options.privateHomeFolder = true;
    SpaceBuilder::prepareFolders(space);
    // Without this link from the first run, finding .zshrc gone after the second would prove
    // nothing about removal.
    ASSERT_TRUE(isLink(privateHome(space) / ".zshrc"));

    space.options.privateHomeFolder = false;
    space.options.separateCommandLineTools = false;
    SpaceBuilder::prepareFolders(space);
    EXPECT_TRUE(fs::is_directory(spaceFolderURL(space) / "Data"));
    EXPECT_TRUE(isLink(privateHome(space) / "Downloads"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(privateHome(space) / ".zshrc")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(privateHome(space) / ".config/git")));
}

TEST_F(SpaceFoldersTest, UnsharedUserFoldersBecomeEmptyFoldersAndLibraryLinksStay)
{
    fillUserHome();
    Space space = sampleSpace();
    SpaceBuilder::prepareFolders(space);
    space.options.shareUserFolders = false;
    SpaceBuilder::prepareFolders(space);

    const fs::path home = privateHome(space);
    for (const char* folder :
         {"Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Public"}) {
        // The user's own folders are empty as well, so the next check alone would also pass
        // through a link to them.
        EXPECT_FALSE(isLink(home / folder)) << folder;
        EXPECT_TRUE(fs::is_directory(home / folder) && fs::is_empty(home / folder)) << folder;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / ".zshrc")));
    EXPECT_TRUE(isLink(home / "Library/Keychains"));
    EXPECT_TRUE(isLink(home / "Library/Fonts"));
    // The user's own folders were never touched.
    EXPECT_TRUE(fs::is_directory(m_env.home() / "Documents"));
}

TEST_F(SpaceFoldersTest, SpaceDataWinsOverLinksAndExistingLinksStay)
{
    fillUserHome();
    const Space space = sampleSpace();
    const fs::path home = privateHome(space);
    // What the Space holds before the build: a folder with a file, an empty folder, a link of its
    // own and a shell file. Only the empty folder may give way to a link, since nothing is lost
    // with it.
    fs::create_directories(home / "Documents");
    m_env.writeFile(home.lexically_relative(m_env.root()) / "Documents/mine.txt", "kept");
    fs::create_directories(home / "Music");
    fs::create_directories(home / "Library");
    fs::create_symlink("/somewhere/else", home / "Library/Fonts");
    m_env.writeFile(home.lexically_relative(m_env.root()) / ".zshrc", "own file");

    SpaceBuilder::prepareFolders(space);
    EXPECT_FALSE(isLink(home / "Documents"));
    EXPECT_EQ(readFile(home / "Documents/mine.txt"), "kept");
    EXPECT_TRUE(isLink(home / "Music"));
    EXPECT_EQ(fs::read_symlink(home / "Library/Fonts"), "/somewhere/else");
    EXPECT_EQ(readFile(home / ".zshrc"), "own file");
}

TEST_F(SpaceFoldersTest, MutedUntilHoldsWholeUnixSeconds)
{
    using namespace std::chrono;
    struct Case {
        std::optional<Date> mutedUntil;
        std::string text;
    };
    // The fraction is cut off, not rounded: 1700000000.999 gives 1700000000, and -2 + 0.5 = -1.5
    // gives -1, where rounding down would give -2. The last value does not fit in 32 bits. No line
    // end follows the number.
    const Case cases[] = {
        {std::nullopt, ""},
        {Date(seconds(1700000000) + milliseconds(999)), "1700000000"},
        {Date(seconds(-2) + milliseconds(500)), "-1"}, // toward zero, before 1970
        {kDistantFuture, "64092211200"},
    };
    for (const auto& c : cases) {
        Space space = sampleSpace();
        space.mutedUntil = c.mutedUntil;
        SpaceBuilder::writeMutedUntil(space);
        EXPECT_EQ(readFile(spaceFolderURL(space) / "muted-until"), c.text);
    }
}

TEST_F(SpaceFoldersTest, LockFileHoldsTheSpaceLockPrivately)
{
    Space space = sampleSpace();
    space.lock = SpaceLock{};
    space.lock->afterMinutes = 15;
    SpaceBuilder::writeLockFile(space);
    const fs::path file = spaceFolderURL(space) / "lock.json";
    EXPECT_EQ(readFile(file), SpaceLock::lockFileData(*space.lock));
    // The file can hold a passcode hash, so it is closed to everyone but its owner.
    EXPECT_EQ(mode(file), 0600u);
}

TEST_F(SpaceFoldersTest, AnUnwritableSpaceFolderFailsThePreparation)
{
    const Space space = sampleSpace();
    // A file where the Spaces folder should be.
    m_env.writeFile(fs::path("ovl/Support/Spaces"), "not a folder");
    // Nothing can be made below a plain file, and that error has to reach the caller.
    EXPECT_THROW(SpaceBuilder::prepareFolders(space), platform::FileError);
}

TEST_F(SpaceFoldersTest, LinksPlantedInsideASpaceAreNeverFollowed)
{
    // A link the copy itself (or anyone with the user's files) puts where the build
    // makes a folder must not take a new folder, a change of mode or a written file
    // anywhere else.
    fillUserHome();
    // Every planted link points here, so comparing now() with made() after each case shows whether
    // the build went through one.
    const test::DecoyFolder decoy(m_env.root() / "decoy");
    Space space = sampleSpace(AppEngine::Electron);
    space.options.privateHomeFolder = true;
    const fs::path spaceFolder = spaceFolderURL(space);
    const fs::path commandLine = commandLineRootURL() / space.cliSlug;
    struct Case {
        fs::path planted;
        bool failsTheBuild;
    };
    const Case cases[] = {
        {spaceFolder, true},
        {spaceFolder / "Data", true},
        {spaceFolder / "Home", true},
        {spaceFolder / "Home/Library", true},
        {spaceFolder / "Home/Library/Caches", true},
        {spaceFolder / "Home/.config", false}, // only the link inside is given up
        {commandLine, true},
        {commandLine / "claude", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        // The case before left its link and perhaps half a build, and create_symlink throws if the
        // path is taken. remove_all deletes a link itself, not its target, so the decoy outlives
        // this step.
        fs::remove_all(spaceFolder);
        fs::remove_all(commandLine);
        // Only the parents are real folders: for Home/Library/Caches the build passes through the
        // Space's folder, Home and Library before it meets the link.
        fs::create_directories(c.planted.parent_path());
        fs::create_symlink(decoy.path(), c.planted);
        if (c.failsTheBuild)
            EXPECT_THROW(SpaceBuilder::prepareFolders(space), platform::FileError);
        else
            EXPECT_NO_THROW(SpaceBuilder::prepareFolders(space));
        EXPECT_TRUE(isLink(c.planted)) << "the link is left as it is";
        // Both writers put their file straight into the Space's folder, so they are tried when
        // that folder is itself the link.
        if (c.planted == spaceFolder) {
            EXPECT_THROW(SpaceBuilder::writeMutedUntil(space), platform::FileError);
            EXPECT_THROW(SpaceBuilder::writeLockFile(space), platform::FileError);
        }
        EXPECT_EQ(decoy.now(), decoy.made());
    }
}

} // namespace
