/*
 * Reads an app bundle's Info.plist, signature entitlements and folder layout and condenses them
 * into one AppInfo. inspect() drives everything: it settles the path, reads the property list
 * once, then fills identity, location, engine, store and sandbox flags and limitations. The
 * support level comes after these because supportLevel() decides from the fields already filled
 * in. Only a wrong name or an unreadable Info.plist is turned into an InspectError; a missing
 * program file becomes an unsupported level instead. stamp() can also be called alone, and then
 * reads the Info.plist itself.
 */
#include "builder/AppInspector.h"

#include "builder/DesktopApps.h"

#include "platform/CodeSignature.h"
#include "platform/ContainedName.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl {
namespace {

namespace fs = std::filesystem;
using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyListDocument;

const std::string kAppleReason =
    "Apple\u2019s own apps are tied to the computer they came with and its Apple Account, so they can\u2019t "
    "hold a second account.";
const std::string kWrapperReason = "iPhone and iPad apps run inside a wrapper that can\u2019t be copied.";
const std::string kPushLimitation =
    "Push notifications sent by the app\u2019s servers only reach the original.";
const std::string kCloudLimitation = "iCloud sync stays with the original app.";
const std::string kLinksLimitation = "Web links that open the app go to the original.";

// The last path component split at its last dot: "Notes.app" → ("Notes", "app"),
// ".app" → ("", "app"), "Notes" → ("Notes", no extension).
struct NameParts {
    std::string base;
    std::string extension;
    // Tells "Notes." (a dot with an empty extension) from "Notes" (no dot at all).
    bool hasExtension = false;
};

NameParts splitName(const fs::path& path)
{
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {name, {}, false};
    return {name.substr(0, dot), name.substr(dot + 1), true};
}

// The path with links resolved as far as it exists, made absolute and free of "."
// and ".." parts.
fs::path standardised(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        resolved = fs::absolute(path, error);
    resolved = resolved.lexically_normal();
    // "/Apps/Notes.app/" still ends in a slash here, so its file name is empty and inspect() would
    // refuse it; the parent path is "/Apps/Notes.app". The root folder has no relative part and
    // stays as it is.
    if (resolved.has_relative_path() && resolved.filename().empty())
        resolved = resolved.parent_path();
    return resolved;
}

bool isExecutableFile(const fs::path& path)
{
    struct stat info {};
    // stat() follows links, so a link to an installed program counts as that program. The
    // regular-file test is needed because folders usually carry the execute bit too.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool entryExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool isTrue(const std::optional<platform::PropertyValue>& value)
{
    // A value of another type, such as the string "true", counts as false.
    const bool* flag = value ? value->as<bool>() : nullptr;
    return flag && *flag;
}

// The names in a folder, or nothing when it cannot be listed.
std::optional<std::vector<std::string>> folderNames(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop; the
    // error is caught here so that a partial listing is not returned as a whole one.
    if (error)
        return std::nullopt;
    return names;
}

bool anyEndsWith(const std::vector<std::string>& names, std::string_view suffix)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(suffix); });
}

