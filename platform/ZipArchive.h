#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace ovl::platform {

// A zip archive that could not be written or unpacked; what() is one line that
// names the problem, in the manner of an archiver's own message.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
void unzipInto(const std::filesystem::path& archive, const std::filesystem::path& destination,
               std::uint64_t maxUnpackedBytes = std::numeric_limits<std::uint64_t>::max());

} // namespace ovl::platform
