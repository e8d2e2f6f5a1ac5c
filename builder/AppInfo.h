#pragma once

#include "builder/SupportLevel.h"
#include "model/AppEngine.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace ovl {

// What inspecting an app bundle found: identity, version, engine, how well it can
// be copied, and the change stamp that later tells whether the app has changed.
// Identified by the path of its bundle.
struct AppInfo {
    std::filesystem::path url; // the bundle, links resolved, path standardised
    // Where the app is installed as people know it: the desktop entry an installed
    // app was found by (its program when the entry is gone), else the bundle.
    std::filesystem::path location;
    std::string bundleID;
    std::string name;
    std::string version;
    std::string build;
    std::string executableName;
    AppEngine engine = AppEngine::Native;
    SupportLevel support = SupportLevel::ready();
    bool isAppStore = false;
    bool isSandboxed = false;
    std::vector<std::string> urlSchemes;
    std::vector<std::string> limitations;
    std::string stamp;

    // The version, followed by the build in parentheses when there is one that differs.
    std::string displayVersion() const;
    // Whether the app states a version; one that does not shows as "–".
    bool hasVersion() const;

    bool operator==(const AppInfo&) const = default;
};

} // namespace ovl

template <> struct std::hash<ovl::AppInfo> {
    std::size_t operator()(const ovl::AppInfo& info) const noexcept;
};
