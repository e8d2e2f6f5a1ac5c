/*
 * Decides the texts, the order and the controls of the Updates page as plain functions of their
 * arguments, without widgets. The page gathers the facts (checker state, release, Space, installed
 * version) and passes them in, and gets back strings or small structs to draw. Nothing is stored
 * between calls, and apart from reading the system version and the default time of statusText(), a
 * result depends on the arguments alone.
 */
#include "ui/settings/UpdatesPageModel.h"

#include "platform/SystemInfo.h"
#include "services/SupportRequest.h"
#include "ui/foundation/TimeTexts.h"

#include <algorithm>

namespace ovl::updates_page {

// The order of the tests is the priority: a running check, a known release, a failure, no check
// yet, up to date. So a release found earlier is still announced after a later check fails.
Status statusText(bool isChecking, const std::optional<AppRelease>& available,
                  const std::optional<QDateTime>& lastChecked, bool lastCheckFailed, Date now,
                  const platform::CalendarSettings& calendar)
{
    if (isChecking)
        return {Status::Look::plain, QStringLiteral("Looking for a newer version\u2026")};
    if (available)
        return {Status::Look::available, QStringLiteral("Version %1 is available").arg(available->version)};
    // Reads lastChecked without testing it, so it may be called only where a value is known to
    // exist. Being a lambda, it does no work for the outcomes that don't mention a time.
    const auto checkedText = [&] {
        const Date checked{std::chrono::milliseconds(lastChecked->toMSecsSinceEpoch())};
        // Lower case, because the text continues a line that has already begun, after "checked" or
        // "last checked".
        return lastOpenedText(checked, now, calendar).toLower();
    };
    // After a failure "up to date" is no longer known; the last success is still told.
    if (lastCheckFailed)
        return {Status::Look::failed,
                lastChecked ? QStringLiteral("The check failed \u00B7 last checked ") + checkedText()
                            : QStringLiteral("The check failed")};
    if (!lastChecked)
        return {Status::Look::plain, QStringLiteral("Not checked yet")};
    return {Status::Look::upToDate, QStringLiteral("You\u2019re up to date \u00B7 checked ") + checkedText()};
}

QString versionTitle(const QString& version, const QString& build)
{
    return QStringLiteral("Ombrivel %1 (%2)").arg(version, build);
}

std::optional<QString> releaseNotes(const AppRelease& release)
{
    if (!release.notes)
        return std::nullopt;
    QString notes = release.notes->trimmed();
    // Notes made only of blanks or line breaks are empty once trimmed and count as no notes.
    if (notes.isEmpty())
        return std::nullopt;
    return notes;
}

DownloadNote minimumOSNote(const AppRelease& release, const QString& runningSystem)
{
    DownloadNote note{
        QStringLiteral("Download %1, quit Ombrivel, then install the new one in place of this one.")
            .arg(release.version),
        QStringLiteral(
            "Your Spaces, their logins and your settings stay exactly as they are, and open Spaces keep "
            "running."),
        std::nullopt};
    // A release without a stated minimum never warns. With a minimum of 15.0 on a system at 14.2
    // the warning names both versions; on a system at 15.1 it stays empty.
    if (release.minimumOS && isNewerVersion(*release.minimumOS, runningSystem))
        note.needsNewerSystem = QStringLiteral("It needs system version %1 or later; this computer has %2.")
                                    .arg(*release.minimumOS, runningSystem);
    return note;
}

QString currentOSVersionText()
{
    // When the platform can't tell its version, an empty text is passed on in its place.
    return osVersionText(QString::fromStdString(platform::operatingSystemVersionID().value_or("")));
}

QString checkAutomaticallyDetail(const QString& websiteHost)
{
    return QStringLiteral("Once a day, from %1. Nothing about you or your Spaces is sent.").arg(websiteHost);
}

EmptyRow emptyRow(bool anySpaceExists)
{
    if (anySpaceExists)
        return {QStringLiteral("Every copy is up to date"),
                QStringLiteral("Each Space runs the same version as its original app.")};
    return {QStringLiteral("No Spaces yet"),
            QStringLiteral("Spaces you make show up here when their app updates.")};
}

// Picks one of three sentences: made by an old recipe, updated to a known version, or updated
// without a version to name.
QString rowText(const Space& space, const std::optional<std::string>& installedVersion)
{
    // Copies made by builders up to this recipe lack what the current one sets up,
    // whatever the versions say.
    constexpr std::int64_t kLastOldRecipe = 6;
    QString oldVersion = QStringLiteral("an older version");
    if (space.build) {
        // This test comes before any version is compared: recipe 6 gives the "older Ombrivel" text
        // even if the app itself hasn't changed, while recipe 7 goes on to the versions.
        if (space.build->recipe <= kLastOldRecipe)
            return QStringLiteral(
                "Made by an older Ombrivel. Updating brings it up to date with this version. "
                "Logins and data are kept.");
        oldVersion = QString::fromStdString(space.build->sourceVersion);
    }
    const QString appName = QString::fromStdString(space.source.name);
    // A copy of 1.2 with 1.3 installed reads "Runs 1.2 · Slack is now 1.3". If the catalogue also
    // says 1.2, or lacks the app, naming it would mislead or be impossible, so the last sentence
    // is used. The values go into one arg() call, so a "%1" within an app name is not replaced.
    if (installedVersion && QString::fromStdString(*installedVersion) != oldVersion)
        return QStringLiteral("Runs %1 \u00B7 %2 is now %3. Logins and data are kept.")
            .arg(oldVersion, appName, QString::fromStdString(*installedVersion));
    return QStringLiteral("Runs %1 \u00B7 %2 was updated. Logins and data are kept.")
        .arg(oldVersion, appName);
}

QString displayName(const Space& space)
{
    return QString::fromStdString(space.source.name) + QStringLiteral(" \u00B7 ") +
           QString::fromStdString(space.name);
}

std::vector<Space> outdatedInOrder(std::vector<Space> outdated)
{
    // Stable, so Spaces with the same sortIndex keep the order they came in and rows don't swap
    // places between redraws.
    std::stable_sort(outdated.begin(), outdated.end(),
                     [](const Space& a, const Space& b) { return a.sortIndex < b.sortIndex; });
    return outdated;
}

RowControl rowControl(bool isBuilding, bool isRunning)
{
    if (isBuilding)
        return RowControl::updating;
    return isRunning ? RowControl::quitAndUpdate : RowControl::update;
}

} // namespace ovl::updates_page
