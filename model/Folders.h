#pragma once

#include "platform/FolderHandle.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ovl {

struct Space;

// The three roots every file of Ombrivel lies under, and the rules for names made
// from user text. Every call reads the environment afresh; nothing is cached.

// OVL_ROOT when it is set to an absolute path. An empty or relative value is
// ignored: the roots must not move with the working folder, since removing
// everything deletes them whole.
std::optional<std::filesystem::path> rootOverrideURL();
// Where the Spaces' copies are installed: the support root's "Applications" beside
// the Space data, or OVL_ROOT/Applications.
std::filesystem::path applicationsFolderURL();
// ~/Applications/Ombrivel, where earlier versions installed the copies; none when
// OVL_ROOT places the roots, since the copies never moved there.
std::optional<std::filesystem::path> legacyApplicationsFolderURL();
// ${XDG_DATA_HOME:-~/.local/share}/Ombrivel, or OVL_ROOT/Support.
std::filesystem::path supportRootURL();
// Where copies' launchers leave a note as they start (see platform::LaunchNotes):
// the support root's "Launches" folder.
std::filesystem::path launchNotesFolderURL();
// ~/.ombrix, or OVL_ROOT/ombrix.
std::filesystem::path commandLineRootURL();

// A path as people read it: under the home folder it starts with "~"; elsewhere it
// is left whole.
std::string homeRelativePath(const std::filesystem::path& path);

// Where a Space's copy is installed: the applications folder, then the safe file
// name of its display name with ".app".
std::filesystem::path installedAppURL(const Space& space);
// The support root's "Spaces" folder, then the Space's folder name.
std::filesystem::path spaceFolderURL(const Space& space);

// The Space's folder, made when missing, with the support root and its Spaces folder
// on the way; all three are left to their owner alone. Nothing below the support
// root is reached through a link, and a folder name that is not a plain name inside
// the Spaces folder is never used. Throws platform::FileError.
platform::FolderHandle openSpaceFolder(const Space& space);

// Creates the folder and any missing parents; an existing folder is success.
// Throws platform::FileError.
void createFolder(const std::filesystem::path& folder);
// As createFolder, for folders that hold secrets or logins: the folder itself is
// left readable by its owner alone (0700), also when it existed already.
void createPrivateFolder(const std::filesystem::path& folder);

// A name for URLs and the command line: ASCII letters and digits, words joined by
// single "-", at most 120 characters; "space" when nothing is left.
std::string slug(std::string_view text);

// Whether a folder name or command-line slug read from outside names a folder
// directly inside its root as it stands: a plain file name (not empty, "." or "..",
// no "/"), no longer than a file name may be, without control characters.
bool isPlainFolderName(std::string_view name);

// A name for files and folders made from user text: no control characters, line breaks
// or marks that turn the direction of text (platform::shownName), no "/", ":" or ";", no surrounding
// white space, no leading dots, at most 120 user-perceived characters, and short
// enough in UTF-8 that the name with ".app" fits a file name; "Space" when empty.
std::string safeFileName(std::string_view text);

inline constexpr std::size_t kSafeFileNameMaxCharacters = 120;
// File names hold at most 255 bytes; ".app" takes four of them.
inline constexpr std::size_t kFileNameMaxBytes = 255;
inline constexpr std::size_t kSafeFileNameMaxBytes = kFileNameMaxBytes - 4;
inline constexpr std::size_t kSlugMaxCharacters = kSafeFileNameMaxCharacters;

} // namespace ovl
