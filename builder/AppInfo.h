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

    bool operator==(const AppInfo&) const = default;
};

} // namespace ovl

template <> struct std::hash<ovl::AppInfo> {
    std::size_t operator()(const ovl::AppInfo& info) const noexcept;
};