std::string lowercased(std::string text)
{
    // The lambda takes unsigned char because tolower() is undefined for negative values, which
    // bytes of non-ASCII text can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> urlSchemes(const PropertyListDocument& info)
{
    std::vector<std::string> schemes;
    const auto types = info.value("CFBundleURLTypes");
    const auto* list = types ? types->as<PropertyArray>() : nullptr;
    // One entry that is not a dictionary voids the whole list, while a malformed scheme list
    // further down skips only its own entry.
    if (!list || std::any_of(list->begin(), list->end(),
                             [](const auto& v) { return !v.template as<PropertyDictionary>(); }))
        return schemes;
    for (const auto& entry : *list) {
        const auto& type = *entry.as<PropertyDictionary>();
        const auto found = type.find("CFBundleURLSchemes");
        const auto* names = found == type.end() ? nullptr : found->second.as<PropertyArray>();
        if (!names || std::any_of(names->begin(), names->end(),
                                  [](const auto& v) { return !v.template as<std::string>(); }))
            continue;
        for (const auto& name : *names) {
            const std::string& scheme = *name.as<std::string>();
            const std::string lower = lowercased(scheme);
            // The comparison ignores case but the scheme is kept as the app spells it: "HTTPS" is
            // dropped, "MyApp" stays "MyApp". These four are general schemes, not ones that belong
            // to a single app.
            if (lower != "http" && lower != "https" && lower != "file" && lower != "mailto")
                schemes.push_back(scheme);
        }
    }
    return schemes;
}

bool usesCloud(const PropertyDictionary& entitlements)
{
    // The key alone decides; its value is not looked at, so an empty container list still counts
    // as using iCloud.
    return std::any_of(entitlements.begin(), entitlements.end(), [](const auto& entry) {
        return entry.first.starts_with("com.apple.developer.icloud") ||
               entry.first.starts_with("com.apple.developer.ubiquity");
    });
}

// The desktop entry a source bundle was made from, or the program it reaches when the
// entry is gone; any other bundle is where it is installed itself.
fs::path installedLocation(const AppInfo& app, const PropertyListDocument& info)
{
    const auto entry = info.stringValue(DesktopApps::kDesktopEntryKey);
    if (!entry)
        return app.url;
    std::error_code error;
    // A relative entry would be resolved against the working directory of this process, so only an
    // absolute path to an existing file is accepted.
    if (fs::path(*entry).is_absolute() && fs::is_regular_file(*entry, error))
        return *entry;
    if (platform::isContainedFileName(app.executableName)) {
        // canonical() follows the link in Contents/MacOS to the installed program. If that target
        // is gone too, the error leads to the bundle's own path below.
        const fs::path program = fs::canonical(app.url / "Contents" / "MacOS" / app.executableName, error);
        if (!error)
            return program;
    }
    return app.url;
}

// The first matching rule wins, so the order picks the reason the user reads. Everything that
// rules a copy out comes before the beta cases: an Apple app with a missing program file is
// reported as Apple's, not as damaged. Needs the bundle identifier, executable name, engine and
// both store flags of `app` to be filled in.
SupportLevel supportLevel(const AppInfo& app, const PropertyListDocument& info, bool cloud)
{
    const fs::path& bundle = app.url;
    if (auto reason = info.stringValue(DesktopApps::kUnsupportedKey))
        return SupportLevel::unsupported(*reason);
    if (app.bundleID.starts_with(AppInspector::kSpaceBundleIDPrefix))
        return SupportLevel::unsupported("This is already a Space. Duplicate it from Ombrivel instead.");
    if (app.bundleID == AppInspector::kOwnBundleID)
        return SupportLevel::unsupported("That\u2019s Ombrivel itself.");
    // The path has its links resolved, so a link elsewhere to a bundle under /System is caught as
    // well. The closing slash keeps a folder such as "/SystemTools" out of the match.
    if (app.bundleID.starts_with("com.apple.") || bundle.string().starts_with("/System/"))
        return SupportLevel::unsupported(kAppleReason);
    if (entryExists(bundle / "WrappedBundle") || entryExists(bundle / "Wrapper") ||
        isTrue(info.value("LSRequiresIPhoneOS")))
        return SupportLevel::unsupported(kWrapperReason);
    if (AppInspector::isCatalyst(info))
        return SupportLevel::unsupported("It\u2019s built from an iPad app, and a second copy of it "
                                         "never opens a window. "
                                         "Tip: use its web version in a Space of Chrome, Arc or Brave.");
    // An executable name that reaches outside Contents/MacOS would take the launcher
    // elsewhere, so such a bundle counts as damaged too.
    if (!platform::isContainedFileName(app.executableName) ||
        !isExecutableFile(bundle / "Contents" / "MacOS" / app.executableName))
        return SupportLevel::unsupported(AppInspector::kDamagedReason);
    // The beta rules from here on apply to native apps only. An Electron app that uses iCloud
    // still ends as ready, although inspect() lists the iCloud limitation for it.
    if (app.engine == AppEngine::Native)
        if (auto reason = info.stringValue(DesktopApps::kLimitedKey))
            return SupportLevel::beta(*reason);
    // Tested before the sandbox rule, so a sandboxed native app with iCloud gets this more
    // specific reason.
    if (app.engine == AppEngine::Native && cloud)
        return SupportLevel::beta("It signs in with iCloud, which only knows your Apple Account, so a second "
                                  "account may not stick.");
    if (app.engine == AppEngine::Native && (app.isAppStore || app.isSandboxed))
        return SupportLevel::beta(
            "App Store apps usually work, but a few keep their login somewhere every copy shares.");
    return SupportLevel::ready();
}

} // namespace

