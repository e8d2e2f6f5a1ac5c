/*
 * Packs a folder with the zip writer, unpacks it again and compares names, contents, modes, links
 * and times; archives with repeated or escaping names are built through libarchive directly.
 * Everything lives below m_env.root(), with destinations kept apart from the places that must stay
 * untouched, so a file that lands outside its destination shows up. Failures are expected as
 * ArchiveError, and the tests look at what is left on disk as well as at the exception.
 */
#include "GTestSupport.h"

#include "platform/ZipArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// Uses lstat, so a symbolic link reports its own type and S_ISREG on the result tells a real file
// from a link to one. A failed lstat is recorded without stopping the test; the mode is then 0
// from the zeroed struct.
mode_t modeOf(const fs::path& p)
{
    struct stat info {};
    EXPECT_EQ(::lstat(p.c_str(), &info), 0) << p;
    return info.st_mode;
}

// Writes a zip by hand, entry by entry, to build archives our writer never makes.
struct HandMadeZip {
    struct Entry {
        std::string name;
        std::string contents;
        std::string linkTarget; // a symbolic link when set
    };
    // Entries go out in the order given, repeated names included, and the tests depend on that.
    // ASSERT_EQ needs a function that returns void, and a failure leaves only this function, not
    // the calling test.
    static void write(const fs::path& file, const std::vector<Entry>& entries)
    {
        archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        ASSERT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
        for (const auto& e : entries) {
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, e.name.c_str());
            if (!e.linkTarget.empty()) {
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.linkTarget.c_str());
                archive_entry_set_perm(entry, 0777);
            } else {
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0644);
                // The size must be set before archive_write_header, since the header precedes the
                // data. A link has its target on the entry itself, so no data call follows for it.
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.contents.size()));
            }
            archive_write_header(a, entry);
            if (e.linkTarget.empty())
                archive_write_data(a, e.contents.data(), e.contents.size());
            archive_entry_free(entry);
        }
        archive_write_close(a);
        archive_write_free(a);
    }
};

class ZipArchiveTest : public test::IsolatedTest {};

