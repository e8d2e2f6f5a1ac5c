#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::platform {

// Where the desktop learns of Ombrivel itself: its desktop entry, the session bus's
// activation file and the .ombrix file type, each in a data folder (relative to it),
// and the default handler of ombrivel:// links. An installed package puts them in a
// system folder; a program run from elsewhere writes them for its user.
namespace DesktopRegistration {

inline constexpr const char* kDesktopID = "com.quillfen.Ombrivel";
inline constexpr const char* kEntryID = "com.quillfen.Ombrivel.desktop";
inline constexpr const char* kScheme = "ombrivel";
inline const std::filesystem::path kEntry = "applications/com.quillfen.Ombrivel.desktop";
inline const std::filesystem::path kBusService = "dbus-1/services/com.quillfen.Ombrivel.service";
// The file type's package: the user's keeps the name it always had.
inline const std::filesystem::path kUserMimePackage = "mime/packages/ombrivel.xml";
inline const std::filesystem::path kSystemMimePackage = "mime/packages/com.quillfen.Ombrivel.xml";

// Whether one of the system's data folders holds `relative`.
bool systemHas(const std::filesystem::path& relative);

// Removes the user's entry, bus file and file type, and the ombrivel:// default where
// the user's lists give it to Ombrivel's entry. Returns whether a file was removed;
// the desktop's caches are then out of date. Never throws.
bool removeForUser();

// Brings the desktop's caches of the entries and the file types in the data folder
// `data` up to date, where the tools are installed; without them the desktop reads
// the folders directly.
void refreshCaches(const std::filesystem::path& data);

} // namespace DesktopRegistration

// Runs one of the desktop's cache tools (argv[0], found on the PATH) to its end, its
// output going nowhere; a tool that is not installed is skipped.
void runDesktopTool(const std::vector<std::string>& argv);
} // namespace ovl::platform
