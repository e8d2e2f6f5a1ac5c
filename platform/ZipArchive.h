#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <time.h>

namespace ovl::platform {

// A zip archive that could not be written or unpacked; what() is one line that
// names the problem, in the manner of an archiver's own message.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What was to be unpacked is not a file at all: a folder, a pipe, a socket or a
// device, none of which can hold an archive. Found without reading from it, so a
// pipe nobody writes to never keeps the caller waiting.
class NotAnArchiveFile : public ArchiveError {
public:
    using ArchiveError::ArchiveError;
};

// A zip archive written entry by entry into a new file: trees read straight from
// disk under names of the caller's choosing, and files made of text held in memory.
// Entries are compressed and keep UTF-8 names, modes, times and symbolic links.
// Until finish() succeeds the file is partial: a writer destroyed before then, by a
// failure or otherwise, removes it. Every call throws ArchiveError on failure.
class ZipWriter {
public:
    explicit ZipWriter(const std::filesystem::path& archive);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addFolder(const std::string& name, mode_t permissions, timespec modified);
    void addFile(const std::string& name, std::string_view contents, mode_t permissions, timespec modified);
    // `source` (a folder with everything in it, a file or a link, never followed)
    // under the name `name`. Paths relative to `source` in `leftOut` are left out, a
    // folder with what it holds; so are sockets, pipes and devices, which a zip
    // cannot hold.
    void addTree(const std::filesystem::path& source, const std::string& name,
                 const std::set<std::filesystem::path>& leftOut = {});
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Writes `folder`, with the folder itself as the archive's one top entry, into a
// new zip file at `archive` (compressed, UTF-8 names, modes, times and symbolic
// links kept). A partial archive is removed on failure.
void zipFolderKeepingParent(const std::filesystem::path& folder, const std::filesystem::path& archive);

// Unpacks the zip file `archive` into the existing folder `destination`. Entries
// that would land outside it (absolute names, "..", paths through symbolic links)
// and entries other than files, folders and links are refused and fail the whole
// unpacking. A name the archive holds twice replaces what stood there first, a
// link included, without following it.
// With `maxUnpackedBytes`, an archive whose entries hold more data than that in all
// (a zip bomb, or more than the disk has room for) fails once the count is passed.
// An `archive` (or what its link leads to) that is not a regular file throws
// NotAnArchiveFile before anything is unpacked.
void unzipInto(const std::filesystem::path& archive, const std::filesystem::path& destination,
               std::uint64_t maxUnpackedBytes = std::numeric_limits<std::uint64_t>::max());

} // namespace ovl::platform
