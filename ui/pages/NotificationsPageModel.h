#pragma once

#include "model/lock/Date.h"
#include "model/Space.h"
#include "platform/CalendarDates.h"
#include "ui/foundation/MuteDuration.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovl {

class AppState;
enum class SpaceSort;

// What the Notifications page shows, from the state and the moment it is drawn.
namespace notifications_page {

inline const QString kNoSpaces = QStringLiteral("Your Spaces show up here once you make one.");
inline const QString kMuteAll = QStringLiteral("Mute All");
inline const QString kUnmuteAll = QStringLiteral("Unmute All");
inline const QString kMute = QStringLiteral("Mute");
inline const QString kUnmute = QStringLiteral("Unmute");
inline const QString kAllCanAlert = QStringLiteral("All Spaces can alert you");
inline const QString kLabelledSection = QStringLiteral("How alerts are labelled");
inline const QString kBannersCallout = QStringLiteral(
    "Banners from a copy carry its name, like \u201CClaude \u00B7 Work\u201D, and its badged icon. Each copy "
    "keeps "
    "its own badge count in the taskbar and its own entry in the desktop\u2019s notification settings.");
inline const QString kMutingCallout = QStringLiteral(
    "Muting quiets one Space until the time you pick (\u201CUntil Tomorrow\u201D ends at 8:00). The "
    "original app and your other Spaces keep alerting you.");
inline const QString kSettingsTooltip = QStringLiteral("Notification Settings for this copy");

// Whether the Space's mute lasts beyond `now`; an end in the past counts as none.
bool isMuted(const Space& space, Date now);

struct Row {
    Space space;
    QString title;  // the display name
    QString detail; // the banner label or the mute's end
    bool muted = false;
    QString settingsLabel;    // "Notification Settings for <name>"
    QString settingsBundleID; // the copy's bundle identifier
};

struct Pill {
    QString text;
    bool muted = false; // orange with a crossed bell; else green with a bell
};

struct Model {
    bool showsNoSpaces = false;
    bool muteAllEnabled = false;
    bool unmuteAllEnabled = false;
    std::optional<Pill> pill; // none without Spaces
    std::vector<Row> rows;    // in the list's sort order
    std::vector<Uuid> muted;  // the rows' Spaces that are muted, in that order
};

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort, Date now,
                const platform::CalendarSettings& calendar = {});
Model makeModel(const AppState& state);

// "Mute All For 1 Hour" and the like; "Mute For 1 Hour" for one Space.
QString muteAllTitle(MuteDuration duration);
QString muteTitle(MuteDuration duration);

// Mutes every given Space for the duration, each end computed anew when it is set.
void muteAll(AppState& state, const std::vector<Uuid>& spaces, MuteDuration duration);
// Mutes one Space for the duration from now.
void mute(AppState& state, const Uuid& space, MuteDuration duration);
// Clears the mute of every given Space that still exists.
void unmuteAll(AppState& state, const std::vector<Uuid>& spaces);

} // namespace notifications_page
} // namespace ovl