TEST_F(ZipArchiveTest, RoundTripKeepsTheTopFolderModesLinksAndTimes)
{
    // Names outside ASCII must survive whatever locale the process runs in.
    const fs::path top = m_env.makeFolder("stage/Slack \u00b7 Work");
    m_env.writeFile("stage/Slack \u00b7 Work/space.json", "{\"name\":\"Work\"}");
    m_env.writeFile("stage/Slack \u00b7 Work/Data/Caf\u00e9/Cookies", std::string(200000, 'c'));
    m_env.writeFile("stage/Slack \u00b7 Work/Data/run.sh", "#!/bin/sh\n");
    m_env.makeFolder("stage/Slack \u00b7 Work/Data/Empty");
    ::chmod((top / "Data/run.sh").c_str(), 0750);
    ::chmod((top / "Data/Caf\u00e9/Cookies").c_str(), 0600);
    // One relative link that resolves inside the folder and one that dangles: both must come back
    // as links with their target text unchanged, which read_symlink checks without following them.
    fs::create_symlink("Caf\u00e9/Cookies", top / "Data/link");
    fs::create_symlink("/nowhere", top / "Data/dangling");
    ::chmod((top / "Data/Empty").c_str(), 0500);
    const std::array<timespec, 2> old{timespec{1'500'000'000, 0}, timespec{1'500'000'000, 0}};
    ::utimensat(AT_FDCWD, (top / "space.json").c_str(), old.data(), 0);
    // A folder's time must outlast the unpacking of what it holds.
    ::utimensat(AT_FDCWD, (top / "Data").c_str(), old.data(), 0);

    const fs::path zip = m_env.root() / "Work.ombrix";
    platform::zipFolderKeepingParent(top, zip);
    const fs::path out = m_env.makeFolder("out");
    platform::unzipInto(zip, out);

    const fs::path back = out / "Slack \u00b7 Work";
    ASSERT_TRUE(fs::is_directory(back));
    // Counts the entries of the output folder; anything unpacked beside the top folder would make
    // it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << "one top entry";
    EXPECT_EQ(test::readFile(back / "space.json"), "{\"name\":\"Work\"}");
    EXPECT_EQ(test::readFile(back / "Data/Caf\u00e9/Cookies"), std::string(200000, 'c'));
    // st_mode also holds the file type, so the mask 07777 keeps just the permission and special
    // bits for the comparison.
    EXPECT_EQ(modeOf(back / "Data/run.sh") & 07777, 0750u);
    EXPECT_EQ(modeOf(back / "Data/Caf\u00e9/Cookies") & 07777, 0600u);
    EXPECT_EQ(fs::read_symlink(back / "Data/link"), "Caf\u00e9/Cookies");
    EXPECT_EQ(fs::read_symlink(back / "Data/dangling"), "/nowhere");
    EXPECT_TRUE(fs::is_directory(back / "Data/Empty"));
    EXPECT_EQ(modeOf(back / "Data/Empty") & 07777, 0500u);
    for (const fs::path& dated : {back / "space.json", back / "Data"}) {
        struct stat info {};
        ::stat(dated.c_str(), &info);
        EXPECT_EQ(info.st_mtim.tv_sec, 1'500'000'000) << dated;
    }
}

TEST_F(ZipArchiveTest, ANameGivenTwiceReplacesWhatStoodThereWithoutFollowingIt)
{
    const fs::path outside = m_env.makeFolder("outside");
    m_env.writeFile("outside/target.txt", "kept");
    const fs::path zip = m_env.root() / "twice.zip";
    // top/f is a link first and then a regular file twice, while top/g goes from file to link.
    // Opening top/f for writing while the link stands would put "first" into target.txt, so the
    // old item has to go before the new one is created.
    HandMadeZip::write(zip, {{"top/f", "", (outside / "target.txt").string()},
                             {"top/f", "first", ""},
                             {"top/f", "second", ""},
                             {"top/g", "a file first", ""},
                             {"top/g", "", "f"}});
    const fs::path dest = m_env.makeFolder("dest");
    platform::unzipInto(zip, dest);

    EXPECT_TRUE(S_ISREG(modeOf(dest / "top/f")));
    EXPECT_EQ(test::readFile(dest / "top/f"), "second");
    EXPECT_EQ(fs::read_symlink(dest / "top/g"), "f");
    EXPECT_EQ(test::readFile(outside / "target.txt"), "kept") << "the link was not written through";
}

TEST_F(ZipArchiveTest, HostileEntriesAreRefused)
{
    const fs::path outside = m_env.makeFolder("outside");
    const std::vector<std::pair<std::string, std::vector<HandMadeZip::Entry>>> cases{
        {"dot-dot", {{"top/../../escape.txt", "x", ""}}},
        {"absolute", {{(outside / "abs.txt").string(), "x", ""}}},
        {"through-link", {{"top/lnk", "", outside.string()}, {"top/lnk/planted.txt", "x", ""}}},
    };
    for (const auto& [label, entries] : cases) {
        const fs::path zip = m_env.root() / (label + ".zip");
        HandMadeZip::write(zip, entries);
        const fs::path dest = m_env.makeFolder("dest-" + label);
        EXPECT_THROW(platform::unzipInto(zip, dest), platform::ArchiveError) << label;
    }
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing was written outside the destination";
    EXPECT_FALSE(fs::exists(m_env.root() / "escape.txt"));
}

TEST_F(ZipArchiveTest, BadArchivesAndPathsGiveOneLineErrors)
{
    const fs::path garbage = m_env.writeFile("garbage.ombrix", "this is not a zip file at all");
    const fs::path dest = m_env.makeFolder("dest");
    // The last pair names a destination that does not exist; its archive is garbage too, so either
    // cause may be the one reported.
    for (const auto& [archive, into] : std::vector<std::pair<fs::path, fs::path>>{
             {garbage, dest},
             {m_env.root() / "absent.zip", dest},
             {garbage, m_env.root() / "no-such-folder"},
         }) {
        // EXPECT_THROW would hide the message, which is checked here for being non-empty and free
        // of line breaks. ADD_FAILURE does not end the test, so the remaining pairs still run.
        try {
            platform::unzipInto(archive, into);
            ADD_FAILURE() << archive << " into " << into << " should fail";
        } catch (const platform::ArchiveError& error) {
            const std::string message = error.what();
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    EXPECT_THROW(platform::zipFolderKeepingParent(m_env.root() / "absent", m_env.root() / "x.zip"),
                 platform::ArchiveError);
    EXPECT_FALSE(fs::exists(m_env.root() / "x.zip")) << "no partial archive is left";
    // Here the source folder exists and the archive's own folder does not, so the failure comes
    // from the output side.
    EXPECT_THROW(platform::zipFolderKeepingParent(dest, m_env.root() / "no-dir/x.zip"),
                 platform::ArchiveError);
}

} // namespace
