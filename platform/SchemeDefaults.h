#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ovl::platform {

// Which application opens the links of a URL scheme, in terms of applications
// rather than desktop entries. An application is the app bundle that a registered
// desktop entry names (see AppRegistration.h), or, for an installed program that is
// no bundle, its desktop entry file. Safe to use from any thread: changes of the
// user's list are made one at a time.
class SchemeDefaults {
public:
    // The installed application whose bundle identifier (desktop id without
    // ".desktop") is given; nothing when there is none, or when its entry names a
    // bundle that is gone.
    static std::optional<std::filesystem::path> applicationWithBundleIdentifier(const std::string& bundleID);

    // The application that opens "<scheme>:" links now; nothing when none does.
    static std::optional<std::filesystem::path> applicationToOpenScheme(std::string_view scheme);

    // The bundle identifier of an application: a bundle's CFBundleIdentifier, the
    // bundle's for a desktop entry that names one, else the entry's desktop id
    // without ".desktop". Nothing when it cannot be read.
    static std::optional<std::string> bundleIdentifierOf(const std::filesystem::path& application);

    // The desktop id under which the desktop knows the application. A bundle not yet
    // known to the desktop is registered first, which waits for the desktop's
    // database: call it ahead, off the interface's thread, and setDefaultApplication
    // then only writes the list. Throws as setDefaultApplication.
    static std::string desktopIdOf(const std::filesystem::path& application);

    // Makes the application the default handler of the scheme. A bundle not yet
    // known to the desktop is registered first. Throws std::invalid_argument for an
    // invalid scheme or something that is no application, FileError when the
    // bundle cannot be registered or the list cannot be written.
    static void setDefaultApplication(const std::filesystem::path& application, std::string_view scheme);
};

} // namespace ovl::platform
