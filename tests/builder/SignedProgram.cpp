/*
 * Builds a Mach-O file from the inside out: the entitlements become XML, the XML a blob, the blobs
 * a signature, and the signature the tail of a program, so a length is known before the header
 * that states it is written. The signature and the universal header are big-endian, while the
 * program header is little-endian, hence the two append helpers. signBundle writes the result over
 * a bundle's executable.
 */
#include "SignedProgram.h"

#include <fstream>
#include <stdexcept>

namespace ovl::test {
namespace {

// Lowest byte first: 0xFEEDFACF is appended as CF FA ED FE.
void little32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void big32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

} // namespace

std::string signedProgram(const platform::PropertyDictionary& entitlements, bool universal)
{
    const std::string xml = platform::propertyListXml(platform::PropertyValue(entitlements));

    // The signature: a super blob indexing a (placeholder) code directory and the
    // entitlements blob.
    std::string directory;
    big32(directory, 0xFADE0C02);
    big32(directory, 8);
    std::string rights;
    big32(rights, 0xFADE7171);
    // The length counts the blob's own 8-byte header: 100 bytes of XML give 108.
    big32(rights, static_cast<uint32_t>(8 + xml.size()));
    rights += xml;
    std::string signature;
    // Three 4-byte fields and two index entries of 8 bytes (type, offset) make 28, so the
    // directory starts at 28 and the entitlements at 28 + 8 = 36.
    const uint32_t headerSize = 12 + 2 * 8;
    big32(signature, 0xFADE0CC0);
    big32(signature, static_cast<uint32_t>(headerSize + directory.size() + rights.size()));
    big32(signature, 2);
    big32(signature, 0);
    big32(signature, headerSize);
    big32(signature, 5);
    big32(signature, static_cast<uint32_t>(headerSize + directory.size()));
    signature += directory + rights;

    const uint32_t signatureOffset = 64;
    std::string program;
    little32(program, 0xFEEDFACF); // 64-bit Mach-O
    little32(program, 0x0100000C); // arm64
    little32(program, 0);
    little32(program, 2); // an executable
    little32(program, 1); // one load command
    little32(program, 16);
    little32(program, 0);
    little32(program, 0);
    little32(program, 0x1D); // LC_CODE_SIGNATURE
    little32(program, 16);
    little32(program, signatureOffset);
    little32(program, static_cast<uint32_t>(signature.size()));
    // The header takes 32 bytes and the load command 16; zeros fill bytes 48 to 63, so the
    // signature lands at the offset the command states.
    program.resize(signatureOffset, '\0');
    program += signature;

    if (!universal)
        return program;
    std::string fat;
    const uint32_t sliceOffset = 4096;
    big32(fat, 0xCAFEBABE);
    big32(fat, 1);
    big32(fat, 0x0100000C);
    big32(fat, 0);
    big32(fat, sliceOffset);
    big32(fat, static_cast<uint32_t>(program.size()));
    // The alignment is a power of two: 2^12 = 4096, which fits sliceOffset.
    big32(fat, 12);
    fat.resize(sliceOffset, '\0');
    return fat + program;
}

void signBundle(const std::filesystem::path& bundle, const std::string& executable,
                const platform::PropertyDictionary& entitlements, bool universal)
{
    const auto path = bundle / "Contents" / "MacOS" / executable;
    // Truncating rewrites an existing file in place, which leaves its mode bits alone. The folder
    // must exist, as the stream creates none.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = signedProgram(entitlements, universal);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace ovl::test