// The base class is initialised before the members, so the message is built from `url` before it
// is moved into m_url.
AppInspector::InspectError::InspectError(Kind kind, std::filesystem::path url)
    : std::runtime_error("\u201c" + url.filename().string() +
                         "\u201d isn\u2019t an app Ombrivel can copy. Pick an installed app in New Space, or "
                         "drop an app folder (.app) that holds its Info.plist."),
      m_kind(kind), m_url(std::move(url))
{
}

AppInfo AppInspector::inspect(const fs::path& bundlePath)
{
    AppInfo app;
    app.url = standardised(bundlePath);
    const NameParts parts = splitName(app.url);
    // The name is judged after links are resolved: a link "Foo.app" to a folder "Foo-2" is
    // refused, a link "Foo" to "Foo.app" is accepted. The match is case-sensitive, so "Foo.APP" is
    // refused.
    if (!parts.hasExtension || parts.extension != "app")
        throw InspectError(InspectError::Kind::notAnApp, app.url);

    std::optional<PropertyListDocument> read;
    try {
        read = platform::readInfoPlist(app.url);
    } catch (const platform::FileError&) {
        throw InspectError(InspectError::Kind::notAnApp, app.url);
    } catch (const platform::PropertyListError&) {
        throw InspectError(InspectError::Kind::notAnApp, app.url);
    }
    const PropertyListDocument& info = *read;

    app.bundleID = info.stringValue("CFBundleIdentifier").value_or("");
    app.executableName = info.stringValue("CFBundleExecutable").value_or("");
    const auto shortVersion = info.stringValue("CFBundleShortVersionString");
    const auto bundleVersion = info.stringValue("CFBundleVersion");
    app.build = bundleVersion.value_or("");
    // Short version "4.2" and bundle version "4200" give version "4.2", build "4200". With only
    // "4200" both fields hold it. With neither, the version is the dash that hasVersion() tests
    // for and the build is empty.
    app.version = shortVersion ? *shortVersion : bundleVersion ? *bundleVersion : "\u2013";
    app.name = displayName(app.url, info);
    app.location = installedLocation(app, info);
    app.engine = detectEngine(app.url / "Contents");
    // The program's neighbours are consulted only when the bundle's own frameworks gave no answer,
    // so a result from inside the bundle takes precedence.
    if (app.engine == AppEngine::Native && platform::isContainedFileName(app.executableName))
        app.engine = detectEngineBesideProgram(app.url / "Contents" / "MacOS" / app.executableName);
    app.isAppStore = entryExists(app.url / "Contents" / "_MASReceipt" / "receipt");

    const PropertyDictionary rights = entitlements(app.url);
    const auto sandbox = rights.find("com.apple.security.app-sandbox");
    app.isSandboxed = sandbox != rights.end() && sandbox->second.as<bool>() && *sandbox->second.as<bool>();

    app.urlSchemes = urlSchemes(info);

    // Either spelling of the key adds the limitation, and only once when both are present.
    if (rights.contains("com.apple.developer.aps-environment") || rights.contains("aps-environment"))
        app.limitations.push_back(kPushLimitation);
    const bool cloud = usesCloud(rights);
    if (cloud)
        app.limitations.push_back(kCloudLimitation);
    if (rights.contains("com.apple.developer.associated-domains"))
        app.limitations.push_back(kLinksLimitation);

    app.support = supportLevel(app, info, cloud);
    // Passing the list already read avoids a second read and keeps the stamp's versions in step
    // with the fields above.
    app.stamp = stamp(app.url, &info);
    return app;
}

