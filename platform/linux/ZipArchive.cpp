#include "platform/ZipArchive.h"

#include "platform/FileError.h"
#include "platform/FolderHandle.h"
#include "platform/linux/LazyLibrary.h"
#include "platform/linux/UniqueFd.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

// libarchive, opened the first time an archive is read or written (see
// LazyLibrary.h): start-up has no use for it, and it brings a dozen libraries of its
// own (compressors, XML, crypto).
// One function a line; the formatter would fold the list into a staircase.
// clang-format off
#define OVL_ARCHIVE_FUNCTIONS(X) \
    X(archive_entry_atime) \
    X(archive_entry_atime_is_set) \
    X(archive_entry_atime_nsec) \
    X(archive_entry_filetype) \
    X(archive_entry_free) \
    X(archive_entry_hardlink) \
    X(archive_entry_mtime) \
    X(archive_entry_mtime_is_set) \
    X(archive_entry_mtime_nsec) \
    X(archive_entry_new) \
    X(archive_entry_pathname) \
    X(archive_entry_perm) \
    X(archive_entry_set_filetype) \
    X(archive_entry_set_gid) \
    X(archive_entry_set_mtime) \
    X(archive_entry_set_pathname) \
    X(archive_entry_set_perm) \
    X(archive_entry_set_size) \
    X(archive_entry_set_uid) \
    X(archive_entry_size) \
    X(archive_entry_size_is_set) \
    X(archive_entry_symlink) \
    X(archive_error_string) \
    X(archive_read_data) \
    X(archive_read_data_block) \
    X(archive_read_disk_descend) \
    X(archive_read_disk_new) \
    X(archive_read_disk_open) \
    X(archive_read_disk_set_standard_lookup) \
    X(archive_read_disk_set_symlink_physical) \
    X(archive_read_free) \
    X(archive_read_new) \
    X(archive_read_next_header) \
    X(archive_read_next_header2) \
    X(archive_read_open_fd) \
    X(archive_read_set_options) \
    X(archive_read_support_format_zip) \
    X(archive_write_close) \
    X(archive_write_data) \
    X(archive_write_free) \
    X(archive_write_header) \
    X(archive_write_new) \
    X(archive_write_open_filename) \
    X(archive_write_set_format_zip) \
    X(archive_write_set_options)
// clang-format on

struct LibArchive {
    static constexpr const char* kLibrary = "libarchive.so.13";

    OVL_LAZY_CALLS(OVL_ARCHIVE_FUNCTIONS)
};

const LibArchive& libarchive()
{
    const LibArchive* calls = lazyCalls<LibArchive>();
    if (!calls)
        throw ArchiveError("Couldn\u2019t open libarchive, which reads and writes zip archives");
    return *calls;
}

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
    const char* detail = a ? libarchive().archive_error_string(a) : nullptr;
    throw ArchiveError(detail ? what + ": " + detail : what);
}

// Unpacking: blocks keep their offsets, so holes stay holes on disk. `budget` is
// what the archive may still unpack; it is counted down as blocks are written.
// Returns where the last block ended.
la_int64_t copyBlocks(archive* from, int to, const std::string& name, std::uint64_t& budget)
{
    la_int64_t end = 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int r = libarchive().archive_read_data_block(from, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return end;
        if (r < ARCHIVE_OK)
            fail(from, "Couldn\u2019t read the archive");
        if (size > budget)
            throw ArchiveError("The archive unpacks to more data than there is room for");
        budget -= size;
        end = std::max(end, offset + la_int64_t(size));
        const char* bytes = static_cast<const char*>(block);
        while (size > 0) {
            const ssize_t written = ::pwrite(to, bytes, size, offset);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw FileError(written < 0 ? errno : ENOSPC, "Couldn\u2019t write", name);
            bytes += written;
            size -= std::size_t(written);
            offset += written;
        }
    }
}

// Packing: the zip writer takes a plain stream; the disk reader fills holes with zeros.
void copyStream(archive* from, archive* to)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        la_ssize_t n = libarchive().archive_read_data(from, buffer.data(), buffer.size());
        if (n == 0)
            return;
        if (n < 0)
            fail(from, "Couldn\u2019t read");
        if (libarchive().archive_write_data(to, buffer.data(), static_cast<size_t>(n)) < 0)
            fail(to, "Couldn\u2019t write the archive");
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

