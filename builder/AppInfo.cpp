/*
 * Forms the version text lists show and hashes an AppInfo over the fields its equality compares.
 */
#include "builder/AppInfo.h"

#include <functional>

namespace ovl {

std::string AppInfo::displayVersion() const
{
    // Version "4.2" with build "4200" gives "4.2 (4200)". When an app states only a build,
    // inspect() stores it in both fields, so it shows once.
    if (!build.empty() && build != version)
        return version + " (" + build + ")";
    return version;
}

bool AppInfo::hasVersion() const
{
    return !version.empty() && version != "\u2013";
}

} // namespace ovl

std::size_t std::hash<ovl::AppInfo>::operator()(const ovl::AppInfo& info) const noexcept
{
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    const std::hash<std::string> text;
    mix(text(info.url.string()));
    mix(text(info.location.string()));
    for (const auto* field : {&info.bundleID, &info.name, &info.version, &info.build, &info.executableName})
        mix(text(*field));
    mix(text(std::string(ovl::rawValue(info.engine))));
    mix(static_cast<std::size_t>(info.support.kind()));
    mix(text(info.support.reason()));
    mix(info.isAppStore);
    mix(info.isSandboxed);
    for (const auto& list : {&info.urlSchemes, &info.limitations}) {
        // The length goes in first, so moving an item from one list to the other changes what is
        // mixed.
        mix(list->size());
        for (const auto& item : *list)
            mix(text(item));
    }
    mix(text(info.stamp));
    return seed;
}
