/*
 * Checks that cloneItem gives a faithful copy whether the file system shares blocks or the data
 * has to be copied, and that removeTree deletes a tree without touching what its links point at.
 * makeTree builds the source, and expectSameTree compares it with the result entry by entry.
 * Permission failures are provoked in a run without privileges, whose return value tells the
 * expected error from another one or from success. The last test mounts a file system of its own,
 * so that sharing can be confirmed from the extents on disk.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "platform/Clone.h"
#include "platform/FileError.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// lstat describes a link itself, so dangling links can be examined and a link copied as a file
// shows up in the mode.
struct stat statOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Sets access and modification time alike. With link set, the time goes to the link itself;
// following a dangling link would fail for want of a target.
void setMtime(const fs::path& path, time_t seconds, bool link = false)
{
    const std::array<timespec, 2> times{timespec{seconds, 0}, timespec{seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times.data(), link ? AT_SYMLINK_NOFOLLOW : 0);
}

// A small bundle-like tree with the cases a copy must keep: modes, links of every
// kind, an empty folder, a non-ASCII name and a folder that is not writable.
fs::path makeTree(const test::TestEnvironment& env, const fs::path& at)
{
    fs::create_directories(at / "Contents/MacOS");
    fs::create_directories(at / "Contents/Empty");
    fs::create_directories(at / "Contents/Resources/Caf\u00e9");
    // The 3 MiB are 768 blocks of 4096 bytes, each beginning with a letter that moves on from
    // block to block, so a lost or shifted block changes the contents.
    std::string big(3 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + (i / 4096) % 26);
    env.writeFile(fs::relative(at / "Contents/MacOS/app", env.root()), "#!/bin/sh\necho hi\n");
    env.writeFile(fs::relative(at / "Contents/Resources/Caf\u00e9/big.bin", env.root()), big);
    env.writeFile(fs::relative(at / "Contents/secret", env.root()), "token");
    ::chmod((at / "Contents/MacOS/app").c_str(), 0755);
    ::chmod((at / "Contents/secret").c_str(), 0600);
    fs::create_symlink("MacOS/app", at / "Contents/link-to-file");
    fs::create_symlink("Resources", at / "Contents/link-to-folder");
    fs::create_symlink("/nonexistent/target", at / "Contents/dangling");
    setMtime(at / "Contents/secret", 1'000'000'000);
    setMtime(at / "Contents/dangling", 1'100'000'000, true);
    ::chmod((at / "Contents/Empty").c_str(), 0700);
    // The time is set after the folder has been filled, because adding entries would change it
    // again. Taking away write permission comes last for a similar reason: an ordinary user could
    // add nothing afterwards.
    setMtime(at / "Contents/Resources", 1'200'000'000);
    ::chmod((at / "Contents/Resources").c_str(), 0555);
    return at;
}

// Walks the first tree and looks up each relative path in the second, without descending into
// linked folders. The two top folders themselves are not compared, and times count in whole
// seconds.
void expectSameTree(const fs::path& a, const fs::path& b)
{
    std::vector<fs::path> seen;
    for (auto it = fs::recursive_directory_iterator(a); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = it->path().lexically_relative(a);
        seen.push_back(rel);
        const struct stat sa = statOf(it->path());
        const struct stat sb = statOf(b / rel);
        // st_mode holds the file type along with the permission bits, so this also fails when a
        // link or a folder was copied as something else.
        EXPECT_EQ(sa.st_mode, sb.st_mode) << rel;
        EXPECT_EQ(sa.st_mtim.tv_sec, sb.st_mtim.tv_sec) << rel;
        if (S_ISLNK(sa.st_mode)) {
            EXPECT_EQ(fs::read_symlink(it->path()), fs::read_symlink(b / rel)) << rel;
        } else if (S_ISREG(sa.st_mode)) {
            EXPECT_EQ(test::readFile(it->path()), test::readFile(b / rel)) << rel;
        }
    }
    // The loop above notices only what is missing or different in the second tree; counting its
    // entries catches anything extra.
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(b); it != fs::recursive_directory_iterator(); ++it)
        ++count;
    EXPECT_EQ(count, seen.size()) << "the copy holds exactly what the source holds";
}

// Asks the kernel for the file's extents and answers true only if those returned, at most 16, are
// all marked as shared. A file that cannot be opened or mapped, or has no extents, gives false.
bool sharesExtents(const fs::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    // The kernel writes a fiemap header followed directly by the extents, so one buffer holds
    // both, aligned for the header because it is accessed through a cast.
    alignas(fiemap) std::array<char, sizeof(fiemap) + 16 * sizeof(fiemap_extent)> buffer{};
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    map->fm_length = FIEMAP_MAX_OFFSET;
    // Freshly written data may not have its place on disk yet; this flag has it flushed before the
    // extents are reported.
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 16;
    const bool ok = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
    ::close(fd);
    if (!ok || map->fm_mapped_extents == 0)
        return false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
        if (!(map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED))
            return false;
    return true;
}

class CloneTest : public test::IsolatedTest {};

TEST_F(CloneTest, CopiesATreeKeepingModesLinksAndTimes)
{
    const fs::path source = makeTree(m_env, m_env.root() / "Source.app");
    const fs::path destination = m_env.root() / "Copy.app";

    const auto outcome = platform::cloneItem(source, destination);

    expectSameTree(source, destination);
    // Whether blocks can be shared depends on where the tests run, so a refusal is accepted when
    // its errno is one of those a file system without sharing gives. The copy must be complete
    // either way.
    if (!outcome.cloned) {
        EXPECT_TRUE(outcome.cloneErrno == EOPNOTSUPP || outcome.cloneErrno == EINVAL ||
                    outcome.cloneErrno == EXDEV)
            << "unexpected clone refusal: " << outcome.cloneErrno;
    }
}

TEST_F(CloneTest, ClonesASingleFileAndASymlink)
{
    const fs::path file = m_env.writeFile("one.txt", "hello");
    ::chmod(file.c_str(), 0640);
    platform::cloneItem(file, m_env.root() / "two.txt");
    EXPECT_EQ(test::readFile(m_env.root() / "two.txt"), "hello");
    EXPECT_EQ(statOf(m_env.root() / "two.txt").st_mode & 07777, 0640u);

    fs::create_symlink("one.txt", m_env.root() / "link");
    // A link given as the source is copied as a link with its target text unchanged, not followed
    // to the file behind it.
    platform::cloneItem(m_env.root() / "link", m_env.root() / "link2");
    EXPECT_TRUE(fs::is_symlink(m_env.root() / "link2"));
    EXPECT_EQ(fs::read_symlink(m_env.root() / "link2"), "one.txt");
}

TEST_F(CloneTest, ExistingDestinationIsRefusedAndLeftAlone)
{
    const fs::path source = m_env.writeFile("a/file", "new");
    const fs::path destination = m_env.writeFile("b/file", "old");
    try {
        platform::cloneItem(source, destination);
        FAIL() << "an existing destination must be refused";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), EEXIST);
    }
    // The two files hold different texts, so this shows that the refusal came before anything was
    // written to the destination.
    EXPECT_EQ(test::readFile(destination), "old");
}

TEST_F(CloneTest, MissingSourceOrParentFails)
{
    const fs::path source = m_env.writeFile("a/file", "x");
    // The first pair lacks the source and the second the folder to copy into; both report ENOENT
    // and leave nothing at the destination.
    for (const auto& [from, to] : std::vector<std::pair<fs::path, fs::path>>{
             {m_env.root() / "absent", m_env.root() / "dest"},
             {source, m_env.root() / "no-parent" / "dest"},
         }) {
        try {
            platform::cloneItem(from, to);
            ADD_FAILURE() << from << " -> " << to << " should fail";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.code(), ENOENT) << error.what();
        }
        EXPECT_FALSE(fs::exists(to));
    }
}

TEST_F(CloneTest, CrossDeviceFallsBackToCopying)
{
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm on this machine";
    std::string pattern = "/dev/shm/ovl-clone-XXXXXX";
    // mkdtemp replaces the X characters inside the string's own buffer, so the path may be taken
    // from it only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path other = pattern;
    std::ofstream(other / "data.bin") << std::string(100000, 'q');
    fs::create_directories(other / "sub");
    std::ofstream(other / "sub/inner") << "inner";

    const fs::path destination = m_env.root() / "from-shm";
    const auto outcome = platform::cloneItem(other, destination);
    expectSameTree(other, destination);
    // The source lies on a different file system from the test's folder, where blocks cannot be
    // shared, so the outcome must report a copy and the errno that ruled out the clone.
    EXPECT_FALSE(outcome.cloned);
    EXPECT_NE(outcome.cloneErrno, 0);
    fs::remove_all(other);
}

// Files are copied on several threads while the tree is still walked: a file that
// fails, whether the last of a few or early among many, fails the copy, and no thread
// may go on making files in the copy that is removed.
TEST_F(CloneTest, UnreadableFileFailsAndRemovesThePartialCopy)
{
    struct Tree {
        std::vector<std::string> files;
        std::vector<std::string> unreadable;
    };
    // Of the 2000 files, the sixth of folder 0 and the last of folder 19 are unreadable, so the
    // list holds failures near both of its ends.
    Tree many{{}, {"0/5", "19/99"}};
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 100; ++file)
            many.files.push_back(std::to_string(folder) + "/" + std::to_string(file));
    const std::vector<Tree> trees = {{{"a-readable", "z-private"}, {"z-private"}}, many};
    const fs::path target = m_env.makeFolder("target");
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const fs::path source = m_env.makeFolder("src" + std::to_string(i));
        for (const auto& file : trees[i].files)
            m_env.writeFile(fs::relative(source / file, m_env.root()), "data");
        test::openToOthers(m_env.root().string());
        // Mode 0600 shuts out the run without privileges, while the target folder is opened to
        // everyone so that creating the copy cannot be what fails.
        for (const auto& file : trees[i].unreadable)
            ::chmod((source / file).c_str(), 0600);
        ::chmod(target.c_str(), 0777);
        const fs::path copy = target / ("copy" + std::to_string(i));

        const int result = test::runWithoutPrivileges([&] {
            try {
                platform::cloneItem(source, copy);
            } catch (const platform::FileError& error) {
                return error.code() == EACCES ? 0 : 2;
            }
            return 1;
        });
        EXPECT_EQ(result, 0) << "expected EACCES (0), another error (2) or success (1)";
        EXPECT_FALSE(fs::exists(copy)) << "a failed copy leaves nothing behind";
    }
}

TEST_F(CloneTest, ReadOnlyDestinationFolderFails)
{
    const fs::path source = m_env.writeFile("src/file", "x");
    const fs::path target = m_env.makeFolder("locked");
    // The source stays readable to the run without privileges, so the EACCES has to come from the
    // destination folder, which lacks write permission.
    test::openToOthers(m_env.root().string());
    ::chmod(target.c_str(), 0555);
    const int result = test::runWithoutPrivileges([&] {
        try {
            platform::cloneItem(source, target / "file");
        } catch (const platform::FileError& error) {
            return error.code() == EACCES ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
}

// Removal goes through links, never into what they point at, and leaves nothing of
// a tree, whatever its shape; a folder it may not change stops it with the error.
TEST_F(CloneTest, RemovingATreeTakesEverythingButWhatItsLinksPointAt)
{
    const fs::path outside = m_env.writeFile("outside/kept", "kept");
    const fs::path tree = makeTree(m_env, m_env.root() / "Tree.app");
    for (int folder = 0; folder < 30; ++folder)
        for (int file = 0; file < 10; ++file)
            m_env.writeFile("Tree.app/Contents/Many/" + std::to_string(folder) + "/" + std::to_string(file),
                            "x");
    fs::create_symlink(outside.parent_path(), tree / "Contents/outside-folder");
    fs::create_symlink(outside, tree / "Contents/outside-file");
    const fs::path file = m_env.writeFile("single", "x");
    const fs::path link = m_env.root() / "link";
    fs::create_symlink(outside, link);

    for (const fs::path& path : {tree, file, link, m_env.root() / "absent"}) {
        // Starting with an error set shows that removeTree clears it on success, which includes a
        // path that does not exist.
        std::error_code error = std::make_error_code(std::errc::io_error);
        platform::removeTree(path, error);
        EXPECT_FALSE(error) << path << ": " << error.message();
        // Asking about the link itself matters here, since following a leftover link whose target
        // is gone would make it look removed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_EQ(test::readFile(outside), "kept");

    // writeFile returns the path of the file, so going up two levels gives the outer "locked"
    // folder.
    const fs::path locked = m_env.writeFile("locked/inner/file", "x").parent_path().parent_path();
    test::openToOthers(m_env.root().string());
    ::chmod(locked.c_str(), 0777);
    ::chmod((locked / "inner").c_str(), 0555);
    // Only "inner" refuses changes, so the removal gets through the outer folder and fails at the
    // file inside, which must still be there afterwards.
    const int result = test::runWithoutPrivileges([&] {
        std::error_code error;
        platform::removeTree(locked, error);
        return error == std::errc::permission_denied ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "a folder that may not be changed fails the removal";
    EXPECT_TRUE(fs::exists(locked / "inner/file"));
}

// Real block sharing needs a file system with reflinks; one is made from an image
// file when the test may mount (it runs as root under the test command).
class ReflinkVolume {
public:
    // Does not throw when mounting is impossible but keeps the reason, so callers must ask
    // mounted() before using path(); an unmounted path would be an ordinary folder or nothing at
    // all.
    explicit ReflinkVolume(const fs::path& base) : m_image(base / "xfs.img"), m_mount(base / "xfs")
    {
        if (::geteuid() != 0 || std::system("command -v mkfs.xfs >/dev/null 2>&1") != 0) {
            m_reason = "mounting a reflink file system needs root and mkfs.xfs";
            return;
        }
        fs::create_directories(m_mount);
        // The steps are joined with && so that a failure stops the rest and gives a nonzero
        // result. truncate makes a sparse file, which takes up little of its 300 MB on disk.
        const std::string cmd = "truncate -s 300M '" + m_image.string() + "' && mkfs.xfs -q -m reflink=1 '" +
                                m_image.string() + "' && mount -o loop '" + m_image.string() + "' '" +
                                m_mount.string() + "'";
        if (std::system(cmd.c_str()) != 0) {
            m_reason = "could not mount an XFS image (no loop devices?)";
            return;
        }
        m_mounted = true;
    }
    ~ReflinkVolume()
    {
        // Unmounting comes before the image is deleted and happens only after a successful mount.
        // MNT_DETACH lets it go through even if something in the volume is still open.
        if (m_mounted)
            ::umount2(m_mount.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove(m_image, ignored);
    }
    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }
    const fs::path& path() const { return m_mount; }

private:
    fs::path m_image, m_mount;
    bool m_mounted = false;
    std::string m_reason;
};

TEST_F(CloneTest, SharesBlocksOnAReflinkFileSystem)
{
    // As a local object the volume is unmounted when the test body ends, before the fixture and
    // the folder around it are torn down.
    ReflinkVolume volume(m_env.root());
    if (!volume.mounted())
        GTEST_SKIP() << volume.reason();
    // Source and copy both lie inside the volume because blocks can be shared only within one file
    // system.
    const fs::path source = volume.path() / "Source.app";
    fs::create_directories(source / "Contents");
    std::ofstream(source / "Contents/blob") << std::string(1 << 20, 'r');
    fs::create_symlink("blob", source / "Contents/alias");

    const auto outcome = platform::cloneItem(source, volume.path() / "Copy.app");
    EXPECT_TRUE(outcome.cloned) << "clone refused: " << outcome.cloneErrno;
    EXPECT_EQ(outcome.cloneErrno, 0);
    expectSameTree(source, volume.path() / "Copy.app");
    // The outcome is cloneItem's own word; this checks independently on disk that the copied
    // file's blocks are shared.
    EXPECT_TRUE(sharesExtents(volume.path() / "Copy.app/Contents/blob"));
}

} // namespace
