/*
 * Locates a bundle's property list at Contents/Info.plist and reads it, both from the bundle's
 * folder path alone.
 */
#include "platform/InfoPlist.h"

namespace ovl::platform {

std::filesystem::path infoPlistFile(const std::filesystem::path& bundle)
{
    return bundle / "Contents" / "Info.plist";
}

PropertyListDocument readInfoPlist(const std::filesystem::path& bundle)
{
    return PropertyListDocument::read(infoPlistFile(bundle));
}

} // namespace ovl::platform
