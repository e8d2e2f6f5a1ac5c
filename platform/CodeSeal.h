#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::platform {

class FileHashes;

// The ad-hoc seal that stands in for code signing: Contents/_CodeSignature/CodeResources,
// a property list that records the SHA-256 hash of every file of the bundle and the
// target of every symbolic link. It proves nothing about who made the bundle; it lets
// a later check tell whether anything in it changed since it was sealed.

// Seals the bundle at `bundle`, replacing an earlier seal. A path that is not a
// bundle folder (a single file, such as a library) has nothing to seal and is left
// as it is. Files unchanged since `known` took their hash are not read again.
// Throws FileError when a file cannot be read or the seal cannot be written.
void sealBundle(const std::filesystem::path& bundle, const FileHashes* known = nullptr);

// What verifying a seal found: `sealed` is false when there is no readable seal;
// otherwise `problems` lists every changed, added or removed item ("modified: X",
// "added: X", "missing: X", paths relative to the bundle), empty when intact.
struct SealCheck {
    bool sealed = false;
    std::vector<std::string> problems;

    bool valid() const { return sealed && problems.empty(); }
};

SealCheck verifyBundleSeal(const std::filesystem::path& bundle);

} // namespace ovl::platform
