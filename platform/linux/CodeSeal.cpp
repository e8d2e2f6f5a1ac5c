#include "platform/CodeSeal.h"

#include "FolderEntries.h"
#include "platform/AtomicFile.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/FileHashes.h"
#include "platform/PropertyValue.h"
#include "Sha256.h"
#include "SideBySide.h"
#include "UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

const fs::path kSealFolder = "Contents/_CodeSignature";
const fs::path kSealFile = kSealFolder / "CodeResources";

PropertyData sha256Of(const fs::path& file)
{
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        throw FileError(errno, "Couldn\u2019t read", file);
    auto hash = sha256OfOpenFile(fd.get());
    if (!hash)
        throw FileError(errno, "Couldn\u2019t read", file);
    return std::move(*hash);
}

// The SHA-256 hashes of the files, in their order. Hashing is what a seal spends
// its time on, so the files are shared out among the processor's cores.
std::vector<PropertyData> sha256OfEach(const std::vector<fs::path>& files)
{
    std::vector<PropertyData> hashes(files.size());
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            try {
                hashes[i] = sha256Of(files[i]);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                next = files.size();
            }
        }
    };
    runSideBySide(
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), files.size() / 16 + 1),
        work);
    if (failure)
        std::rethrow_exception(failure);
    return hashes;
}

PropertyValue hashEntry(PropertyData hash)
{
    return PropertyValue(PropertyDictionary{{"hash2", PropertyValue(std::move(hash))}});
}

// What a walk of the bundle found: the entries it could make at once (links, and
// files whose hash is known), and the files still to be read, each with its key.
struct Listing {
    PropertyDictionary entries;
    std::vector<fs::path> files;
    std::vector<std::string> fileKeys;
};

// Lists the folder open as `fd`, at `path`, whose entries are keyed after `prefix`.
// Entries are looked at through the open folder, by their names alone: looking each
// one up by its whole path again was the largest share of sealing a large bundle.
void listFolder(UniqueFd fd, const fs::path& path, const std::string& prefix, const FileHashes* known,
                Listing& listing)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd.get()), ::closedir);
    if (!dir)
        throw FileError(errno, "Couldn\u2019t read", path);
    fd.release();
    const int folder = ::dirfd(dir.get());
    for (const auto& [name, type] : folderEntries(dir.get(), path)) {
        const std::string key = prefix.empty() ? name : prefix + "/" + name;
        if (type == DT_DIR) {
            if (fs::path(key) == kSealFolder)
                continue;
            UniqueFd inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner.valid())
                throw FileError(errno, "Couldn\u2019t read", path / name);
            listFolder(std::move(inner), path / name, key, known, listing);
        } else if (type == DT_LNK) {
            listing.entries[key] = PropertyValue(PropertyDictionary{
                {"symlink", PropertyValue(linkTarget(folder, name.c_str(), path / name))}});
        } else if (type == DT_REG) {
            struct stat info {};
            if (known && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                if (auto hash = known->find(info)) {
                    listing.entries[key] = hashEntry(std::move(*hash));
                    continue;
                }
            }
            listing.files.push_back(path / name);
            listing.fileKeys.push_back(key);
        }
    }
}

// One entry per file and link of the bundle, keyed by its path inside the bundle;
// folders are implied by the paths, and the seal does not cover itself. Files whose
// hash is known from their making are not read again.
PropertyDictionary describeBundle(const fs::path& bundle, const FileHashes* known = nullptr)
{
    UniqueFd top(::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid())
        throw FileError(errno, "Couldn\u2019t read", bundle);
    Listing listing;
    listFolder(std::move(top), bundle, "", known, listing);
    auto hashes = sha256OfEach(listing.files);
    for (std::size_t i = 0; i < listing.files.size(); ++i)
        listing.entries[listing.fileKeys[i]] = hashEntry(std::move(hashes[i]));
    return std::move(listing.entries);
}

bool isBundleFolder(const fs::path& bundle)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(bundle, error)) &&
           fs::is_directory(bundle / "Contents", error);
}

} // namespace

void sealBundle(const fs::path& bundle, const FileHashes* known)
{
    if (!isBundleFolder(bundle))
        return;
    PropertyDictionary seal{{"files2", PropertyValue(describeBundle(bundle, known))}};
    std::error_code error;
    fs::create_directories(bundle / kSealFolder, error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t create", bundle / kSealFolder);
    writeFileAtomically(bundle / kSealFile, propertyListXml(PropertyValue(std::move(seal))), 0644);
}

SealCheck verifyBundleSeal(const fs::path& bundle)
{
    SealCheck check;
    const auto bytes = readFileContents(bundle / kSealFile);
    if (!bytes)
        return check;
    const auto parsed = parsePropertyList(*bytes);
    const auto* root = parsed ? parsed->as<PropertyDictionary>() : nullptr;
    const auto files = root ? root->find("files2") : PropertyDictionary::const_iterator{};
    if (!root || files == root->end() || !files->second.as<PropertyDictionary>())
        return check;
    check.sealed = true;

    const auto& sealed = *files->second.as<PropertyDictionary>();
    PropertyDictionary now;
    try {
        now = describeBundle(bundle);
    } catch (const FileError& error) {
        check.problems.push_back(std::string("unreadable: ") + error.what());
        return check;
    }
    for (const auto& [path, entry] : sealed) {
        auto current = now.find(path);
        if (current == now.end())
            check.problems.push_back("missing: " + path);
        else if (!(current->second == entry))
            check.problems.push_back("modified: " + path);
    }
    for (const auto& [path, entry] : now)
        if (!sealed.contains(path))
            check.problems.push_back("added: " + path);
    return check;
}

} // namespace ovl::platform
