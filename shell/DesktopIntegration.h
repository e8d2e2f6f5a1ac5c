#pragma once

#include <filesystem>
#include <string>

namespace ovl {

// Makes the desktop know Ombrivel: its own desktop entry (which opens ombrivel://
// addresses and .ombrix backups), the .ombrix file type, Ombrivel as the handler of
// its URL scheme, and "Clone with Ombrivel" in the file managers. Written for the
// user, for the program at `program`.
namespace DesktopIntegration {

inline constexpr const char* kDesktopID = "com.quillfen.Ombrivel";
inline constexpr const char* kBackupMimeType = "application/x-ombrix";
// The start the session bus makes to deliver a call: no main window shows.
inline constexpr const char* kBackgroundArgument = "--background";
// The one action of the desktop entry: Lock Spaces.
inline constexpr const char* kLockSpacesAction = "lock-spaces";
// The action a start for "Clone with Ombrivel" asks of the running Ombrivel, with the
// chosen files' URLs.
inline constexpr const char* kCloneAction = "clone-app";

// The entry's text for the program at `program`.
std::string desktopEntryText(const std::filesystem::path& program);
// The session bus's activation file: a call to Ombrivel's name starts it in the background.
std::string busServiceText(const std::filesystem::path& program);
// The shared-mime-info package that names .ombrix files.
std::string mimePackageText();

// Writes them for the user and makes Ombrivel the handler of ombrivel:// addresses.
// Throws platform::FileError when a file cannot be written.
void install(const std::filesystem::path& program);

} // namespace DesktopIntegration
} // namespace ovl
