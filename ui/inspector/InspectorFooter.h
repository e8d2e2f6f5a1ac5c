#pragma once

#include "model/lock/Date.h"
#include "model/Space.h"

#include <QString>

#include <optional>

namespace ovl {

class AppState;

// What the inspector's last card, "Copy", tells of the built copy and offers to do
// with it and with the Space as a whole.
namespace inspector_footer {

inline const QString kShowInFinder = QStringLiteral("Show in Files");
inline const QString kDuplicate = QStringLiteral("Duplicate");
inline const QString kBackUp = QStringLiteral("Back Up\u2026");
inline const QString kCopyData = QStringLiteral("Copy Data\u2026");
inline const QString kBringOverHelp = QStringLiteral(
    "Copies your skills, theme, extensions and preferences into this Space. Logins never come over, and "
    "nothing it has is replaced.");
inline const QString kRebuild = QStringLiteral("Rebuild");
inline const QString kRebuildHelp =
    QStringLiteral("Makes the copy again from the original. Logins and data stay.");
inline const QString kDelete = QStringLiteral("Delete Space\u2026");

struct BuiltFrom {
    QString title;  // "Built from <app> <version>"
    QString detail; // "<when> · <the copy's bundle identifier>"
};
// None before the first successful build.
std::optional<BuiltFrom> builtFrom(const Space& space, Date now = currentDate());

// "Bring Over Settings from <source>…", or none when nothing could come over.
std::optional<QString> bringOverTitle(const Space& space);

// A rebuild waits while the copy runs or a build of it is under way; a failed build
// may be tried again.
bool canRebuild(const AppState& state, const Space& space);

} // namespace inspector_footer
} // namespace ovl