// Version "4.2", build "4200" and a program of 52480 bytes changed at second 1700000000 give
// "4.2|4200|1700000000|52480". If the program cannot be examined, the last two parts are 0.
// "missing" contains no "|", so it cannot equal a computed stamp.
std::string AppInspector::stamp(const fs::path& bundle, const PropertyListDocument* info)
{
    std::optional<PropertyListDocument> read;
    if (!info) {
        try {
            read = platform::readInfoPlist(bundle);
        } catch (const std::exception&) {
            return "missing";
        }
        info = &*read;
    }
    const std::string shortVersion = info->stringValue("CFBundleShortVersionString").value_or("");
    const std::string bundleVersion = info->stringValue("CFBundleVersion").value_or("");
    const std::string executable = info->stringValue("CFBundleExecutable").value_or("");

    long long seconds = 0;
    long long size = 0;
    struct stat attributes {};
    // The executable may be a link to the installed program; its target is what changes.
    if (platform::isContainedFileName(executable) &&
        ::stat((bundle / "Contents" / "MacOS" / executable).c_str(), &attributes) == 0) {
        seconds = attributes.st_mtim.tv_sec;
        // A time of -1.25 s is held as -2 s plus 750000000 ns; adding one gives -1, the value cut
        // toward zero.
        if (seconds < 0 && attributes.st_mtim.tv_nsec > 0)
            ++seconds; // whole seconds toward zero, as the fraction is dropped
        size = attributes.st_size;
    }
    return shortVersion + "|" + bundleVersion + "|" + std::to_string(seconds) + "|" + std::to_string(size);
}

std::string AppInspector::displayName(const fs::path& bundle, const PropertyListDocument& info)
{
    // "My.Tool.app" gives "My.Tool". Only a bundle named just ".app" has an empty base and reaches
    // the Info.plist names.
    const NameParts parts = splitName(bundle);
    if (!parts.base.empty())
        return parts.base;
    if (auto name = info.stringValue("CFBundleDisplayName"))
        return *name;
    if (auto name = info.stringValue("CFBundleName"))
        return *name;
    return "App";
}

AppEngine AppInspector::detectEngine(const fs::path& contents)
{
    const fs::path frameworks = contents / "Frameworks";
    // Tested first because Electron apps also carry renderer helpers and would otherwise be taken
    // for Chromium.
    if (entryExists(frameworks / "Electron Framework.framework"))
        return AppEngine::Electron;
    const auto names = folderNames(frameworks);
    if (!names)
        return AppEngine::Native;
    // Compared as a suffix because the app's own name comes before it, as in "Foo Helper
    // (Renderer).app".
    constexpr std::string_view kRenderer = "Helper (Renderer).app";
    if (anyEndsWith(*names, kRenderer))
        return AppEngine::Chromium;
    // Some Chromium browsers keep their helpers inside a versioned framework instead, at
    // Frameworks/Foo.framework/Versions/1.0/Helpers, so each framework's versions are searched
    // too.
    for (const auto& name : *names) {
        if (!name.ends_with(".framework"))
            continue;
        const auto versions = folderNames(frameworks / name / "Versions");
        if (!versions)
            continue;
        for (const auto& version : *versions) {
            // By framework convention "Current" is a link to one of the other version folders,
            // which this loop visits anyway.
            if (version == "Current")
                continue;
            const auto helpers = folderNames(frameworks / name / "Versions" / version / "Helpers");
            if (helpers && anyEndsWith(*helpers, kRenderer))
                return AppEngine::Chromium;
        }
    }
    return AppEngine::Native;
}

AppEngine AppInspector::detectEngineBesideProgram(const fs::path& executable)
{
    // Only a program that lives outside the bundle (an installed desktop app reached
    // through a link) is judged by its neighbours.
    std::error_code error;
    if (!fs::is_symlink(executable, error))
        return AppEngine::Native;
    const fs::path folder = fs::canonical(executable, error).parent_path();
    // After a failure the folder is an empty path, and the markers below would be looked up in the
    // working directory, so this check has to come first.
    if (error)
        return AppEngine::Native;
    // Covers both a packed archive and an unpacked app folder. It precedes the Chromium markers
    // because Electron ships some of those files as well.
    if (entryExists(folder / "resources" / "app.asar") ||
        entryExists(folder / "resources" / "app" / "package.json"))
        return AppEngine::Electron;
    for (const char* marker : {"chrome_100_percent.pak", "chrome-sandbox", "chrome_crashpad_handler"})
        if (entryExists(folder / marker))
            return AppEngine::Chromium;
    return AppEngine::Native;
}

// Since a failure gives an empty dictionary, inspect() treats an app without a readable signature
// as not sandboxed and without limitations.
PropertyDictionary AppInspector::entitlements(const fs::path& bundle)
{
    return platform::codeSignatureEntitlements(bundle);
}

bool AppInspector::isCatalyst(const PropertyListDocument& info)
{
    // One of the three keys is enough, whatever its value.
    return info.contains("UIApplicationSceneManifest") || info.contains("UIDeviceFamily") ||
           info.contains("UILaunchStoryboardName");
}

} // namespace ovl
