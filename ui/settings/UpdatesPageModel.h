#pragma once

#include "model/Space.h"
#include "platform/CalendarDates.h"
#include "services/AppRelease.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ovl {

// What the Updates page shows, decided without widgets: the page draws these texts
// and choices as they stand.
namespace updates_page {

// The status line under Ombrivel's name and version. `lastCheckFailed`: the last
// check asked for by hand reached neither source.
struct Status {
    enum class Look { plain, available, upToDate, failed };
    Look look = Look::plain;
    QString text;
    bool operator==(const Status&) const = default;
};
Status statusText(bool isChecking, const std::optional<AppRelease>& available,
                  const std::optional<QDateTime>& lastChecked, bool lastCheckFailed, Date now = currentDate(),
                  const platform::CalendarSettings& calendar = {});

// "Ombrivel 1.4 (212)".
QString versionTitle(const QString& version, const QString& build);

// The release's notes trimmed of blank space; nothing when none are left.
std::optional<QString> releaseNotes(const AppRelease& release);

// The lines of the download callout; `needsNewerSystem` holds the warning, shown
// only when the release asks for a newer system than `runningSystem`.
struct DownloadNote {
    QString steps;
    QString keepsEverything;
    std::optional<QString> needsNewerSystem;
    bool operator==(const DownloadNote&) const = default;
};
DownloadNote minimumOSNote(const AppRelease& release, const QString& runningSystem);

// The running system's version with every component it has ("12.4", "14.2.5"), so a
// release's minimum is never compared against a shortened version.
QString currentOSVersionText();

QString checkAutomaticallyDetail(const QString& websiteHost);

// The row of the Spaces card when nothing is outdated.
struct EmptyRow {
    QString title;
    QString detail;
    bool operator==(const EmptyRow&) const = default;
};
EmptyRow emptyRow(bool anySpaceExists);

// The explanation under an outdated Space; `installedVersion` is the version of its
// original app in the catalogue, when it is there.
QString rowText(const Space& space, const std::optional<std::string>& installedVersion);

// "Slack · Work".
QString displayName(const Space& space);

// Outdated Spaces in their manual order, whatever the window's sort.
std::vector<Space> outdatedInOrder(std::vector<Space> outdated);

// The single control at the end of an outdated Space's row.
enum class RowControl { updating, quitAndUpdate, update };
RowControl rowControl(bool isBuilding, bool isRunning);
// The "Updates when it quits" pill beside "Quit and Update".
inline bool showsQuitPill(bool isRunning, bool needsRebuild)
{
    return isRunning && needsRebuild;
}

inline bool showsUpdateAll(std::size_t outdatedCount)
{
    return outdatedCount >= 2;
}
inline bool rowShowsDivider(std::size_t index, std::size_t count)
{
    return index + 1 < count;
}

} // namespace updates_page

} // namespace ovl
