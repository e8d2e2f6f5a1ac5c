/*
 * Checks that atomic writes replace a file as a whole, with the right permission bits, and leave
 * the old file and no temporary one when they fail. The tests write through the platform
 * functions, then look at contents, mode, inode and the number of entries in the folder. Failures
 * arrive as FileError carrying an errno value.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/FolderHandle.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// The mask keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
// type. stat follows links, so a link reports its target's mode.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

size_t entriesIn(const fs::path& folder)
{
    // Directory iteration includes hidden names but not "." and "..", so a forgotten temporary
    // file raises the count whatever it is called.
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class AtomicFileTest : public test::IsolatedTest {};

TEST_F(AtomicFileTest, CreatesWithGivenModeThenKeepsModeOnReplace)
{
    const fs::path file = m_env.makeFolder("w") / "registry.json";
    platform::writeFileAtomically(file, "first", 0600);
    EXPECT_EQ(test::readFile(file), "first");
    EXPECT_EQ(modeOf(file), 0600u);

    ::chmod(file.c_str(), 0640);
    // The 0600 given here differs from the file's present 0640 on purpose: this function's mode
    // argument counts only when the file is new.
    platform::writeFileAtomically(file, "second", 0600);
    EXPECT_EQ(test::readFile(file), "second");
    EXPECT_EQ(modeOf(file), 0640u) << "an existing file keeps its permission bits";
    EXPECT_EQ(entriesIn(file.parent_path()), 1u) << "no temporary file is left behind";
}

TEST_F(AtomicFileTest, ForcedModeAppliesToExistingFile)
{
    const fs::path file = m_env.writeFile("lock.json", "old");
    ::chmod(file.c_str(), 0644);
    platform::writeFileAtomicallyWithMode(file, "{}", 0600);
    EXPECT_EQ(test::readFile(file), "{}");
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(AtomicFileTest, DefaultModeFollowsUmask)
{
    // With a umask of 027 the usual 0666 becomes 0640. The umask belongs to the whole process, so
    // it is put back before the checks.
    const mode_t old = ::umask(027);
    const fs::path file = m_env.makeFolder("u") / "plain";
    platform::writeFileAtomically(file, "x");
    ::umask(old);
    EXPECT_EQ(modeOf(file), 0640u);
}

TEST_F(AtomicFileTest, EmptyContentsMakeAnEmptyFile)
{
    const fs::path file = m_env.root() / "muted-until";
    platform::writeFileAtomically(file, "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(AtomicFileTest, MissingParentFailsWithNoFileLeft)
{
    const fs::path file = m_env.root() / "absent" / "file";
    try {
        platform::writeFileAtomically(file, "x");
        FAIL() << "writing into a missing folder must fail";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("absent/file"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(AtomicFileTest, ReadOnlyFolderFailsAndKeepsTheOldFile)
{
    const fs::path folder = m_env.makeFolder("ro");
    const fs::path file = m_env.writeFile("ro/settings.plist", "old");
    test::openToOthers(m_env.root().string());
    ::chmod(folder.c_str(), 0555);
    ::chmod(file.c_str(), 0666);

    // Root passes over permission bits, so the attempt runs without privileges. The file itself is
    // open to writing for everyone and only its folder refuses, so writing in place would succeed
    // and give 1, while a replacement needs the folder and gets EACCES.
    const int result = test::runWithoutPrivileges([&] {
        try {
            platform::writeFileAtomically(file, "new");
        } catch (const platform::FileError& error) {
            return error.code() == EACCES ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0) << "expected EACCES (0), another error (2) or success (1)";
    EXPECT_EQ(test::readFile(file), "old");
    EXPECT_EQ(entriesIn(folder), 1u);
}

TEST_F(AtomicFileTest, AFileThatAlreadySaysTheSameIsLeftAloneAndAnyOtherReplaced)
{
    struct Case {
        const char* name;
        const char* before; // nullptr: a link to a file holding the new text
        bool left;
    };
    const Case cases[] = {
        {"the same text", "1700000000", true},
        {"an empty file", "", false},
        {"a longer text that starts the same", "17000000001", false},
        {"a shorter one", "170000000", false},
        {"a link to a file that says the same", nullptr, false},
    };
    const fs::path folder = m_env.makeFolder("space");
    const auto handle = platform::FolderHandle::openRoot(folder);
    const fs::path elsewhere = m_env.writeFile("elsewhere", "1700000000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "muted-until";
        fs::remove(file);
        if (c.before)
            m_env.writeFile("space/muted-until", c.before);
        else
            fs::create_symlink(elsewhere, file);
        struct stat before {};
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);

        platform::writeFileAtomicallyIfChanged(handle, "muted-until", "1700000000");
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        // The old file still exists while its replacement is made, so the two cannot share an
        // inode number; an equal number means the file was left alone. lstat reports the link
        // itself, so the link case compares the link with the regular file that takes its place.
        EXPECT_EQ(after.st_ino == before.st_ino, c.left);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(test::readFile(file), "1700000000");
    }
    // Replacing the link must not write through it, and the target's text must stay as it was.
    EXPECT_EQ(test::readFile(elsewhere), "1700000000");
    EXPECT_EQ(entriesIn(folder), 1u);
}

} // namespace
