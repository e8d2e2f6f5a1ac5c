#pragma once

#include "model/lock/Date.h"
#include "model/Space.h"
#include "platform/CalendarDates.h"

#include <QString>

#include <string>

namespace ovl::notifications_section {

// What the Notifications card shows of a Space at the moment it is drawn. A mute
// whose end has passed counts as none, though the registry keeps it until the
// maintenance pass clears it.
struct Model {
    bool muted = false;
    std::string symbol; // a crossed bell while muted
    QString title;      // "Alerts on", or until when it is muted
    QString detail;     // how banners name the Space
    QString menuLabel;  // "Mute…" or "Muted"
    QString settingsBundleID;
};

Model makeModel(const Space& space, Date now = currentDate(),
                const platform::CalendarSettings& calendar = {});

inline const QString kUnmute = QStringLiteral("Unmute");
inline const QString kSettings = QStringLiteral("Settings\u2026");
inline const QString kSettingsHelp =
    QStringLiteral("Banners, sounds and badges for this Space in the desktop\u2019s settings");

} // namespace ovl::notifications_section
