#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// Makes an app bundle known to the desktop, the way the system's application
// database knows installed apps: a desktop entry named after the bundle identifier
// in ${XDG_DATA_HOME}/applications, starting the bundle's executable (through a
// launcher of its own at a plain path when the bundle's path is not plain, so every
// kind of launcher starts it), declaring its URL schemes unless it is a Space's copy,
// and showing its icon, with X-Ombrivel-BundlePath naming the bundle.

// Registers (or re-registers) the bundle. Returns 0, or the error number of what
// failed; never throws.
int registerApplication(const std::filesystem::path& bundle);

// Removes every desktop entry that names `bundle` (its path, as given) and its icon.
// Never throws.
void unregisterApplication(const std::filesystem::path& bundle);

// Returns once the desktop's database has been refreshed for every registration
// made so far (registering returns before the refresh ends).
void waitForDesktopDatabase();

// The desktop entry file of a registered bundle identifier, when there is one.
std::filesystem::path desktopEntryFileFor(const std::string& bundleIdentifier);

// The bundle a registered desktop entry names, when it names one.
std::optional<std::filesystem::path> registeredBundlePath(const std::filesystem::path& desktopEntryFile);

} // namespace ovl::platform
