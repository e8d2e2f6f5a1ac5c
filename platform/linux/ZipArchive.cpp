#include "platform/ZipArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

// Entry names are UTF-8 whatever locale the process was started with; libarchive
// converts names through the calling thread's locale.
class Utf8Locale {
public:
    Utf8Locale()
    {
        m_locale = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
        if (m_locale != locale_t{})
            m_previous = ::uselocale(m_locale);
    }
    ~Utf8Locale()
    {
        if (m_locale != locale_t{}) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t m_locale{};
    locale_t m_previous{};
};

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

[[noreturn]] void fail(archive* a, const std::string& what)
{
    const char* detail = a ? archive_error_string(a) : nullptr;
    throw ArchiveError(detail ? what + ": " + detail : what);
}

// Unpacking: blocks keep their offsets, so holes stay holes on disk. `budget` is
// what the archive may still unpack; it is counted down as blocks are written.
void copyBlocks(archive* from, archive* to, std::uint64_t& budget)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int r = archive_read_data_block(from, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return;
        if (r < ARCHIVE_OK)
            fail(from, "Couldn\u2019t read the archive");
        if (size > budget)
            throw ArchiveError("The archive unpacks to more data than there is room for");
        budget -= size;
        if (archive_write_data_block(to, block, size, offset) < ARCHIVE_OK)
            fail(to, "Couldn\u2019t write");
    }
}

// Packing: the zip writer takes a plain stream; the disk reader fills holes with zeros.
void copyStream(archive* from, archive* to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        la_ssize_t n = archive_read_data(from, buffer.data(), buffer.size());
        if (n == 0)
            return;
        if (n < 0)
            fail(from, "Couldn\u2019t read");
        if (archive_write_data(to, buffer.data(), static_cast<size_t>(n)) < 0)
            fail(to, "Couldn\u2019t write the archive");
    }
}

void writeEntries(const fs::path& folder, archive* out)
{
    ArchivePtr disk(archive_read_disk_new(), archive_read_free);
    if (!disk)
        throw ArchiveError("Couldn\u2019t read " + folder.string());
    archive_read_disk_set_symlink_physical(disk.get());
    archive_read_disk_set_standard_lookup(disk.get());
    if (archive_read_disk_open(disk.get(), folder.c_str()) != ARCHIVE_OK)
        fail(disk.get(), "Couldn\u2019t read " + folder.string());

    const std::string parent = folder.parent_path().string();
    for (;;) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        int r = archive_read_next_header2(disk.get(), entry.get());
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            fail(disk.get(), "Couldn\u2019t read " + folder.string());
        archive_read_disk_descend(disk.get());
        // Names in the archive start at the folder itself.
        const fs::path full = archive_entry_pathname(entry.get());
        archive_entry_set_pathname(entry.get(), full.lexically_relative(parent).c_str());
        if (archive_write_header(out, entry.get()) < ARCHIVE_OK)
            fail(out, "Couldn\u2019t write the archive");
        if (archive_entry_filetype(entry.get()) == AE_IFREG && archive_entry_size(entry.get()) > 0)
            copyStream(disk.get(), out);
    }
}

bool escapesDestination(const fs::path& name)
{
    if (name.empty() || name.is_absolute())
        return true;
    for (const auto& part : name)
        if (part == "..")
            return true;
    return false;
}

} // namespace

void zipFolderKeepingParent(const fs::path& folder, const fs::path& archivePath)
{
    Utf8Locale utf8;
    ArchivePtr out(archive_write_new(), archive_write_free);
    if (!out || archive_write_set_format_zip(out.get()) != ARCHIVE_OK ||
        archive_write_set_options(out.get(), "zip:compression=deflate,zip:hdrcharset=UTF-8") < ARCHIVE_WARN)
        fail(out.get(), "Couldn\u2019t create the archive");
    if (archive_write_open_filename(out.get(), archivePath.c_str()) != ARCHIVE_OK)
        fail(out.get(), "Couldn\u2019t create " + archivePath.string());
    try {
        writeEntries(fs::absolute(folder).lexically_normal(), out.get());
        if (archive_write_close(out.get()) != ARCHIVE_OK)
            fail(out.get(), "Couldn\u2019t write " + archivePath.string());
    } catch (...) {
        out.reset();
        std::error_code ignored;
        fs::remove(archivePath, ignored);
        throw;
    }
}

void unzipInto(const fs::path& archivePath, const fs::path& destination, std::uint64_t maxUnpackedBytes)
{
    std::uint64_t budget = maxUnpackedBytes;
    Utf8Locale utf8;
    std::error_code error;
    // A real path, so the symbolic-link check below looks only at what the archive adds.
    const fs::path root = fs::canonical(destination, error);
    if (error)
        throw ArchiveError("Couldn\u2019t open " + destination.string() + ": " + error.message());

    ArchivePtr in(archive_read_new(), archive_read_free);
    if (!in)
        throw ArchiveError("Couldn\u2019t read the archive");
    archive_read_support_format_zip(in.get());
    archive_read_set_options(in.get(), "zip:hdrcharset=UTF-8");
    if (archive_read_open_filename(in.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        fail(in.get(), "Couldn\u2019t read " + archivePath.string());

    ArchivePtr out(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(out.get());

    for (;;) {
        archive_entry* entry = nullptr;
        int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            fail(in.get(), "Couldn\u2019t read " + archivePath.string());
        const fs::path name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        if (escapesDestination(name))
            throw ArchiveError("Refusing to unpack \u201c" + name.string() +
                               "\u201d outside the destination");
        archive_entry_set_pathname(entry, (root / name).c_str());
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            if (escapesDestination(hardlink))
                throw ArchiveError("Refusing to link \u201c" + std::string(hardlink) +
                                   "\u201d outside the destination");
            archive_entry_set_hardlink(entry, (root / hardlink).c_str());
        }
        if (archive_write_header(out.get(), entry) < ARCHIVE_OK)
            fail(out.get(), "Couldn\u2019t unpack " + name.string());
        if (archive_entry_size(entry) > 0)
            copyBlocks(in.get(), out.get(), budget);
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
            fail(out.get(), "Couldn\u2019t unpack " + name.string());
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        fail(out.get(), "Couldn\u2019t unpack " + archivePath.string());
}

} // namespace ovl::platform
