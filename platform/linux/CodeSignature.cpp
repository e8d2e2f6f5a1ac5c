/*
 * Pulls the entitlements text out of the code signature of a bundle's main program by reading the
 * Mach-O bytes directly. codeSignatureEntitlements finds the program through Info.plist,
 * entitlementsOfProgram picks a slice when the file is universal, and entitlementsOfSlice walks
 * from the load commands to the signature and its blobs. File does the reading and checks every
 * range against the size taken at opening. Nothing is cached, and a program that is absent,
 * damaged or unsigned ends as an empty dictionary.
 */
#include "platform/CodeSignature.h"
#include "platform/ContainedName.h"

#include "platform/InfoPlist.h"
#include "platform/PropertyListDocument.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::platform {
namespace {

// Program-file layout (Mach-O): a header, load commands, and for a signed program
// one LC_CODE_SIGNATURE command naming where the signature's blobs lie.
constexpr uint32_t kFatMagic = 0xCAFEBABE;
constexpr uint32_t kFatMagic64 = 0xCAFEBABF;
constexpr uint32_t kMachMagic = 0xFEEDFACE;
constexpr uint32_t kMachMagic64 = 0xFEEDFACF;
constexpr uint32_t kCodeSignatureCommand = 0x1D;
constexpr uint32_t kSuperBlobMagic = 0xFADE0CC0;
constexpr uint32_t kEntitlementsBlobMagic = 0xFADE7171;
// Far above any real signature; a larger claim is damage, not data.
constexpr uint64_t kMaximumSignature = 16 * 1024 * 1024;

class File {
public:
    // Only regular files are read; opening does not block on a pipe put in a
    // program's place.
    explicit File(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        // Asking the open descriptor, not the path, ties the type and size to the very file that
        // is read later. On failure the descriptor is dropped, which bytes() reports as no data.
        struct stat info {};
        if (m_fd.valid() && ::fstat(m_fd.get(), &info) == 0 && S_ISREG(info.st_mode))
            m_size = static_cast<uint64_t>(info.st_size);
        else
            m_fd.reset();
    }

    std::optional<std::string> bytes(uint64_t offset, uint64_t length)
    {
        // The order matters: once offset is known to be within m_size the subtraction cannot wrap,
        // whereas offset + length could. With a size of 100, offset 90 and length 20, 20 > 10
        // refuses the read.
        if (!m_fd.valid() || offset > m_size || length > m_size - offset)
            return std::nullopt;
        std::string out(length, '\0');
        size_t done = 0;
        while (done < length) {
            const ssize_t got =
                ::pread(m_fd.get(), out.data() + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file has become shorter since its size was taken; without this exit
            // the loop would not end.
            if (got <= 0)
                return std::nullopt;
            done += static_cast<size_t>(got);
        }
        return out;
    }

private:
    UniqueFd m_fd;
    uint64_t m_size = 0;
};

// The caller must make sure that four bytes exist at `at`. The uint8_t casts keep a byte such as
// 0xFE from being sign-extended where char is signed.
uint32_t bigEndian32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

uint64_t bigEndian64(const std::string& b, size_t at)
{
    return uint64_t(bigEndian32(b, at)) << 32 | bigEndian32(b, at + 4);
}

uint32_t littleEndian32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at + 3])) << 24 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at]));
}

