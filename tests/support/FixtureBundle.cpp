/*
 * An app bundle is written from the fields of FixtureBundle: infoDictionary() turns them into
 * property list keys, and write() lays out the folders, the Info.plist, the executable, the
 * resources and the icon. Both plist formats start from the same XML, which libplist converts when
 * binary is asked for. A file that cannot be written throws, so a test does not go on with half a
 * bundle.
 */
#include "FixtureBundle.h"

#include "TestEnvironment.h"

#include <fstream>
#include <plist/plist.h>
#include <stdexcept>

namespace ovl::test {

namespace fs = std::filesystem;
using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyValue;

namespace {

void writeBytes(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The tree and the buffer belong to libplist and are freed here, after the bytes are copied. The
// copy uses the returned length because binary data may contain zero bytes.
std::string binaryPlist(const std::string& xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (!root)
        throw std::runtime_error("fixture Info.plist does not parse");
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    std::string out(bin, length);
    plist_to_bin_free(bin);
    plist_free(root);
    return out;
}

// Writes the highest byte first whatever the machine's own order: 264 (0x108) becomes 00 00 01 08.
void appendBigEndian32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

} // namespace

PropertyDictionary FixtureBundle::infoDictionary() const
{
    PropertyDictionary info;
    info["CFBundleName"] = bundleName;
    info["CFBundlePackageType"] = "APPL";
    info["CFBundleShortVersionString"] = version;
    info["CFBundleVersion"] = build;
    if (!bundleID.empty())
        info["CFBundleIdentifier"] = bundleID;
    if (!executable.empty())
        info["CFBundleExecutable"] = executable;
    if (!displayName.empty())
        info["CFBundleDisplayName"] = displayName;
    if (!iconName.empty())
        info["CFBundleIconFile"] = iconName;
    if (!urlSchemes.empty()) {
        PropertyArray schemes(urlSchemes.begin(), urlSchemes.end());
        PropertyDictionary type;
        type["CFBundleURLName"] = bundleID + ".url";
        type["CFBundleURLSchemes"] = PropertyValue(std::move(schemes));
        info["CFBundleURLTypes"] = PropertyValue(PropertyArray{PropertyValue(std::move(type))});
    }
    // Applied last, so a key given here replaces the one made from a field.
    for (const auto& [key, value] : extraKeys)
        info[key] = value;
    return info;
}

fs::path FixtureBundle::write(const fs::path& folder) const
{
    const fs::path bundle = folder / (bundleName + ".app");
    const fs::path contents = bundle / "Contents";
    fs::create_directories(contents / "MacOS");

    const std::string xml = platform::propertyListXml(PropertyValue(infoDictionary()));
    writeBytes(contents / "Info.plist", format == PlistFormat::Xml ? xml : binaryPlist(xml));

    if (!executable.empty()) {
        const fs::path exe = contents / "MacOS" / executable;
        // A real program takes precedence over scriptBody. An existing file is overwritten, so the
        // same bundle can be written twice into one folder.
        if (!programFile.empty())
            fs::copy_file(programFile, exe, fs::copy_options::overwrite_existing);
        else
            writeBytes(exe, "#!/bin/sh\n" + scriptBody);
        // Sets the mode to 0755, since a newly written script has no execute permission.
        fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }
    for (const auto& framework : frameworks)
        fs::create_directories(contents / "Frameworks" / framework);
    for (const auto& [path, data] : resources)
        writeBytes(contents / "Resources" / path, data);
    // The icon file needs both a name and an image. The name "AppIcon" is written as AppIcon.icns,
    // while a name that has an extension is kept.
    if (!iconName.empty() && !iconPng.empty()) {
        std::string file = iconName;
        if (!fs::path(file).has_extension())
            file += ".icns";
        writeBytes(contents / "Resources" / file, icnsContainer({{"ic07", iconPng}}));
    }
    return bundle;
}

// Each image is preceded by its type and a length, and the whole by "icns" and a length. Both
// lengths count their own 8-byte header: one image of 10 bytes gives an entry of 18 and a
// container of 26.
std::string icnsContainer(const std::vector<std::pair<std::string, std::string>>& typedPngs)
{
    std::string body;
    for (const auto& [type, png] : typedPngs) {
        // A type of another length would shift every field after it.
        if (type.size() != 4)
            throw std::invalid_argument("ICNS types have four letters");
        body += type;
        appendBigEndian32(body, static_cast<uint32_t>(png.size() + 8));
        body += png;
    }
    std::string out = "icns";
    appendBigEndian32(out, static_cast<uint32_t>(body.size() + 8));
    return out + body;
}

} // namespace ovl::test
