#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ovl::platform {

// "Clone with Ombrivel" where the file managers of Linux desktops offer a program's
// own actions: the Open With list (a hidden desktop entry for desktop entries and
// folders), Dolphin's service menus and the scripts of Nautilus and Nemo. Each starts
// the program with kCloneOption followed by the chosen files as separate arguments.
namespace FileManagerActions {

inline constexpr const char* kCloneOption = "--clone";
inline constexpr const char* kTitle = "Clone with Ombrivel";
// The desktop id of the Open With entry.
inline constexpr const char* kEntryID = "com.quillfen.Ombrivel.Clone.desktop";
// What the entry and the service menu offer to open: desktop entries and folders,
// among them apps' .app folders.
inline const std::vector<std::string> kMimeTypes{"application/x-desktop", "inode/directory"};

struct File {
    std::filesystem::path path;
    std::string text;
    mode_t mode; // scripts and service menus run only when they are executable
};

// Every file for the program at `program`, where the file managers look for it in the
// user's data folder.
std::vector<File> files(const std::filesystem::path& program);

// Writes the files. The desktop would make the Open With entry the default of its
// file types where no list names one (the user's entries are read first), so the
// application each type opens with now is first written down as its default.
// Throws FileError when a file cannot be written.
void install(const std::filesystem::path& program);

// Removes the files; what is not there is skipped.
void remove();

} // namespace FileManagerActions
} // namespace ovl::platform
