#pragma once

#include "builder/AppInfo.h"
#include "model/lock/Date.h"
#include "model/lock/Json.h"
#include "model/Space.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// File operations on a Space's two folders (its Space folder under the support root
// and its command-line folder): backup archives and their restore, duplicating and
// copying out data, and the names of new folders. Holds no state; every operation
// touches only its arguments and the file system, and the copying ones block for as
// long as the copy takes, so callers run them off the main thread.
class BackupManager {
public:
    BackupManager() = delete;

    // ---- Folders and names ----

    // Command-line slugs that would shadow a command of the ombrix tool.
    static constexpr std::array<std::string_view, 5> kReservedCLISlugs = {"open", "env", "list", "help",
                                                                          "ls"};
    // The marks by which a Chromium or Electron app flags its profile as in use; a
    // duplicate must not inherit them or the copy refuses to start.
    static constexpr std::array<std::string_view, 4> kSingleInstanceFiles = {
        "SingletonLock", "SingletonSocket", "SingletonCookie", "RunningChromeVersion"};

    // Copies a file or folder, sharing disk blocks with the source where the file
    // system allows and copying them where it does not. `destination` must not exist.
    // Symbolic links stay links. Throws platform::FileError.
    static void cloneOrCopy(const std::filesystem::path& source, const std::filesystem::path& destination);

    // Fills the folders of `copy` (which carries its own folderName and cliSlug) from
    // those of `original`, then removes the single-instance marks from the copy's Data.
    static void duplicateData(const Space& original, const Space& copy);

    // Copies the Space's folders as plain folders into a new folder inside
    // `destinationFolder` ("<App> · <Space> Data", numbered when taken) and returns it.
    // A failed copy leaves nothing behind.
    static std::filesystem::path copyDataOut(const Space& space,
                                             const std::filesystem::path& destinationFolder);

    // A data-folder name for `space` (from its source app name and name) that no
    // Space in `spaces` uses, in any letter case, and that nothing in the Spaces
    // folder is called.
    static std::string makeFolderName(const Space& space, const std::vector<Space>& spaces);
    static bool isFolderNameTaken(const std::string& name, const std::set<std::string>& takenLowercased);

    // A command-line slug for `name` that no other Space has and that is not reserved.
    // `excluding` leaves one Space out of the comparison (its own, when renewing).
    static std::string makeCLISlug(const std::string& name, const std::vector<Space>& spaces,
                                   const std::optional<Uuid>& excluding = std::nullopt);

    // The command-line folder of a Space: its cliSlug under the command-line root.
    static std::filesystem::path commandLineFolderURL(const Space& space);

    // ---- Backup archives ----

    // space.json at the top of an archive.
    struct Manifest {
        std::int64_t format = 1;
        Space space;
        Date createdAt;
        std::string appVersion;

        // Sorted keys, dates in whole seconds.
        std::string encoded() const;
        // Every key required, dates exactly "YYYY-MM-DDTHH:MM:SSZ"; throws DecodingError.
        static Manifest decode(std::string_view text);
    };

    // The support root's folder where a restore unpacks its archive; each run works
    // in a folder of its own inside.
    static std::filesystem::path importFolderURL();
    // Where backups of earlier versions gathered what went into an archive; start-up
    // still clears what one killed part-way left there.
    static std::filesystem::path exportFolderURL();

    // CFBundleShortVersionString of Ombrivel's own Info.plist, or "" without it.
    static std::string appVersion();

    // Writes an archive of the Space (record, Space folder and command-line folder)
    // to `destination`. The archive is readable by its owner alone and replaces an
    // existing file only once it is complete. Throws platform::FileError, or
    // Shell::Failure for the archiver.
    static void backUp(const Space& space, const std::filesystem::path& destination);

    // The errors of a restore that are its own.
    class BackupError : public std::runtime_error {
    public:
        enum class Kind { missingApp, unreadable };

        static BackupError missingApp(const std::string& appName);
        static BackupError unreadable();

        Kind kind() const { return m_kind; }

    private:
        BackupError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
        Kind m_kind;
    };

    struct Restored {
        Space space;
        AppInfo app;
    };

    // Where the app with a bundle identifier is installed, if anywhere.
    using AppLocator = std::function<std::optional<std::filesystem::path>(const std::string& bundleID)>;

    // Unpacks a backup archive into a new Space: fresh identity, a name free among the
    // Spaces of its app, new folder name and slug, no build, hot key, mute or lock. The
    // archive's data becomes the new Space's folders; the record is returned, not
    // added anywhere. Throws BackupError, Shell::Failure for the archiver, or
    // platform::FileError; nothing of a failed restore stays in the Spaces folder.
    static Restored restore(const std::filesystem::path& archive, const std::vector<Space>& spaces,
                            const AppLocator& locateApp);
    static Restored restore(const std::filesystem::path& archive, const std::vector<Space>& spaces);
};

} // namespace ovl
