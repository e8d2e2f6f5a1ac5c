/*
 * Makes the inputs of the data tests: a Space record derived from two names, and a zip written
 * straight through libarchive, one header at a time, in the order given.
 */
#include "DataFixtures.h"

#include "model/Folders.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>

namespace ovl::test {

Space makeSpace(const std::string& appName, const std::string& name, const std::string& bundleID,
                AppEngine engine)
{
    Space space;
    space.id = Uuid::random();
    space.name = name;
    space.colorHex = "E5484D";
    space.source = SourceApp{bundleID, appName, "/Applications/" + appName + ".app", "1.0"};
    space.engine = engine;
    space.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // For "Google Chrome" and "Client Two" the joined name is "Google Chrome-Client Two", and the
    // next line makes it "Google-Chrome-Client-Two".
    space.folderName = safeFileName(appName + "-" + name);
    std::replace(space.folderName.begin(), space.folderName.end(), ' ', '-');
    space.cliSlug = slug(name);
    return space;
}

void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, file.c_str());
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        if (e.type == ZipEntry::Type::Link) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            // A link's target travels in the entry's header, which is why no data is written for
            // it below.
            archive_entry_set_symlink(entry, e.contents.c_str());
            archive_entry_set_perm(entry, 0777);
        } else if (e.type == ZipEntry::Type::Folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size has to be known before the header is written; data beyond it would be cut
            // off.
            archive_entry_set_size(entry, la_int64_t(e.contents.size()));
        }
        archive_write_header(a, entry);
        if (e.type == ZipEntry::Type::File)
            archive_write_data(a, e.contents.data(), e.contents.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, without which readers cannot list the entries.
    archive_write_close(a);
    archive_write_free(a);
}

} // namespace ovl::test
