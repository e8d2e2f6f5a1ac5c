/*
 * Backs up Spaces with BackupManager::backUp, brings them back with BackupManager::restore, and
 * checks what the archive holds and what is left on disk after success or failure.
 * BackupTest::SetUp installs a small app and fills in a Space's record and folders, so the tests
 * share one complete starting state. Archives are inspected by unpacking them into numbered
 * folders beside them. RestoreRefusalTest adds handmade zips with altered manifests; a refused
 * restore must leave the import folder empty and no new Space folder. Full disks are played
 * through with a small tmpfs, where mounting one is permitted.
 */
#include "ChildProcess.h"
#include "DataFixtures.h"
#include "FixtureBundle.h"
#include "GTestSupport.h"

#include "builder/Shell.h"
#include "data/BackupManager.h"
#include "model/Folders.h"
#include "model/lock/Json.h"
#include "platform/FileError.h"
#include "platform/WorkFolder.h"
#include "platform/ZipArchive.h"

#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;
using test::writeZip;
using test::ZipEntry;

namespace {

// What an archive holds, unpacked into a fresh folder: each path below the top.
fs::path unpacked(const fs::path& file)
{
    // The counter runs on over all calls, so two readings of one archive get unpacked-1 and
    // unpacked-2, and files from the first cannot pass for files of the second.
    static int count = 0;
    const fs::path folder = file.parent_path() / ("unpacked-" + std::to_string(++count));
    fs::create_directories(folder);
    platform::unzipInto(file, folder);
    return folder;
}

// Lists folders as well as files, relative to the unpacked top. The iterator does not walk into
// linked folders, so Home/Downloads, a link to /tmp, is one entry and /tmp stays out of the list.
std::set<std::string> archiveEntries(const fs::path& file)
{
    const fs::path folder = unpacked(file);
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

std::string archivedFile(const fs::path& file, const std::string& wanted)
{
    return test::readFile(unpacked(file) / wanted);
}

std::string randomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so a file of
    // them takes about as much room in an archive as on disk.
    std::mt19937_64 generator(42);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = char(generator());
    return bytes;
}

// A small file system of its own, to run out of room on.
class SmallVolume {
public:
    SmallVolume(const fs::path& folder, const std::string& size) : m_folder(folder)
    {
        fs::create_directories(folder);
        // Mounting needs privileges the test run may lack. The failure is kept rather than thrown,
        // so a test has to ask mounted() before it relies on the size limit.
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallVolume()
    {
        // MNT_DETACH takes the volume out of the tree at once, even if a file on it is still open,
        // so the folder can be cleared away afterwards. Without a mount of our own there is
        // nothing to undo.
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

class BackupTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        test::FixtureBundle slack;
        slack.bundleName = "Slack";
        slack.bundleID = "com.tinyspeck.slackmacgap";
        slack.version = "4.41";
        slack.build = "441";
        m_app = slack.write(m_env.home() / "Applications");

        m_space = test::makeSpace("Slack", "Work", slack.bundleID, AppEngine::Electron);
        // From here on the record gets values that must survive a restore, such as the colour and
        // badge, and values that must not, such as the hot key and the lock. A field left at its
        // default could not show the difference.
        m_space.colorHex = "3B82F6";
        m_space.options.extraArguments = {"--flag"};
        m_space.launchAtLogin = true;
        m_space.showsRing = true;
        m_space.badge = SpaceBadge::emoji("\U0001F680");
        m_space.hotKey = KeyCombo{18, KeyCombo::kCmdKey, "1"};
        m_space.mutedUntil = m_space.createdAt + std::chrono::hours(1);
        m_space.sortIndex = 4;
        // Adds 1.50025 seconds, a fraction the manifest has to drop.
        m_space.lastOpenedAt = m_space.createdAt + std::chrono::microseconds(1500250);
        m_space.build = BuildInfo{"/somewhere/Slack.app", "stamp", "4.41", m_space.createdAt, 3};
        SpaceLock lock;
        lock.method = SpaceLock::Method::Pin;
        lock.passcode = SpaceLock::Passcode{"c2FsdA==", "aGFzaA==", 210000};
        m_space.lock = lock;

        const fs::path folder = spaceFolderURL(m_space);
        m_env.writeFile(folder / "Data/Default/Cookies", "cookie jar");
        m_env.writeFile(folder / "Home/Library/Preferences/app.plist", "prefs");
        // A link that leads out of the Space: the archive must keep it as a link and not take in
        // what /tmp holds.
        fs::create_symlink("/tmp", folder / "Home/Downloads");
        m_env.writeFile(folder / "lock.json", "{\"hash\":\"aGFzaA==\"}");
        m_env.writeFile(folder / "muted-until", "123");
        // This folder has its own root apart from the Space's folder, so a backup has to gather it
        // separately; in the archive it lies under CommandLine.
        m_env.writeFile(BackupManager::commandLineFolderURL(m_space) / "gh/hosts.yml", "token");
    }

    // Temporary files a backup to `archive` left beside it.
    static std::vector<fs::path> leftBeside(const fs::path& archive)
    {
        std::vector<fs::path> left;
        // For Work.ombrix the prefix is ".Work.ombrix.", so the archive itself, which has no
        // leading dot, is not counted. rfind with position 0 tests only the start of the name.
        const std::string prefix = "." + archive.filename().string() + ".";
        for (const auto& entry : fs::directory_iterator(archive.parent_path()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                left.push_back(entry.path());
        return left;
    }
    fs::path importRoot() const { return supportRootURL() / "Import"; }

    fs::path m_app;
    Space m_space;
};

TEST_F(BackupTest, BackUpAndRestoreGiveAnEqualSpaceWithAFreshIdentityAndItsData)
{
    const fs::path archive = m_env.root() / "Work.ombrix";
    BackupManager::backUp(m_space, archive);

    struct stat info {};
    ASSERT_EQ(::stat(archive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "the archive holds logins";
    EXPECT_TRUE(leftBeside(archive).empty());

    const std::string top = "Slack \u00b7 Work";
    const std::set<std::string> entries = archiveEntries(archive);
    EXPECT_TRUE(entries.count(top + "/space.json"));
    // The first Data is the archive's name for the Space's folder, the second is the Data folder
    // inside it. So Data/Default/Cookies of the Space becomes Data/Data/Default/Cookies, and the
    // Space's own lock file would be Data/lock.json.
    EXPECT_TRUE(entries.count(top + "/Data/Data/Default/Cookies"));
    EXPECT_TRUE(entries.count(top + "/CommandLine/gh/hosts.yml"));
    EXPECT_FALSE(entries.count(top + "/Data/lock.json")) << "no lock hash in the archive";

    const Json manifest = *parseJson(archivedFile(archive, top + "/space.json"));
    EXPECT_EQ(manifest["format"], 1);
    EXPECT_EQ(manifest["appVersion"], BackupManager::appVersion());
    EXPECT_FALSE(BackupManager::appVersion().empty());
    // Dates in whole seconds, whatever fraction the record holds.
    EXPECT_EQ(manifest["space"]["lastOpenedAt"],
              formatIsoDate(std::chrono::floor<std::chrono::seconds>(*m_space.lastOpenedAt)));
    // A date in whole seconds, such as 2024-05-01T09:30:00Z, has 20 characters; a fraction would
    // make it longer.
    EXPECT_EQ(manifest["createdAt"].get<std::string>().size(), 20u);
    EXPECT_FALSE(manifest["space"].contains("build"));
    EXPECT_FALSE(manifest["space"].contains("lock"));
    // The archive keeps the old id. The fresh one is given out by the restore, as checked below.
    EXPECT_EQ(manifest["space"]["id"], m_space.id.toString());

    // Restored beside the Space it came from.
    const auto restored = BackupManager::restore(archive, {m_space});
    const Space& space = restored.space;
    EXPECT_NE(space.id, m_space.id);
    // The original is passed in as an existing Space, so "Work" is taken and the number 2 goes
    // into the name, the folder and the slug. The sort index of 5 likewise follows the original's
    // 4.
    EXPECT_EQ(space.name, "Work 2");
    EXPECT_EQ(space.folderName, "Slack-Work-2");
    EXPECT_EQ(space.cliSlug, "work-2");
    EXPECT_EQ(space.colorHex, m_space.colorHex);
    EXPECT_EQ(space.badge, m_space.badge);
    EXPECT_EQ(space.showsRing, m_space.showsRing);
    EXPECT_EQ(space.options, m_space.options);
    EXPECT_EQ(space.launchAtLogin, m_space.launchAtLogin);
    EXPECT_EQ(space.sortIndex, 5);
    EXPECT_EQ(space.source.bundleID, "com.tinyspeck.slackmacgap");
    EXPECT_EQ(space.source.name, "Slack");
    EXPECT_EQ(space.source.version, "4.41 (441)");
    EXPECT_EQ(fs::path(space.source.path), fs::canonical(m_app));
    EXPECT_EQ(space.engine, restored.app.engine);
    // SetUp gave the original a value for each of these, so an empty one was dropped on the way.
    // The lock could not return in any case: neither the manifest nor the archived data holds it.
    EXPECT_FALSE(space.hotKey || space.mutedUntil || space.lastOpenedAt || space.build || space.lock);
    EXPECT_FALSE(space.needsRebuild);

    const fs::path folder = spaceFolderURL(space);
    EXPECT_EQ(test::readFile(folder / "Data/Default/Cookies"), "cookie jar");
    EXPECT_EQ(test::readFile(folder / "Home/Library/Preferences/app.plist"), "prefs");
    EXPECT_EQ(fs::read_symlink(folder / "Home/Downloads"), "/tmp");
    EXPECT_EQ(test::readFile(BackupManager::commandLineFolderURL(space) / "gh/hosts.yml"), "token");
    EXPECT_TRUE(fs::is_empty(importRoot()));

    // Once more: the next number, for name, folder and slug alike.
    const auto again = BackupManager::restore(archive, {m_space, space});
    EXPECT_EQ(again.space.name, "Work 3");
    EXPECT_EQ(again.space.folderName, "Slack-Work-3");
    EXPECT_EQ(again.space.cliSlug, "work-3");
}

TEST_F(BackupTest, RestoredNamesAreUniqueAmongSpacesOfTheSameAppOnly)
{
    const fs::path archive = m_env.root() / "Work.ombrix";
    BackupManager::backUp(m_space, archive);

    Space lower = m_space;
    lower.name = "work";
    Space otherApp = test::makeSpace("Discord", "Work", "com.hnc.Discord");
    Space accented = test::makeSpace("Slack", "W\u00f6rk", m_space.source.bundleID);
    EXPECT_EQ(BackupManager::restore(archive, {lower}).space.name, "Work 2");
    EXPECT_EQ(BackupManager::restore(archive, {otherApp, accented}).space.name, "Work");
    // With no other Spaces to come after, the index starts at 0, although the original has 4.
    EXPECT_EQ(BackupManager::restore(archive, {}).space.sortIndex, 0);
}

TEST_F(BackupTest, SpaceWithoutCommandLineFolderAndWithAwkwardNames)
{
    fs::remove_all(BackupManager::commandLineFolderURL(m_space));
    m_space.name = "Clients/2024: " + std::string(130, 'x');
    const fs::path archive = m_env.root() / "a.ombrix";
    BackupManager::backUp(m_space, archive);

    const std::string top = safeFileName("Slack \u00b7 " + m_space.name);
    // The slash and the colon become dashes, and the name is cut at 120 characters: 8 for the app
    // and the dot with its blanks, 14 for "Clients-2024- " and 98 of the 130 x's. The dot counts
    // as one character although it takes two bytes in UTF-8.
    EXPECT_EQ(top, "Slack \u00b7 Clients-2024- " + std::string(98, 'x'));
    // Each entry is cut at its first slash. A single top folder shows that the slash in the
    // Space's name did not open a second level.
    std::set<std::string> tops;
    for (const std::string& entry : archiveEntries(archive))
        tops.insert(entry.substr(0, entry.find('/')));
    EXPECT_EQ(tops, std::set<std::string>{top});
    for (const std::string& entry : archiveEntries(archive))
        EXPECT_EQ(entry.rfind(top + "/CommandLine", 0), std::string::npos) << entry;

    // A stale folder under the new slug stays when the backup brings none.
    m_env.writeFile(commandLineRootURL() / slug(m_space.name) / "stale", "old");
    const auto restored = BackupManager::restore(archive, {});
    EXPECT_EQ(test::readFile(BackupManager::commandLineFolderURL(restored.space) / "stale"), "old");
}

TEST_F(BackupTest, FailedBackupsLeaveNothingBehindAndKeepTheEarlierArchive)
{
    // Both failures below have to leave this text in place, with no temporary file beside it.
    const fs::path archive = m_env.writeFile("Work.ombrix", "an earlier backup");

    // The Space folder is missing: the file system's error.
    Space missing = m_space;
    missing.folderName = "Nowhere";
    EXPECT_THROW(BackupManager::backUp(missing, archive), platform::FileError);
    EXPECT_TRUE(leftBeside(archive).empty());
    EXPECT_EQ(test::readFile(archive), "an earlier backup");

    // The archiver runs out of room.
    const fs::path small = m_env.root() / "small";
    SmallVolume volume(small, "256k");
    if (!volume.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    // The megabyte lies outside the small volume, so reading it works and only writing the archive
    // runs out of room: 1024k of random bytes do not fit into 256k.
    m_env.writeFile(spaceFolderURL(m_space) / "Data/big", randomBytes(1 << 20));
    const fs::path onSmall = small / "Work.ombrix";
    {
        // The unnamed stream is closed at the end of this statement, so the text is written out
        // before the backup starts.
        std::ofstream(onSmall) << "an earlier backup";
    }
    try {
        BackupManager::backUp(m_space, onSmall);
        FAIL() << "a full disk must fail the backup";
    } catch (const Shell::Failure& failure) {
        EXPECT_EQ(failure.tool(), "ditto");
        EXPECT_EQ(std::string(failure.what()).rfind("Couldn\u2019t write the backup: ", 0), 0u)
            << failure.what();
    }
    EXPECT_EQ(test::readFile(onSmall), "an earlier backup");
    EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(BackupTest, BackupReplacesAnExistingArchive)
{
    const fs::path archive = m_env.writeFile("Work.ombrix", "older");
    BackupManager::backUp(m_space, archive);
    // The old text is not a zip, so being able to unpack the file at all shows that it was
    // replaced.
    EXPECT_FALSE(archiveEntries(archive).empty());
}

// The data is archived from where it lies: what a zip cannot hold is passed over, not
// a reason to fail, and only the Space's own lock file stays out.
TEST_F(BackupTest, PipesAndSocketsInTheDataArePassedOverAndOnlyTheSpacesLockStaysOut)
{
    const fs::path folder = spaceFolderURL(m_space);
    // Opening a pipe to read it waits until someone writes, so a backup that tried to would hang
    // here.
    ASSERT_EQ(::mkfifo((folder / "Data/pipe").c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "Data/SingletonSocket").string();
    // sun_path is a short fixed array, and a deep test folder could overrun it. Strictly less
    // leaves room for the closing zero, which comes from the zeroed address because string::copy
    // adds none.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The same file name as the Space's lock, but deeper in the data: what stays out is decided by
    // place, not by name.
    m_env.writeFile(folder / "Data/Default/lock.json", "an app's own lock file");

    const fs::path archive = m_env.root() / "Work.ombrix";
    BackupManager::backUp(m_space, archive);
    ::close(listening);

    const std::string top = "Slack \u00b7 Work/";
    const std::set<std::string> entries = archiveEntries(archive);
    EXPECT_FALSE(entries.count(top + "Data/Data/pipe"));
    EXPECT_FALSE(entries.count(top + "Data/Data/SingletonSocket"));
    EXPECT_FALSE(entries.count(top + "Data/lock.json"));
    EXPECT_EQ(archivedFile(archive, top + "Data/Data/Default/lock.json"), "an app's own lock file");
    EXPECT_EQ(archivedFile(archive, top + "Data/Data/Default/Cookies"), "cookie jar");
}

class RestoreRefusalTest : public BackupTest {
protected:
    // Starts from a complete manifest and lets a case alter the parsed JSON, so a refusal can be
    // traced to that one change. Without a function the text stays as encoded.
    std::string manifestText(const std::function<void(Json&)>& change = {}) const
    {
        BackupManager::Manifest manifest;
        manifest.space = m_space;
        manifest.createdAt = m_space.createdAt;
        manifest.appVersion = "1.0";
        Json json = *parseJson(manifest.encoded());
        if (change)
            change(json);
        return json.dump();
    }

    // The restore fails as expected and leaves neither data nor staging behind.
    void expectRefused(const fs::path& archive, const std::string& text, const std::string& label)
    {
        try {
            BackupManager::restore(archive, {});
            // ADD_FAILURE does not leave the method as FAIL would, so the checks for leftovers
            // still run after a restore that should have failed.
            ADD_FAILURE() << label << ": restored";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, text.size()), text) << label;
        }
        // is_empty throws on a missing path, so the restore must have made this folder even when
        // it refuses the archive.
        EXPECT_TRUE(fs::is_empty(importRoot())) << label;
        const fs::path spaces = supportRootURL() / "Spaces";
        // The folder from SetUp is the only one allowed here; any other name is a Space the failed
        // restore began.
        for (const auto& entry : fs::directory_iterator(spaces))
            EXPECT_EQ(entry.path().filename(), m_space.folderName) << label << ": half-restored";
    }
};

TEST_F(RestoreRefusalTest, DamagedForeignOrHostileArchivesAreRefused)
{
    // The message for archives that unpack but hold the wrong things. Those that cannot be
    // unpacked, such as random bytes or entries leading outside, get the other text with a reason
    // after it.
    const std::string unreadable = "That file isn\u2019t a Ombrivel backup, or it\u2019s damaged.";
    using T = ZipEntry::Type;
    struct Case {
        std::string label;
        std::vector<ZipEntry> entries;
        std::string text;
    };
    // Where the manifest is at fault, Top/Data/x is there all the same, so the refusal cannot come
    // from a missing Data folder.
    const std::vector<Case> cases = {
        {"manifest at the root", {{"space.json", manifestText()}, {"Data/x", "1"}}, unreadable},
        {"no manifest", {{"Top/Data/x", "1"}}, unreadable},
        {"not JSON", {{"Top/space.json", "{"}, {"Top/Data/x", "1"}}, unreadable},
        {"no appVersion",
         {{"Top/space.json", manifestText([](Json& j) { j.erase("appVersion"); })}, {"Top/Data/x", "1"}},
         unreadable},
        {"fractional seconds",
         {{"Top/space.json", manifestText([](Json& j) { j["createdAt"] = "2024-05-01T09:30:00.5Z"; })},
          {"Top/Data/x", "1"}},
         unreadable},
        {"colour that is not hex",
         {{"Top/space.json", manifestText([](Json& j) { j["space"]["colorHex"] = "1;2;3$(id)"; })},
          {"Top/Data/x", "1"}},
         unreadable},
        {"no Data", {{"Top/space.json", manifestText()}}, unreadable},
        {"Data is a link", {{"Top/space.json", manifestText()}, {"Top/Data", "/etc", T::Link}}, unreadable},
        {"CommandLine is a link",
         {{"Top/space.json", manifestText()}, {"Top/Data/x", "1"}, {"Top/CommandLine", "/root", T::Link}},
         unreadable},
        {"top folder is a link", {{"Top", "/", T::Link}}, unreadable},
        {"entry outside",
         {{"../evil", "x"}, {"Top/space.json", manifestText()}},
         "Couldn\u2019t unpack the backup: "},
        {"absolute entry", {{"/tmp/evil", "x"}}, "Couldn\u2019t unpack the backup: "},
    };
    for (const Case& c : cases) {
        const fs::path archive = m_env.root() / "case.ombrix";
        writeZip(archive, c.entries);
        expectRefused(archive, c.text, c.label);
    }
    // expectRefused looks only below the support root, so a file written to the absolute path has
    // to be looked for separately.
    EXPECT_FALSE(fs::exists("/tmp/evil"));

    const fs::path garbage = m_env.writeFile("garbage.ombrix", randomBytes(4096));
    expectRefused(garbage, "Couldn\u2019t unpack the backup: ", "not a zip");
}

TEST_F(RestoreRefusalTest, WhatIsNotAFileIsRefusedAtOnceWithoutReadingIt)
{
    const std::string unreadable = "That file isn\u2019t a Ombrivel backup, or it\u2019s damaged.";
    const fs::path fifo = m_env.root() / "Pipe.ombrix";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socketPath = m_env.root() / "Socket.ombrix";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const fs::path folder = m_env.makeFolder("Folder.ombrix");
    const fs::path device = m_env.root() / "Device.ombrix";
    // A device that would never run dry, reached through a link as a download might be.
    fs::create_symlink("/dev/zero", device);
    // Like the device above, this one has to be judged by what the link leads to, and before
    // anything is read from it.
    const fs::path linkToPipe = m_env.root() / "LinkToPipe.ombrix";
    fs::create_symlink(fifo, linkToPipe);

    for (const fs::path& archive : {fifo, socketPath, folder, device, linkToPipe}) {
        // On this thread a restore that hangs would stop the whole run; on its own thread it can
        // be reported after a second.
        auto restoring = std::async(std::launch::async, [this, archive, &unreadable] {
            expectRefused(archive, unreadable, archive.filename().string());
        });
        // The open for writing below does not block: with no reader waiting it simply fails, and
        // with one it succeeds and the close ends that read.
        if (restoring.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            ADD_FAILURE() << archive.filename() << ": still restoring after a second";
            // A writer that comes and goes ends a read that waits on the pipe.
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        // The other thread uses the fixture and a string of this test by reference, so it must
        // have ended before the loop goes on.
        restoring.get();
    }
    ::close(listening);
}

TEST_F(RestoreRefusalTest, MissingAppIsNamedAsTheBackupStoresIt)
{
    const fs::path archive = m_env.root() / "Work.ombrix";
    BackupManager::backUp(m_space, archive);
    // Removed only after the backup, so the archive still knows the app's name and the message can
    // give it.
    fs::remove_all(m_app);
    expectRefused(
        archive,
        "This backup is a Space of Slack, which isn\u2019t installed on this computer. Install it, then "
        "try again.",
        "app removed");

    // Found by the stored path alone, the app as it is now is taken.
    test::FixtureBundle moved;
    moved.bundleName = "Slack";
    moved.bundleID = "com.tinyspeck.slackmacgap.beta";
    moved.version = "5.0";
    moved.build = "5.0";
    const fs::path elsewhere = moved.write(m_env.makeFolder("elsewhere"));
    Space pointing = m_space;
    pointing.source.path = elsewhere.string();
    BackupManager::backUp(pointing, archive);
    // The finder passed here finds nothing, which leaves the stored path. The app lying there has
    // another bundle ID and version than the backup recorded, and the restored Space takes over
    // both.
    const auto restored =
        BackupManager::restore(archive, {}, [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(restored.space.source.bundleID, "com.tinyspeck.slackmacgap.beta");
    // Version and build are both 5.0, so the build is not repeated in brackets as it is in "4.41
    // (441)".
    EXPECT_EQ(restored.space.source.version, "5.0");
}

TEST_F(RestoreRefusalTest, ControlCharactersInNamesBecomeBlanks)
{
    const fs::path archive = m_env.root() / "case.ombrix";
    writeZip(archive,
             {{"Top/space.json", manifestText([](Json& j) { j["space"]["name"] = "Work\nrm -rf ~\x1b[2J"; })},
              {"Top/Data/x", "1"}});
    const auto restored = BackupManager::restore(archive, {});
    // The line end and the escape character each become one blank. What followed the escape,
    // "[2J", stays as ordinary text.
    EXPECT_EQ(restored.space.name, "Work rm -rf ~ [2J");
}

TEST_F(RestoreRefusalTest, FullDiskWhileRestoringLeavesNothingBehind)
{
    const fs::path archive = m_env.root() / "Work.ombrix";
    m_env.writeFile(spaceFolderURL(m_space) / "Data/big", randomBytes(1 << 20));
    BackupManager::backUp(m_space, archive);

    const fs::path support = supportRootURL();
    // Moved aside so that the small volume can take over the same path. The archive lies outside
    // it and stays readable, but its megabyte of data cannot be unpacked into 512k.
    fs::rename(support, m_env.root() / "support-before");
    SmallVolume volume(support, "512k");
    if (!volume.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    // The new volume is empty, and expectRefused walks through Spaces, which would throw if the
    // folder were missing.
    fs::create_directories(support / "Spaces" / m_space.folderName);
    expectRefused(archive, "Couldn\u2019t unpack the backup: ", "full disk");
}

TEST_F(RestoreRefusalTest, RestoreKilledPartWayLeavesItsWorkOnlyUntilNobodyRestores)
{
    const fs::path archive = m_env.root() / "Work.ombrix";
    m_env.writeFile(spaceFolderURL(m_space) / "Data/big", randomBytes(1 << 20));
    BackupManager::backUp(m_space, archive);

    // The restore unpacks the whole archive and then waits, looking for the app, until
    // it is killed.
    test::ForkedProcess restore([&] {
        BackupManager::restore(archive, {}, [](const std::string&) -> std::optional<fs::path> {
            // pause returns once a signal has been handled, so the loop keeps the restore waiting
            // until it is killed.
            for (;;)
                ::pause();
        });
    });

    const fs::path imports = BackupManager::importFolderURL();
    auto unpacked = [&] {
        std::error_code error; // until the restore made the folder
        // The file counts as unpacked only at its full 1048576 bytes, so one still being written
        // does not end the wait. The calls given an error code do not throw while the other
        // process changes the folder.
        for (fs::recursive_directory_iterator it(imports, error), end; it != end; it.increment(error))
            if (it->path().filename() == "big" && fs::file_size(it->path(), error) == 1u << 20)
                return true;
        return false;
    };
    ASSERT_TRUE(test::eventually(unpacked, std::chrono::seconds(30)));
    // Has to be asked while the other process is alive: its claim on the folder is what makes this
    // return false.
    EXPECT_FALSE(platform::clearUnclaimedWorkFolder(imports)) << "a restore under way keeps its work";

    restore.kill();
    // The claim ends with the process that held it, so the folder can be cleared although the
    // killed restore had no chance to tidy up.
    EXPECT_TRUE(platform::clearUnclaimedWorkFolder(imports));
    EXPECT_TRUE(fs::is_empty(imports)) << "what the killed restore left goes";
    for (const auto& entry : fs::directory_iterator(supportRootURL() / "Spaces"))
        EXPECT_EQ(entry.path().filename(), m_space.folderName) << "nothing half-restored";
}

} // namespace
