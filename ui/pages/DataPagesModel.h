#pragma once

#include "data/StorageReport.h"
#include "model/Space.h"
#include "ui/foundation/Dialogs.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ovl {

enum class SpaceSort;

// The byte counts the pages show: file sizes, numbers throughout.
QString fileSizeText(std::int64_t bytes);

// What the Backups page shows: each Space with the size of its data.
namespace backups_page {

inline const QString kRestore = QStringLiteral("Restore from Backup\u2026");
inline const QString kNoSpaces = QStringLiteral("Your Spaces show up here once you make one.");
inline const QString kDuplicate = QStringLiteral("Duplicate");
inline const QString kDuplicateHelp = QStringLiteral("A second copy of this Space, signed in like this one");
inline const QString kCopyData = QStringLiteral("Copy Data\u2026");
inline const QString kCopyDataHelp = QStringLiteral(
    "Its logins, settings and command-line logins, copied as plain folders to a place you choose");
inline const QString kBackUp = QStringLiteral("Back Up\u2026");
inline const QString kPrivacyNote = QStringLiteral(
    "A backup holds this Space\u2019s logins. Keep it somewhere private: anyone with the file can "
    "open the Space signed in as you.");
inline const QString kRestoreNote = QStringLiteral(
    "To restore, double-click a .ombrix file in the file manager, drop it on this window, or use Restore "
    "from Backup above. It comes back as a new Space, signed in.");

// "Counting data…" before the first measurement, then the size of the data.
QString sizeText(const std::optional<StorageReport>& report);

struct Row {
    Space space;
    QString title;
    QString detail;
};

struct Model {
    bool showsNoSpaces = false;
    std::vector<Row> rows; // in list order
};

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort,
                const std::map<Uuid, StorageReport>& storage);

} // namespace backups_page

// What the Storage page shows: the room all Spaces take and each one's.
namespace storage_page {

inline const QString kRefresh = QStringLiteral("Refresh");
inline const QString kBySpace = QStringLiteral("By Space");
inline const QString kNoSpaces = QStringLiteral("Your Spaces show up here once you make one.");
inline const QString kClearCache = QStringLiteral("Clear Cache");
inline const QString kShowFolderHelp = QStringLiteral("Show Data Folder");
inline const QString kCleanUninstall = QStringLiteral("Clean uninstall");
inline const QString kRemoveTitle = QStringLiteral("Remove everything");
inline const QString kRemoveDetail = QStringLiteral(
    "Every Space, every folder Ombrivel made, the ombrix command and settings. Your original apps stay.");
inline const QString kRemoveEverything = QStringLiteral("Remove Everything\u2026");

struct Row {
    Space space;
    QString title;
    std::optional<QString> detail; // "Cache …" once measured
    QString total;                 // "…" until measured
    bool canClearCache = false;
    QString folderLabel; // "Show <name> data folder"
};

struct Model {
    QString total;  // the sum, or "No data yet"
    QString usedBy; // "used by N Spaces.", then copiesText when it says something
    bool showsNoSpaces = false;
    std::vector<Row> rows; // in list order
};

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort,
                const std::map<Uuid, StorageReport>& storage, std::int64_t totalStorage);

// What the Spaces' copies take on disk, as their last builds made them: reflinks
// share the originals' blocks, plain copies take their own. Empty while no report
// says how a copy was made.
QString copiesText(const std::vector<Space>& spaces, const std::map<Uuid, StorageReport>& storage);

// Clearing the cache quits the copy: asked first while it runs, since the user may
// have work open in it.
Alert clearCacheConfirmation(const Space& space);

} // namespace storage_page
} // namespace ovl
