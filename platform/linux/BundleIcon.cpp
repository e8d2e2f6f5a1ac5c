/*
 * Finds the icon file that a bundle's Info.plist names, or gives nothing when the plist, the name
 * or the file itself is unusable.
 */
#include "platform/BundleIcon.h"

#include "platform/ContainedName.h"
#include "platform/InfoPlist.h"

#include <system_error>

namespace ovl::platform {

std::optional<std::filesystem::path> bundleIconFile(const std::filesystem::path& bundle)
{
    std::optional<std::string> name;
    try {
        name = readInfoPlist(bundle).stringValue("CFBundleIconFile");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!name || !isContainedFileName(*name))
        return std::nullopt;
    std::filesystem::path file = bundle / "Contents" / "Resources" / *name;
    // "AppIcon" becomes "AppIcon.icns", while a name that already has an extension stays as
    // written.
    if (!file.has_extension())
        file += ".icns";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

} // namespace ovl::platform
