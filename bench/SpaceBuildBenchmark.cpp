// How long building a Space of a large app takes, against `cp -a` of the same bundle
// in the same run and on the same file system: a generated bundle of 20,000 files and
// 500 MB with an icon, built as the application builds it (the Dock icon drawn, the
// runtime library copied in, the copy sealed and installed), in the folder given as
// the first argument (default: the system's temporary folder). Run it once on the
// usual file system and once on one with reflinks (XFS, Btrfs), where `cp -a` shares
// blocks too. The aim: a build within 1.2 times `cp -a`.
// Usage: bench_space_build [working folder]; OVL_BENCH_RUNS sets the rounds (default 3).

#include "Figures.h"
#include "WorkingFolder.h"

#include "builder/IconComposer.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/CodeSeal.h"
#include "platform/InfoPlist.h"
#include "platform/ProgramFiles.h"
#include "platform/PropertyValue.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kFileBytes = 25 * 1000;

// An app icon like most: a rounded square with transparent margins.
void writeIcon(const fs::path& file)
{
    QImage icon(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x20, 0x60, 0xC0));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(100, 100, 824, 824), 185, 185);
    painter.end();
    icon.save(QString::fromStdString(file.string()), "PNG");
}

fs::path makeBundle(const fs::path& folder)
{
    const fs::path bundle = folder / "Large.app";
    fs::create_directories(bundle / "Contents/MacOS");
    fs::create_directories(bundle / "Contents/Resources");
    platform::PropertyDictionary info = {{"CFBundleIdentifier", "com.example.large"},
                                         {"CFBundleExecutable", "large"},
                                         {"CFBundleIconFile", "AppIcon.png"},
                                         {"CFBundleShortVersionString", "1.0"}};
    std::ofstream(bundle / "Contents/Info.plist") << platform::propertyListXml(info);
    std::ofstream(bundle / "Contents/MacOS/large") << "#!/bin/sh\n";
    fs::permissions(bundle / "Contents/MacOS/large", static_cast<fs::perms>(0755));
    writeIcon(bundle / "Contents/Resources/AppIcon.png");
    std::string payload(kFileBytes, '\0');
    unsigned seed = 1;
    for (char& c : payload)
        c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    for (int d = 0; d < kFolders; ++d) {
        const fs::path resources = bundle / "Contents/Resources" / std::to_string(d);
        fs::create_directories(resources);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            payload[0] = static_cast<char>(f); // no two files alike
            payload[1] = static_cast<char>(d);
            std::ofstream(resources / std::to_string(f), std::ios::binary) << payload;
        }
    }
    return bundle;
}

std::string lastLogLineWith(const Uuid& spaceID, const std::string& word)
{
    std::string found;
    std::ifstream log(SpaceBuilder::logFile(spaceID));
    for (std::string line; std::getline(log, line);)
        if (line.find(word) != std::string::npos)
            found = line.substr(11);
    return found;
}

} // namespace

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv); // the Dock icon is drawn with Qt's fonts
    const auto folder = ovl::bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    const fs::path root = *folder;
    ovl::bench::keepEverythingIn(root);

    const fs::path bundle = makeBundle(root / "Source");
    ::sync();

    Space space;
    space.id = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    space.name = "Bench";
    space.colorHex = "3B8FD9";
    space.showsRing = true;
    space.source = {"com.example.large", "Large", bundle.string(), "1.0"};
    space.folderName = "Large-Bench";
    space.cliSlug = "bench";
    BuildPlan plan;
    plan.space = space;
    plan.source.url = bundle;
    plan.source.name = "Large";
    plan.source.bundleID = "com.example.large";
    plan.source.version = "1.0";
    plan.source.executableName = "large";
    // What the build driver hands the builder: the app's icon and the runtime library.
    plan.baseIcon = IconComposer::sourceIcon(bundle);
    plan.shim = platform::runtimeLibraryFile();
    if (!plan.baseIcon || !fs::exists(*plan.shim)) {
        std::fprintf(stderr, "bench_space_build: no icon or no runtime library at %s\n", plan.shim->c_str());
        fs::remove_all(root);
        return 1;
    }

    auto build = [&] {
        try {
            plan.space.build = SpaceBuilder::build(plan, {});
            return true;
        } catch (const BuildError& error) {
            std::fprintf(stderr, "%s\n%s\n", error.what(), error.log().c_str());
            return false;
        }
    };

    bench::Pairing firstBuilds;
    std::vector<double> rebuilds;
    const int rounds = bench::runCount(3);
    for (int round = 0; round < rounds; ++round) {
        const fs::path copy = root / ("cp-" + std::to_string(round) + ".app");
        auto copyWithCp = [&] {
            if (!bench::runQuietly({"cp", "-a", bundle.string(), copy.string()}))
                std::fprintf(stderr, "cp -a failed\n");
        };
        // A first build each time; replacing a copy is measured after it.
        auto firstBuild = [&] {
            if (plan.space.build)
                SpaceBuilder::removeApp(plan.space.build->bundlePath);
            plan.space.build.reset();
            ::sync();
            bool built = true;
            const double seconds = bench::secondsOf([&] { built = build(); });
            return built ? seconds : -1;
        };
        double cpSeconds = 0, buildSeconds = 0;
        // Which goes first alternates, so neither profits from the other's cache.
        if (round % 2 == 0) {
            ::sync();
            cpSeconds = bench::secondsOf(copyWithCp);
            buildSeconds = firstBuild();
        } else {
            buildSeconds = firstBuild();
            ::sync();
            cpSeconds = bench::secondsOf(copyWithCp);
        }
        fs::remove_all(copy);
        if (buildSeconds < 0) {
            fs::remove_all(root);
            return 1;
        }
        firstBuilds.add(buildSeconds, cpSeconds);
        ::sync();
        bool rebuilt = true;
        rebuilds.push_back(bench::secondsOf([&] { rebuilt = build(); }));
        if (!rebuilt) {
            fs::remove_all(root);
            return 1;
        }
    }
    const std::string copied = lastLogLineWith(space.id, "APFS");

    // Two parts of a build on their own, for reading the figures: the Dock icon, and
    // sealing a copy whose files were not hashed as they were copied.
    const double iconSeconds = bench::secondsOf([&] {
        IconComposer::writeIcns(*plan.baseIcon, IconComposer::style(plan.space), root / "Icon.icns");
    });
    const fs::path probe = plan.space.build->bundlePath;
    const double sealSeconds = bench::secondsOf([&] { platform::sealBundle(probe); });

    std::printf("space_build: %d files, %.0f MB, icon and runtime library; medians of %d rounds\n",
                kFolders * kFilesPerFolder, kFolders * kFilesPerFolder * double(kFileBytes) / 1e6, rounds);
    std::printf(
        "space_build parts: Dock icon %.3f s, sealing a copy from its files %.3f s, a rebuild %.3f s\n",
        iconSeconds, sealSeconds, bench::median(rebuilds));
    std::printf("space_build: cp -a %.3f s, build %.3f s, ratio %.2f (%.2f to %.2f; aim <= 1.20) (%s)\n",
                firstBuilds.anchorMedian(), firstBuilds.oursMedian(), firstBuilds.ratio(),
                firstBuilds.ratioLow(), firstBuilds.ratioHigh(), copied.c_str());
    fs::remove_all(root);
    return 0;
}
