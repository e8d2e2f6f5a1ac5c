#pragma once

#include "builder/AppInfo.h"
#include "ui/foundation/PillStyle.h"

#include <QString>

#include <optional>
#include <vector>

// What the app picker shows for the catalogue and the search text: its sections,
// and how each tile and support pill reads.
namespace ovl::AppPickerRules {

struct Section {
    QString title;
    std::vector<AppInfo> apps;

    bool operator==(const Section&) const = default;
};

struct Content {
    std::vector<Section> sections;
    // Set when a search found nothing: the query, for the placeholder.
    std::optional<QString> noResultsFor;

    bool operator==(const Content&) const = default;
};

// With a search (any text, blanks included, used as typed): the apps whose name or
// bundle identifier contain it, case ignored, as "Matches", or the no-results
// placeholder. Without: the popular apps (when any) and then every app.
Content content(const std::vector<AppInfo>& apps, const std::vector<AppInfo>& popular, const QString& search);

bool matches(const AppInfo& app, const QString& search);

// The pill of a support level: "Ready" (green, with a dot), "Beta" (orange) or
// "Not supported" (grey).
struct Pill {
    QString text;
    PillStyle style;
    bool dot = false;

    bool operator==(const Pill&) const = default;
};
Pill pill(const SupportLevel& support);

bool canChoose(const AppInfo& app);
// "Make a Space of <name>", or the note or reason of a beta or unsupported app.
QString toolTip(const AppInfo& app);
// "<name>, <pill text>".
QString accessibleName(const AppInfo& app);
// The note or reason; empty for a ready app.
QString accessibleDescription(const AppInfo& app);

// The standard texts of a search without results.
QString noResultsTitle(const QString& query);
QString noResultsDetail();

} // namespace ovl::AppPickerRules
