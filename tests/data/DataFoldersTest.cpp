/*
 * Checks how BackupManager names, clones and copies out the folders of a Space. A Space has two of
 * them, one for the app's data and one for its command-line logins, and the tests fill them with
 * small files and look at what arrives. Folder names and command-line slugs follow different rules
 * about what counts as taken, so they are tested apart. Where a call must fail for want of rights,
 * it runs without privileges.
 */
#include "DataFixtures.h"
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "data/BackupManager.h"
#include "model/Folders.h"
#include "platform/FileError.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class DataFoldersTest : public test::IsolatedTest {
protected:
    fs::path spacesFolder() const { return supportRootURL() / "Spaces"; }
};

TEST_F(DataFoldersTest, FolderNamesJoinAppAndSpaceAndAvoidRegistryAndDisk)
{
    const Space chrome = test::makeSpace("Google Chrome", "Client Two");
    EXPECT_EQ(BackupManager::makeFolderName(chrome, {}), "Google-Chrome-Client-Two");

    Space registered = test::makeSpace("Other", "x");
    // Differs from the wanted name in case alone and still counts as taken, hence the "-2".
    registered.folderName = "google-chrome-client-two";
    EXPECT_EQ(BackupManager::makeFolderName(chrome, {registered}), "Google-Chrome-Client-Two-2");

    // A folder left on disk without a Space counts as taken too, numbers included.
    fs::create_directories(spacesFolder() / "Google-Chrome-Client-Two");
    // With the plain name and "-2" both on disk, counting goes on to 3, although no registered
    // Space is passed.
    fs::create_directories(spacesFolder() / "Google-Chrome-Client-Two-2");
    EXPECT_EQ(BackupManager::makeFolderName(chrome, {}), "Google-Chrome-Client-Two-3");

    EXPECT_TRUE(BackupManager::isFolderNameTaken("GOOGLE-chrome-client-two", {"google-chrome-client-two"}));
    EXPECT_FALSE(BackupManager::isFolderNameTaken("Free", {"google-chrome-client-two"}));

    // Characters that cannot stand in a file name are replaced before the blanks.
    EXPECT_EQ(BackupManager::makeFolderName(test::makeSpace("A/B", "c:d e"), {}), "A-B-c-d-e");
}