// The entitlements text in the signature of the Mach-O slice at `slice`.
std::optional<std::string> entitlementsOfSlice(File& file, uint64_t slice)
{
    // 28 bytes is the whole 32-bit header. The 64-bit one has four more at its end, so the fields
    // read below lie at the same places in both.
    const auto header = file.bytes(slice, 28);
    if (!header)
        return std::nullopt;
    // Reading the magic as little-endian also settles the byte order: a big-endian slice shows a
    // swapped value and is turned away.
    const uint32_t magic = littleEndian32(*header, 0);
    if (magic != kMachMagic && magic != kMachMagic64)
        return std::nullopt;
    const uint32_t commandCount = littleEndian32(*header, 16);
    const uint32_t commandBytes = littleEndian32(*header, 20);
    const auto commands = file.bytes(slice + (magic == kMachMagic64 ? 32 : 28), commandBytes);
    if (!commands)
        return std::nullopt;
    size_t at = 0;
    for (uint32_t i = 0; i < commandCount && at + 8 <= commands->size(); ++i) {
        const uint32_t command = littleEndian32(*commands, at);
        const uint32_t size = littleEndian32(*commands, at + 4);
        // A size under 8 could not cover the command's own two fields, and a size of 0 would keep
        // `at` on the same command. The upper limit keeps `at` within the buffer, so the next
        // subtraction is valid too.
        if (size < 8 || size > commands->size() - at)
            return std::nullopt;
        if (command == kCodeSignatureCommand && size >= 16) {
            const uint32_t offset = littleEndian32(*commands, at + 8);
            const uint32_t length = littleEndian32(*commands, at + 12);
            if (length > kMaximumSignature)
                return std::nullopt;
            // The command's offset counts from the start of the slice, not of the universal file.
            const auto signature = file.bytes(slice + offset, length);
            if (!signature || signature->size() < 12 || bigEndian32(*signature, 0) != kSuperBlobMagic)
                return std::nullopt;
            const uint32_t blobCount = bigEndian32(*signature, 8);
            // After a 12-byte header come index entries of 8 bytes, a type and then an offset:
            // entry 0 has its offset at byte 16, entry 1 at byte 24. The loop ends at the buffer
            // even when blobCount claims more.
            for (uint32_t b = 0; b < blobCount && 12 + 8 * (b + 1) <= signature->size(); ++b) {
                const uint32_t blobOffset = bigEndian32(*signature, 12 + 8 * b + 4);
                if (blobOffset > signature->size() || signature->size() - blobOffset < 8 ||
                    bigEndian32(*signature, blobOffset) != kEntitlementsBlobMagic)
                    continue;
                const uint32_t blobLength = bigEndian32(*signature, blobOffset + 4);
                // The blob's length includes its own 8-byte header, so 508 means 500 bytes of
                // text; below 8, the subtraction in the return would wrap.
                if (blobLength < 8 || blobLength > signature->size() - blobOffset)
                    return std::nullopt;
                return signature->substr(blobOffset + 8, blobLength - 8);
            }
            return std::nullopt;
        }
        at += size;
    }
    return std::nullopt;
}

std::optional<std::string> entitlementsOfProgram(const std::filesystem::path& program)
{
    File file(program);
    const auto magicBytes = file.bytes(0, 8);
    if (!magicBytes)
        return std::nullopt;
    const uint32_t magic = bigEndian32(*magicBytes, 0);
    if (magic != kFatMagic && magic != kFatMagic64)
        return entitlementsOfSlice(file, 0);
    // A universal file: the first slice stands for all of them.
    const uint32_t sliceCount = bigEndian32(*magicBytes, 4);
    if (sliceCount == 0 || sliceCount > 64)
        return std::nullopt;
    const bool wide = magic == kFatMagic64;
    // A slice's table entry has 20 bytes, or 32 in the wide form. Its file offset begins at byte 8
    // in both, but is 8 bytes long in the wide one.
    const auto first = file.bytes(8, wide ? 32 : 20);
    if (!first)
        return std::nullopt;
    return entitlementsOfSlice(file, wide ? bigEndian64(*first, 8) : bigEndian32(*first, 8));
}

} // namespace

PropertyDictionary codeSignatureEntitlements(const std::filesystem::path& bundle)
{
    try {
        const auto executable = readInfoPlist(bundle).stringValue("CFBundleExecutable");
        // The name comes from the bundle itself and is joined to a path below, where an absolute
        // name would replace the folders before it.
        if (!executable || !isContainedFileName(*executable))
            return {};
        const auto text = entitlementsOfProgram(bundle / "Contents" / "MacOS" / *executable);
        if (!text)
            return {};
        return PropertyListDocument::parse(*text).dictionary();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace ovl::platform
