#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::platform {

// The default handlers of URL schemes, as the desktop keeps them: the desktop
// entry named under "x-scheme-handler/<scheme>" in the [Default Applications]
// group of the mimeapps.list files. Applications are their desktop entries, named
// by desktop id ("<name>.desktop").
class DefaultHandlers {
public:
    // The file changes are written to: ${XDG_CONFIG_HOME}/mimeapps.list.
    static std::filesystem::path userListFile();

    // Whether a text is a URL scheme: a letter, then letters, digits, "+", "-", ".".
    static bool isValidScheme(std::string_view scheme);
    // Whether a text is a MIME type: a type and a subtype of letters, digits, "+", "-",
    // "." and "_", joined by one "/".
    static bool isValidMimeType(std::string_view mimeType);
    // Whether a text can be a desktop id: a file name ending in ".desktop", with no
    // folder part and nothing that could break a line of a list file.
    static bool isValidDesktopId(std::string_view desktopId);

    // The desktop id of the application that opens "<scheme>:" links now: the
    // first installed entry that the list files name, in the order the desktop
    // reads them. Nothing when there is none or the scheme is invalid.
    static std::optional<std::string> handlerForScheme(std::string_view scheme);

    // Makes the application the default handler of the scheme, keeping every other
    // line of the user's list. Throws std::invalid_argument for an invalid scheme
    // or desktop id, FileError when the list cannot be written.
    static void setHandlerForScheme(std::string_view scheme, const std::string& desktopId);

    // Takes the scheme's default out of the user's lists where it names `desktopId`
    // alone, keeping every other line; the desktop then chooses as if it never had
    // been set. Throws FileError when a list that names it cannot be written.
    static void forgetHandlerForScheme(std::string_view scheme, const std::string& desktopId);

    // The desktop id a list file names as the default application of a MIME type
    // ("inode/directory"), the first installed one as for a scheme. Nothing when no
    // list names one: the desktop then takes the first application that declares the
    // type, the user's own entries first.
    static std::optional<std::string> listedDefaultForType(std::string_view mimeType);
    // Makes the application the default of the MIME type in the user's list, keeping
    // every other line. Throws as setHandlerForScheme does.
    static void setDefaultForType(std::string_view mimeType, const std::string& desktopId);

    // The installed desktop entry file for a desktop id, found in
    // ${XDG_DATA_HOME}/applications and then in each of ${XDG_DATA_DIRS}; an entry
    // in a subfolder "a/b.desktop" has the id "a-b.desktop".
    static std::optional<std::filesystem::path> findDesktopEntry(std::string_view desktopId);

    // The system's data folders (XDG_DATA_DIRS), most important first; the user's own
    // (XDG_DATA_HOME) is not among them.
    static std::vector<std::filesystem::path> systemDataFolders();

    // The folders holding applications' desktop entries, most important first.
    static std::vector<std::filesystem::path> applicationFolders();

private:
    // The first installed application a list file names under the key.
    static std::optional<std::string> listedDefault(const std::string& key);
};

} // namespace ovl::platform
