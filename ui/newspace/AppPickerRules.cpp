/*
 * Decides what the app picker displays, as plain values with no widgets and no state kept between
 * calls. content() filters or groups the app lists, using matches() for a search. The other
 * functions read one app's support level, so a tile's pill, tooltip, spoken name and enabled state
 * agree.
 */
#include "ui/newspace/AppPickerRules.h"

namespace ovl::AppPickerRules {

bool matches(const AppInfo& app, const QString& search)
{
    return QString::fromStdString(app.name).contains(search, Qt::CaseInsensitive) ||
           QString::fromStdString(app.bundleID).contains(search, Qt::CaseInsensitive);
}

Content content(const std::vector<AppInfo>& apps, const std::vector<AppInfo>& popular, const QString& search)
{
    // Without a search, `noResultsFor` stays unset even when `apps` is empty.
    Content result;
    if (!search.isEmpty()) {
        Section found{QStringLiteral("Matches"), {}};
        // Searches `apps` alone, so an app listed just in `popular` is not found.
        for (const AppInfo& app : apps)
            if (matches(app, search))
                found.apps.push_back(app);
        if (found.apps.empty())
            result.noResultsFor = search;
        else
            result.sections.push_back(std::move(found));
        return result;
    }
    if (!popular.empty())
        result.sections.push_back({QStringLiteral("Popular with people who juggle accounts"), popular});
    // Popular apps are not removed from the full list, so one present in both appears twice.
    result.sections.push_back({QStringLiteral("All apps"), apps});
    return result;
}

Pill pill(const SupportLevel& support)
{
    switch (support.kind()) {
    case SupportLevel::Kind::ready:
        return {QStringLiteral("Ready"), PillStyle::green(), true};
    case SupportLevel::Kind::beta:
        return {QStringLiteral("Beta"), PillStyle::orange(), false};
    // Leaves the switch for the return below, which also serves as the result for a value outside
    // the three cases.
    case SupportLevel::Kind::unsupported:
        break;
    }
    return {QStringLiteral("Not supported"), PillStyle::gray(), false};
}

bool canChoose(const AppInfo& app)
{
    // Beta counts as choosable.
    return app.support.kind() != SupportLevel::Kind::unsupported;
}

QString toolTip(const AppInfo& app)
{
    if (app.support.kind() == SupportLevel::Kind::ready)
        return QStringLiteral("Make a Space of ") + QString::fromStdString(app.name);
    return QString::fromStdString(app.support.reason());
}

QString accessibleName(const AppInfo& app)
{
    return QString::fromStdString(app.name) + QStringLiteral(", ") + pill(app.support).text;
}

QString accessibleDescription(const AppInfo& app)
{
    return QString::fromStdString(app.support.reason());
}

QString noResultsTitle(const QString& query)
{
    return QStringLiteral("No Results for \u201C") + query + QStringLiteral("\u201D");
}

QString noResultsDetail()
{
    return QStringLiteral("Check the spelling or try a new search.");
}

} // namespace ovl::AppPickerRules
