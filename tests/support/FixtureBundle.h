#pragma once

#include "platform/PropertyValue.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ovl::test {

// Describes an app bundle for a test and writes it: X.app/Contents/Info.plist (XML or
// binary), Contents/MacOS/<executable> as a shell script or a copy of a real program,
// and any frameworks, resources and icon the test asks for. Every field has a usable
// default, so `FixtureBundle{}.write(folder)` makes a plain native app.
struct FixtureBundle {
    enum class PlistFormat { Xml, Binary };

    std::string bundleName = "Sample";           // the folder is <bundleName>.app
    std::string bundleID = "com.example.sample"; // empty: the key is left out
    std::string displayName;                     // CFBundleDisplayName when not empty
    std::string executable = "sample";           // empty: the key is left out
    std::string version = "1.0";                 // CFBundleShortVersionString
    std::string build = "1";                     // CFBundleVersion
    PlistFormat format = PlistFormat::Xml;
    std::vector<std::string> urlSchemes;    // one CFBundleURLTypes entry holding them all
    platform::PropertyDictionary extraKeys; // added to (or replacing) the keys above

    // The executable: a shell script body (after the #! line) or, when programFile is
    // set, a copy of that program. The default script prints its arguments.
    std::string scriptBody = "printf '%s\\n' \"$0\" \"$@\"\n";
    std::filesystem::path programFile;

    std::vector<std::string> frameworks;          // folder names under Contents/Frameworks
    std::map<std::string, std::string> resources; // path under Contents/Resources → contents
    std::string iconName;                         // CFBundleIconFile; with iconPng, the .icns is written
    std::string iconPng;                          // PNG bytes of the icon's one image

    // Writes the bundle into `folder` and returns the bundle's path.
    std::filesystem::path write(const std::filesystem::path& folder) const;

    platform::PropertyDictionary infoDictionary() const;
};

// An ICNS container holding the given PNG images, keyed by their four-letter types.
std::string icnsContainer(const std::vector<std::pair<std::string, std::string>>& typedPngs);

} // namespace ovl::test
