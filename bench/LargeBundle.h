#pragma once

#include "platform/InfoPlist.h"
#include "platform/PropertyValue.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace ovl::bench {

// A large app to copy: 200 folders of 100 files of 25 kB each (500 MB), no two
// files alike, with a plain executable and Info.plist.
inline constexpr int kLargeBundleFolders = 200;
inline constexpr int kLargeBundleFilesPerFolder = 100;
inline constexpr std::size_t kLargeBundleFileBytes = 25 * 1000;

inline std::filesystem::path makeLargeBundle(const std::filesystem::path& folder)
{
    const std::filesystem::path bundle = folder / "Large.app";
    std::filesystem::create_directories(bundle / "Contents/MacOS");
    platform::PropertyDictionary info = {{"CFBundleIdentifier", "com.example.large"},
                                         {"CFBundleExecutable", "large"},
                                         {"CFBundleShortVersionString", "1.0"}};
    std::ofstream(bundle / "Contents/Info.plist") << platform::propertyListXml(info);
    std::ofstream(bundle / "Contents/MacOS/large") << "#!/bin/sh\n";
    std::filesystem::permissions(bundle / "Contents/MacOS/large", static_cast<std::filesystem::perms>(0755));
    std::string payload(kLargeBundleFileBytes, '\0');
    unsigned seed = 1;
    for (char& c : payload)
        c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    for (int d = 0; d < kLargeBundleFolders; ++d) {
        const std::filesystem::path resources = bundle / "Contents/Resources" / std::to_string(d);
        std::filesystem::create_directories(resources);
        for (int f = 0; f < kLargeBundleFilesPerFolder; ++f) {
            payload[0] = static_cast<char>(f); // no two files alike
            std::ofstream(resources / std::to_string(f), std::ios::binary) << payload;
        }
    }
    return bundle;
}

} // namespace ovl::bench
