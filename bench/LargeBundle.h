/*
 * Writes two synthetic app bundles to disk for benchmarks that copy or build apps, one with very
 * many small files and one with a few larger ones. Each function creates its folders, writes a
 * property list naming the executable, fills the files with pseudo-random bytes from a fixed seed
 * and returns the bundle's path. The contents are therefore the same in each run. The size
 * constants are shared with the benchmarks, which compute the megabytes they print from them.
 */
#pragma once

#include "platform/InfoPlist.h"
#include "platform/PropertyValue.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
    // Filled once and written to all the files, so generating the bytes costs 25,000 steps rather
    // than 500 million.
    std::string payload(kLargeBundleFileBytes, '\0');
    unsigned seed = 1;
    // The unsigned product wraps at 32 bits by definition. The shift skips the low bits, which
    // repeat after short periods in such a generator: seed 1 becomes 1103527590, which gives the
    // byte 198.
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

// An ordinary desktop app: 7 files of 14 MB together, most of it its program.
inline constexpr std::size_t kSmallBundleBytes = 14 * 1000 * 1000;

inline std::filesystem::path makeSmallBundle(const std::filesystem::path& folder)
{
    const std::filesystem::path bundle = folder / "Small.app";
    std::filesystem::create_directories(bundle / "Contents/MacOS");
    std::filesystem::create_directories(bundle / "Contents/Resources");
    platform::PropertyDictionary info = {{"CFBundleIdentifier", "com.example.small"},
                                         {"CFBundleExecutable", "small"},
                                         {"CFBundleShortVersionString", "1.0"}};
    std::ofstream(bundle / "Contents/Info.plist") << platform::propertyListXml(info);
    std::ofstream(bundle / "Contents/PkgInfo") << "APPL????";
    // The 8 is the length of the PkgInfo text. The property list's stream was closed at the end of
    // its statement, so its full size can be read here.
    const std::size_t written = std::filesystem::file_size(bundle / "Contents/Info.plist") + 8;
    // The four resources add up to the 2,000,000 subtracted for the program, so with the two files
    // above the bundle is exactly 14,000,000 bytes. Changing a resource's size means changing that
    // number as well.
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"Resources/small.png", 300 * 1000},
        {"Resources/strings.dat", 400 * 1000},
        {"Resources/data.pak", 1200 * 1000},
        {"Resources/help.html", 100 * 1000},
        {"MacOS/small", kSmallBundleBytes - written - 2000 * 1000}};
    // Carried on from file to file, so each continues the sequence instead of repeating it.
    unsigned seed = 7;
    for (const auto& [name, bytes] : files) {
        std::string payload(bytes, '\0');
        for (char& c : payload)
            c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
        // Overwrites the first 15 bytes with 15 others, so the size holds. The shell leaves at
        // `exit` and does not reach the random bytes behind it.
        const std::string program = "#!/bin/sh\nexit\n"; // a program that ends at once
        if (name == "MacOS/small")
            payload.replace(0, program.size(), program);
        std::ofstream(bundle / "Contents" / name, std::ios::binary) << payload;
    }
    // A newly written file has no execute permission, so this follows the loop.
    std::filesystem::permissions(bundle / "Contents/MacOS/small", static_cast<std::filesystem::perms>(0755));
    return bundle;
}

} // namespace ovl::bench
