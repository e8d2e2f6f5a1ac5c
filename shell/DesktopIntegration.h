#pragma once

#include "platform/DesktopRegistration.h"

#include <filesystem>
#include <string>

namespace ovl {

// Makes the desktop know Ombrivel for one user: its own desktop entry (which opens
// ombrivel:// addresses and .ombrix backups), the .ombrix file type, Ombrivel as the
// handler of its URL scheme, and "Clone with Ombrivel" in the file managers. Written
// for the program at `program`, from the files the package installs (desktop/),
// except those the system has already.
namespace DesktopIntegration {

inline constexpr const char* kDesktopID = platform::DesktopRegistration::kDesktopID;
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

// Writes them for the user where the system has none (and removes the user's copy
// where it has), makes Ombrivel the handler of ombrivel:// addresses where no system
// entry is, and writes the file managers' actions. Rewrites only what changed.
// Throws platform::FileError when a file cannot be written.
void install(const std::filesystem::path& program);

// At a start of an installed Ombrivel, whose entry, bus file and file type the system
// has: installs what only the user can have (the file managers' actions) when it is
// missing or names another program. Where the system has no entry of Ombrivel's, as
// for a program started from its build folder, the run command sets it up instead.
// Throws platform::FileError when a file cannot be written.
void completeForUser(const std::filesystem::path& program);

} // namespace DesktopIntegration
} // namespace ovl
