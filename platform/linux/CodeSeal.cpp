#include "platform/CodeSeal.h"

#include "platform/AtomicFile.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/FileHashes.h"
#include "platform/PropertyValue.h"
#include "Sha256.h"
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
    const std::size_t workers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), files.size() / 16 + 1);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    return hashes;
}

PropertyValue hashEntry(PropertyData hash)
{
    return PropertyValue(PropertyDictionary{{"hash2", PropertyValue(std::move(hash))}});
}

// One entry per file and link of the bundle, keyed by its path inside the bundle;
// folders are implied by the paths, and the seal does not cover itself. Files whose
// hash is known from their making are not read again.
PropertyDictionary describeBundle(const fs::path& bundle, const FileHashes* known = nullptr)
{
    PropertyDictionary entries;
    std::vector<fs::path> files;
    std::vector<std::string> fileKeys;
    std::error_code error;
    fs::recursive_directory_iterator it(bundle, error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t read", bundle);
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(bundle);
        if (relative == kSealFolder) {
            it.disable_recursion_pending();
            continue;
        }
        const auto status = it->symlink_status();
        if (fs::is_symlink(status)) {
            entries[relative.string()] = PropertyValue(
                PropertyDictionary{{"symlink", PropertyValue(fs::read_symlink(it->path()).string())}});
        } else if (fs::is_regular_file(status)) {
            struct stat info {};
            if (known && ::lstat(it->path().c_str(), &info) == 0) {
                if (auto hash = known->find(info)) {
                    entries[relative.string()] = hashEntry(std::move(*hash));
                    continue;
                }
            }
            files.push_back(it->path());
            fileKeys.push_back(relative.string());
        }
    }
    if (error)
        throw FileError(error.value(), "Couldn\u2019t read", bundle);
    auto hashes = sha256OfEach(files);
    for (std::size_t i = 0; i < files.size(); ++i)
        entries[fileKeys[i]] = hashEntry(std::move(hashes[i]));
    return entries;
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