TEST_F(DataFoldersTest, CommandLineSlugsAvoidOtherSpacesAndReservedWords)
{
    Space work = test::makeSpace("Slack", "Work");
    Space space = test::makeSpace("Slack", "Other");
    // Holds the word used when a name yields no slug, so that this fallback has to be numbered
    // too.
    space.cliSlug = "space";
    // `excluding` is the Space whose own slug does not stand in its way, as when it is given a
    // slug anew.
    struct Case {
        std::string name;
        std::vector<Space> spaces;
        std::optional<Uuid> excluding;
        std::string expected;
    };
    // "List" and "open" are words the command keeps for itself, so they get "-2" even with no
    // Spaces. "Work" is taken by `work` unless that Space is the excluded one. An empty name falls
    // back to "space", and "!!!" does too, which becomes "space-2" because `space` has it.
    const std::vector<Case> cases = {
        {"List", {}, std::nullopt, "list-2"},     {"open", {}, std::nullopt, "open-2"},
        {"Work", {work}, std::nullopt, "work-2"}, {"Work", {work}, work.id, "work"},
        {"", {}, std::nullopt, "space"},          {"!!!", {space}, std::nullopt, "space-2"},
        {"Work", {}, std::nullopt, "work"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupManager::makeCLISlug(c.name, c.spaces, c.excluding), c.expected) << c.name;

    // Slugs are compared exactly and never on disk.
    fs::create_directories(commandLineRootURL() / "work");
    // Neither the slug "Work", which differs in case, nor the folder named work forces a number.
    // Folder names above behave the other way in both respects.
    Space upper = work;
    upper.cliSlug = "Work";
    EXPECT_EQ(BackupManager::makeCLISlug("Work", {upper}), "work");
}

TEST_F(DataFoldersTest, DuplicateClonesBothFoldersAndDropsSingleInstanceMarks)
{
    const Space original = test::makeSpace("Chrome", "Work");
    const Space copy = test::makeSpace("Chrome", "Work 2");
    const fs::path data = spaceFolderURL(original) / "Data";
    fs::create_directories(data / "Default");
    for (const char* mark : {"SingletonLock", "SingletonCookie", "RunningChromeVersion"})
        fs::create_symlink("host-1234", data / mark);
    // A plain file is enough here, since the mark is known by its name.
    m_env.writeFile(data / "SingletonSocket", "");
    m_env.writeFile(data / "Default/Cookies", "session");
    m_env.writeFile(BackupManager::commandLineFolderURL(original) / "gh/hosts.yml", "token");
    // Something stale under the new slug is replaced, not merged into.
    m_env.writeFile(BackupManager::commandLineFolderURL(copy) / "stale", "old");

    BackupManager::duplicateData(original, copy);

    const fs::path copied = spaceFolderURL(copy) / "Data";
    EXPECT_EQ(test::readFile(copied / "Default/Cookies"), "session");
    EXPECT_EQ(test::readFile(BackupManager::commandLineFolderURL(copy) / "gh/hosts.yml"), "token");
    EXPECT_FALSE(fs::exists(BackupManager::commandLineFolderURL(copy) / "stale"));
    // The names come from the class's own list, and the original must still have them all: a mark
    // added to that list has to be created above as well.
    for (std::string_view mark : BackupManager::kSingleInstanceFiles) {
        // The marks are links to a target that does not exist, so a check that follows them would
        // report them missing even if they had been copied.
        EXPECT_FALSE(fs::exists(fs::symlink_status(copied / mark))) << mark;
        EXPECT_TRUE(fs::exists(fs::symlink_status(data / mark))) << mark << " stays with the original";
    }
}

TEST_F(DataFoldersTest, DuplicateOfASpaceWithoutFoldersMakesNothing)
{
    const Space original = test::makeSpace("Chrome", "Empty");
    const Space copy = test::makeSpace("Chrome", "Empty 2");
    BackupManager::duplicateData(original, copy);
    // The folder for all Spaces may be there; what must not appear is a folder for the copy.
    EXPECT_TRUE(fs::is_directory(spacesFolder()));
    EXPECT_FALSE(fs::exists(spaceFolderURL(copy)));
    EXPECT_FALSE(fs::exists(BackupManager::commandLineFolderURL(copy)));
}

TEST_F(DataFoldersTest, CopyOutNumbersTheFolderAndCopiesWhatExists)
{
    const Space work = test::makeSpace("Slack", "Work");
    m_env.writeFile(spaceFolderURL(work) / "Data/Cookies", "c");
    m_env.writeFile(BackupManager::commandLineFolderURL(work) / "claude/settings.json", "{}");
    const fs::path chosen = m_env.makeFolder("chosen");
    m_env.writeFile("chosen/Slack \u00b7 Work Data", "a file of the user's");

    const fs::path made = BackupManager::copyDataOut(work, chosen);
    // A plain file already bears the wanted name, so the new folder gets "2" and the file keeps
    // its contents.
    EXPECT_EQ(made, chosen / "Slack \u00b7 Work Data 2");
    EXPECT_EQ(test::readFile(made / "App Data/Data/Cookies"), "c");
    EXPECT_EQ(test::readFile(made / "Command-line Logins/claude/settings.json"), "{}");
    EXPECT_EQ(test::readFile(chosen / "Slack \u00b7 Work Data"), "a file of the user's");

    const Space empty = test::makeSpace("Slack", "Nothing");
    // Neither folder exists for this Space, and the result is an empty folder, not an error.
    const fs::path bare = BackupManager::copyDataOut(empty, chosen);
    EXPECT_EQ(bare, chosen / "Slack \u00b7 Nothing Data");
    EXPECT_TRUE(fs::is_directory(bare));
    EXPECT_TRUE(fs::is_empty(bare));
}

TEST_F(DataFoldersTest, FailedCopyOutLeavesNoFolder)
{
    const Space work = test::makeSpace("Slack", "Work");
    m_env.writeFile(spaceFolderURL(work) / "Data/Cookies", "c");
    const fs::path secret =
        m_env.writeFile(BackupManager::commandLineFolderURL(work) / "gh/hosts.yml", "token");
    const fs::path chosen = m_env.makeFolder("chosen");
    // The chosen folder is opened to 0777 while the login is kept at 0600, so the failure comes
    // from reading the login and not from writing the copy.
    test::openToOthers(m_env.root().string());
    ::chmod(secret.c_str(), 0600);
    ::chmod(chosen.c_str(), 0777);

    // Yields 0 for the expected FileError and 1 if the copy went through.
    const int result = test::runWithoutPrivileges([&] {
        try {
            BackupManager::copyDataOut(work, chosen);
        } catch (const platform::FileError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(result, 0) << "the unreadable login must fail the copy";
    // Whatever had been copied before the failure must be gone again, the numbered folder
    // included.
    EXPECT_TRUE(fs::is_empty(chosen));
}

} // namespace