// The names of an entry's path, without empty and "." ones.
std::vector<std::string> partsOf(std::string_view name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = slash + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

std::array<timespec, 2> timesOf(archive_entry* entry)
{
    if (!libarchive().archive_entry_mtime_is_set(entry))
        return {timespec{0, UTIME_OMIT}, timespec{0, UTIME_OMIT}};
    const timespec modified{libarchive().archive_entry_mtime(entry),
                            libarchive().archive_entry_mtime_nsec(entry)};
    const timespec accessed =
        libarchive().archive_entry_atime_is_set(entry)
            ? timespec{libarchive().archive_entry_atime(entry), libarchive().archive_entry_atime_nsec(entry)}
            : modified;
    return {accessed, modified};
}

// Writes the entries of an archive below one folder. Every folder on an entry's way is
// opened from that folder one name at a time and never through a symbolic link, so a
// link the archive itself unpacks cannot take a later entry elsewhere. Paths are
// resolved relative to the open folder of the entry before, not from the file
// system's root, so the cost of an entry does not grow with how deep the destination
// lies. Set-user and set-group bits are dropped, as the archive's owners are not kept.
class Unpacking {
public:
    explicit Unpacking(FolderHandle root) : m_root(std::move(root)) {}

    void unpack(archive* in, archive_entry* entry, std::uint64_t& budget)
    {
        const std::string name =
            libarchive().archive_entry_pathname(entry) ? libarchive().archive_entry_pathname(entry) : "";
        const std::vector<std::string> parts = partsOf(name);
        if (escapesDestination(name) || parts.empty())
            throw ArchiveError("Refusing to unpack \u201c" + name + "\u201d outside the destination");
        const int folder = folderFor(parts, name);
        const std::string& leaf = parts.back();
        const mode_t permissions = libarchive().archive_entry_perm(entry) & 01777;
        const std::array<timespec, 2> times = timesOf(entry);

        if (const char* hardlink = libarchive().archive_entry_hardlink(entry)) {
            const std::vector<std::string> target = partsOf(hardlink);
            if (escapesDestination(hardlink) || target.empty())
                throw ArchiveError("Refusing to link \u201c" + std::string(hardlink) +
                                   "\u201d outside the destination");
            const std::optional<FolderHandle> from = m_root.find(joined(target, target.size() - 1));
            if (!from)
                throw ArchiveError("Couldn\u2019t unpack " + name + ": no " + hardlink);
            makeInPlace(folder, leaf, name,
                        [&] { return ::linkat(from->fd(), target.back().c_str(), folder, leaf.c_str(), 0); });
            return;
        }
        switch (libarchive().archive_entry_filetype(entry)) {
        case AE_IFDIR: {
            if (::mkdirat(folder, leaf.c_str(), 0700) != 0) {
                struct stat info {};
                if (errno != EEXIST || ::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                    throw FileError(errno, "Couldn\u2019t unpack", name);
                if (!S_ISDIR(info.st_mode))
                    makeInPlace(folder, leaf, name, [&] { return ::mkdirat(folder, leaf.c_str(), 0700); });
            }
            // A folder's mode and times are set once everything inside it is written.
            m_folders.push_back({joined(parts, parts.size()), permissions, times, parts.size()});
            return;
        }
        case AE_IFLNK: {
            const char* target = libarchive().archive_entry_symlink(entry);
            makeInPlace(folder, leaf, name,
                        [&] { return ::symlinkat(target ? target : "", folder, leaf.c_str()); });
            ::utimensat(folder, leaf.c_str(), times.data(), AT_SYMLINK_NOFOLLOW);
            return;
        }
        case AE_IFREG: {
            int fd = -1;
            makeInPlace(folder, leaf, name, [&] {
                fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
                return fd < 0 ? -1 : 0;
            });
            const UniqueFd file(fd);
            const la_int64_t end = copyBlocks(in, file.get(), name, budget);
            // A hole at the end has no block to write.
            if (libarchive().archive_entry_size_is_set(entry) &&
                libarchive().archive_entry_size(entry) > end &&
                ::ftruncate(file.get(), libarchive().archive_entry_size(entry)) != 0)
                throw FileError(errno, "Couldn\u2019t unpack", name);
            if (::fchmod(file.get(), permissions) != 0 || ::futimens(file.get(), times.data()) != 0)
                throw FileError(errno, "Couldn\u2019t unpack", name);
            return;
        }
        default:
            throw ArchiveError("Refusing to unpack \u201c" + name +
                               "\u201d, which is neither a file, a folder nor a link");
        }
    }

    // Modes and times of the folders, the deepest first, as writing inside a folder
    // changes its time.
    void finish()
    {
        std::stable_sort(m_folders.begin(), m_folders.end(),
                         [](const Folder& a, const Folder& b) { return a.depth > b.depth; });
        for (const Folder& folder : m_folders)
            if (const std::optional<FolderHandle> handle = m_root.find(folder.path)) {
                ::fchmod(handle->fd(), folder.permissions);
                ::futimens(handle->fd(), folder.times.data());
            }
    }

private:
    struct Folder {
        std::string path;
        mode_t permissions;
        std::array<timespec, 2> times;
        std::size_t depth;
    };

    // The open folder that holds the entry, made where missing; the one of the entry
    // before when it is the same.
    int folderFor(const std::vector<std::string>& parts, const std::string& name)
    {
        const std::string parent = joined(parts, parts.size() - 1);
        if (parts.size() == 1)
            return m_root.fd();
        if (!m_folder || parent != m_folderPath) {
            m_folder.reset();
            try {
                m_folder.emplace(m_root.descend(parent));
            } catch (const FileError&) {
                throw ArchiveError("Refusing to unpack \u201c" + name +
                                   "\u201d through something that is not a folder");
            }
            m_folderPath = parent;
        }
        return m_folder->fd();
    }

    // Runs `make`; where something of the same name stands (an archive may hold a name
    // twice), that gives way first, a folder only when empty.
    template <class Make>
    void makeInPlace(int folder, const std::string& leaf, const std::string& name, Make make)
    {
        if (make() == 0)
            return;
        // What goes is never the open folder kept for the entries after: that is this
        // entry's own folder.
        if (errno == EEXIST && (::unlinkat(folder, leaf.c_str(), 0) == 0 ||
                                ::unlinkat(folder, leaf.c_str(), AT_REMOVEDIR) == 0)) {
            if (make() == 0)
                return;
        }
        throw FileError(errno, "Couldn\u2019t unpack", name);
    }

    FolderHandle m_root;
    std::optional<FolderHandle> m_folder;
    std::string m_folderPath;
    std::vector<Folder> m_folders;
};

// The archive opened for reading, once it is known to be a regular file. The type is
// asked first without opening, as opening a device can already act on it, and again
// of what was opened, as the name may have been given to something else meanwhile;
// the open itself does not wait for a writer, should a pipe have come in between.
UniqueFd openArchiveFile(const fs::path& archivePath)
{
    const auto notAFile = [&] {
        return NotAnArchiveFile("Couldn\u2019t read " + archivePath.string() + ": not a file");
    };
    struct stat info {};
    if (::stat(archivePath.c_str(), &info) != 0)
        throw ArchiveError("Couldn\u2019t read " + archivePath.string() + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw notAFile();
    UniqueFd fd(::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        throw ArchiveError("Couldn\u2019t read " + archivePath.string() + ": " + std::strerror(errno));
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw notAFile();
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

struct ZipWriter::State {
    fs::path path;
    ArchivePtr out{nullptr, libarchive().archive_write_free};
    bool finished = false;
};

ZipWriter::ZipWriter(const fs::path& archivePath) : m_state(std::make_unique<State>())
{
    Utf8Locale utf8;
    m_state->path = archivePath;
    m_state->out.reset(libarchive().archive_write_new());
    archive* out = m_state->out.get();
    if (!out || libarchive().archive_write_set_format_zip(out) != ARCHIVE_OK ||
        libarchive().archive_write_set_options(out, "zip:compression=deflate,zip:hdrcharset=UTF-8") <
            ARCHIVE_WARN)
        fail(out, "Couldn\u2019t create the archive");
    if (libarchive().archive_write_open_filename(out, archivePath.c_str()) != ARCHIVE_OK)
        fail(out, "Couldn\u2019t create " + archivePath.string());
}

ZipWriter::~ZipWriter()
{
    if (m_state->finished)
        return;
    m_state->out.reset();
    std::error_code ignored;
    fs::remove(m_state->path, ignored);
}

namespace {

using EntryPtr = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;

EntryPtr madeEntry(const std::string& name, unsigned type, mode_t permissions, timespec modified)
{
    EntryPtr entry(libarchive().archive_entry_new(), libarchive().archive_entry_free);
    if (!entry)
        throw ArchiveError("Couldn\u2019t write the archive: out of memory");
    libarchive().archive_entry_set_pathname(entry.get(), name.c_str());
    libarchive().archive_entry_set_filetype(entry.get(), type);
    libarchive().archive_entry_set_perm(entry.get(), permissions);
    libarchive().archive_entry_set_mtime(entry.get(), modified.tv_sec, modified.tv_nsec);
    libarchive().archive_entry_set_uid(entry.get(), ::getuid());
    libarchive().archive_entry_set_gid(entry.get(), ::getgid());
    return entry;
}

} // namespace

void ZipWriter::addFolder(const std::string& name, mode_t permissions, timespec modified)
{
    Utf8Locale utf8;
    archive* out = m_state->out.get();
    const EntryPtr entry = madeEntry(name, AE_IFDIR, permissions, modified);
    if (libarchive().archive_write_header(out, entry.get()) < ARCHIVE_OK)
        fail(out, "Couldn\u2019t write the archive");
}

void ZipWriter::addFile(const std::string& name, std::string_view contents, mode_t permissions,
                        timespec modified)
{
    Utf8Locale utf8;
    archive* out = m_state->out.get();
    const EntryPtr entry = madeEntry(name, AE_IFREG, permissions, modified);
    libarchive().archive_entry_set_size(entry.get(), la_int64_t(contents.size()));
    if (libarchive().archive_write_header(out, entry.get()) < ARCHIVE_OK ||
        libarchive().archive_write_data(out, contents.data(), contents.size()) < la_ssize_t(contents.size()))
        fail(out, "Couldn\u2019t write the archive");
}

void ZipWriter::addTree(const fs::path& source, const std::string& name, const std::set<fs::path>& leftOut)
{
    Utf8Locale utf8;
    archive* out = m_state->out.get();
    const fs::path top = fs::absolute(source).lexically_normal();
    ArchivePtr disk(libarchive().archive_read_disk_new(), libarchive().archive_read_free);
    if (!disk)
        throw ArchiveError("Couldn\u2019t read " + top.string());
    libarchive().archive_read_disk_set_symlink_physical(disk.get());
    libarchive().archive_read_disk_set_standard_lookup(disk.get());
    if (libarchive().archive_read_disk_open(disk.get(), top.c_str()) != ARCHIVE_OK)
        fail(disk.get(), "Couldn\u2019t read " + top.string());

    for (;;) {
        const EntryPtr entry(libarchive().archive_entry_new(), libarchive().archive_entry_free);
        const int r = libarchive().archive_read_next_header2(disk.get(), entry.get());
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            fail(disk.get(), "Couldn\u2019t read " + top.string());
        const fs::path relative =
            fs::path(libarchive().archive_entry_pathname(entry.get())).lexically_relative(top);
        const auto type = libarchive().archive_entry_filetype(entry.get());
        if (leftOut.count(relative) || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK))
            continue;
        libarchive().archive_read_disk_descend(disk.get());
        libarchive().archive_entry_set_pathname(
            entry.get(), relative == "." ? name.c_str() : (fs::path(name) / relative).c_str());
        if (libarchive().archive_write_header(out, entry.get()) < ARCHIVE_OK)
            fail(out, "Couldn\u2019t write the archive");
        if (type == AE_IFREG && libarchive().archive_entry_size(entry.get()) > 0)
            copyStream(disk.get(), out);
    }
}

void ZipWriter::finish()
{
    Utf8Locale utf8;
    if (libarchive().archive_write_close(m_state->out.get()) != ARCHIVE_OK)
        fail(m_state->out.get(), "Couldn\u2019t write " + m_state->path.string());
    m_state->finished = true;
}

void zipFolderKeepingParent(const fs::path& folder, const fs::path& archivePath)
{
    fs::path top = fs::absolute(folder).lexically_normal();
    if (top.filename().empty())
        top = top.parent_path();
    ZipWriter writer(archivePath);
    writer.addTree(top, top.filename().string());
    writer.finish();
}

void unzipInto(const fs::path& archivePath, const fs::path& destination, std::uint64_t maxUnpackedBytes)
{
    std::uint64_t budget = maxUnpackedBytes;
    Utf8Locale utf8;
    // Outlives the reader below, which leaves closing it to its owner.
    const UniqueFd file = openArchiveFile(archivePath);
    std::error_code error;
    if (!fs::is_directory(destination, error))
        throw ArchiveError("Couldn\u2019t open " + destination.string() + ": " +
                           (error ? error.message() : std::string("not a folder")));
    std::optional<Unpacking> unpacking;
    try {
        unpacking.emplace(FolderHandle::openRoot(destination));
    } catch (const FileError& failure) {
        throw ArchiveError(std::string("Couldn\u2019t open ") + failure.what());
    }

    ArchivePtr in(libarchive().archive_read_new(), libarchive().archive_read_free);
    if (!in)
        throw ArchiveError("Couldn\u2019t read the archive");
    libarchive().archive_read_support_format_zip(in.get());
    libarchive().archive_read_set_options(in.get(), "zip:hdrcharset=UTF-8");
    if (libarchive().archive_read_open_fd(in.get(), file.get(), 1 << 16) != ARCHIVE_OK)
        fail(in.get(), "Couldn\u2019t read " + archivePath.string());

    for (;;) {
        archive_entry* entry = nullptr;
        int r = libarchive().archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN)
            fail(in.get(), "Couldn\u2019t read " + archivePath.string());
        try {
            unpacking->unpack(in.get(), entry, budget);
        } catch (const FileError& failure) {
            throw ArchiveError(failure.what());
        }
    }
    unpacking->finish();
}

} // namespace ovl::platform
