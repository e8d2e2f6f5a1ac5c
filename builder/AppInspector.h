#pragma once

#include "builder/AppInfo.h"
#include "platform/PropertyListDocument.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovl {

// Looks at an app bundle on disk and says what it is and how well it can be copied
// into a Space. Holds no state; every call reads the disk afresh and may run on any
// thread.
class AppInspector {
public:
    AppInspector() = delete;

    // The one error of inspect(): the item is not an app bundle at all.
    class InspectError : public std::runtime_error {
    public:
        enum class Kind { notAnApp };

        InspectError(Kind kind, std::filesystem::path url);

        Kind kind() const { return m_kind; }
        const std::filesystem::path& url() const { return m_url; }

    private:
        Kind m_kind;
        std::filesystem::path m_url;
    };

    // Why an app whose program file is missing, or named outside Contents/MacOS,
    // cannot be copied.
    static constexpr const char* kDamagedReason = "This app looks damaged: its program file is missing.";

    // Ombrivel's own bundle identifier and the prefix of every Space copy's.
    static constexpr std::string_view kOwnBundleID = "com.quillfen.Ombrivel";
    static constexpr std::string_view kSpaceBundleIDPrefix = "com.quillfen.Ombrivel.space";

    // Throws InspectError when `bundle` is not named X.app or its Info.plist cannot be
    // read as a dictionary; every other problem shows in the result's support level.
    static AppInfo inspect(const std::filesystem::path& bundle);

    // The change stamp: short version, bundle version, the main executable's
    // modification time in whole seconds and its size, joined by "|". Without `info`
    // the Info.plist is read here, and the stamp is "missing" when it cannot be.
    static std::string stamp(const std::filesystem::path& bundle,
                             const platform::PropertyListDocument* info = nullptr);

    // The bundle's file name without its extension; the Info.plist names only when
    // that is empty.
    static std::string displayName(const std::filesystem::path& bundle,
                                   const platform::PropertyListDocument& info);

    // electron, chromium or native, from the bundle's Contents folder.
    static AppEngine detectEngine(const std::filesystem::path& contents);
    // The engine of an installed program reached through a link from Contents/MacOS:
    // an Electron app keeps its resources archive beside it, a Chromium build its
    // resource packs and sandbox helper.
    static AppEngine detectEngineBesideProgram(const std::filesystem::path& executable);

    // The entitlements of the bundle's code signature; empty on any failure.
    static platform::PropertyDictionary entitlements(const std::filesystem::path& bundle);

    // Whether the Info.plist has the marks of an iPad app built for the Mac.
    static bool isCatalyst(const platform::PropertyListDocument& info);
};

} // namespace ovl
