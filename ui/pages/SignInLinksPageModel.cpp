/*
 * Works out what the sign-in links page shows from the Spaces, the app catalog and the current
 * route. The makeModel that takes AppState wraps the catalog in a lookup function and passes plain
 * values to the other, which sorts the Spaces into rows that can lend and names for the footnote.
 * The lending card is filled separately, from the route.
 */
#include "ui/pages/SignInLinksPageModel.h"

#include "builder/AppCatalog.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SpaceOrdering.h"

#include <QStringList>

namespace ovl::signin_links_page {

namespace {

QString schemeLinks(const std::vector<std::string>& schemes, std::size_t count, const QString& separator)
{
    QStringList links;
    // The smaller of the two numbers is the limit, so a count of 3 shows three of five schemes,
    // and both where there are only two.
    for (std::size_t index = 0; index < std::min(count, schemes.size()); ++index)
        links << QString::fromStdString(schemes[index]) + QStringLiteral("://");
    return links.join(separator);
}

} // namespace

const std::vector<Step>& steps()
{
    static const std::vector<Step> table = {
        {1, QStringLiteral("Lend the links"),
         QStringLiteral("Choose Send Links Here on the Space you\u2019re signing in to.")},
        {2, QStringLiteral("Sign in in your browser"),
         QStringLiteral("When it hands you back, the link opens the copy, not the original.")},
        {3, QStringLiteral("They come back"),
         QStringLiteral("After the time below, links go to the original app again.")},
    };
    return table;
}

QString minutesTitle(std::int64_t minutes)
{
    return QStringLiteral("%1 minutes").arg(minutes);
}

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort, const SchemesOf& schemesOf,
                const std::optional<LinkRouter::Route>& route, const platform::CalendarSettings& calendar)
{
    Model model;
    model.showsNoSpaces = spaces.empty();
    QStringList nothingToLend;
    for (const Space& space : sortSpaces(spaces, sort)) {
        const QString title = QString::fromStdString(space.displayName());
        const std::optional<std::vector<std::string>> schemes = schemesOf(space);
        // An app the catalog doesn't find and an app without schemes are treated alike: the Space
        // gets no row and its name goes to the footnote.
        if (!schemes || schemes->empty()) {
            nothingToLend << title;
            continue;
        }
        const bool lending = route && route->spaceID == space.id;
        model.rows.push_back(
            {space, title, schemeLinks(*schemes, 3, QStringLiteral("  ")), lending, space.build.has_value()});
    }
    // Without Spaces this stays false, so that case is left to showsNoSpaces.
    model.showsNothingToLend = !spaces.empty() && model.rows.empty();
    if (!nothingToLend.isEmpty())
        model.footnote = QStringLiteral("Signs in inside the app, nothing to lend: ") +
                         nothingToLend.join(QStringLiteral(", ")) + QStringLiteral(".");

    if (route) {
        // Searches all Spaces and not just the rows, so the card shows even if the catalog now
        // gives no schemes for that Space. If the route's Space no longer exists, there is no
        // card.
        for (const Space& space : spaces) {
            if (space.id != route->spaceID)
                continue;
            const QString name = QString::fromStdString(space.displayName());
            // The line comes in three pieces, so the page can set the time in bold between the
            // other two. The schemes are those of the route, all of them, while a row shows at
            // most three from the catalog.
            model.lending = Lending{
                space,
                QStringLiteral("Sign-in links open in ") + name,
                schemeLinks(route->schemes, route->schemes.size(), QStringLiteral(", ")) +
                    QStringLiteral(" links go here until "),
                QString::fromStdString(platform::shortTimeText(route->until, calendar)),
                QStringLiteral(". Sign in now, in the copy."),
            };
            break;
        }
    }
    return model;
}

Model makeModel(const AppState& state)
{
    const AppCatalog& catalog = state.catalog();
    // Capturing the catalog by reference is enough, as the function is used only during the call
    // below.
    const SchemesOf schemesOf = [&catalog](const Space& space) -> std::optional<std::vector<std::string>> {
        const std::optional<AppInfo> app = catalog.appWithBundleID(space.source.bundleID);
        if (!app)
            return std::nullopt;
        return app->urlSchemes;
    };
    return makeModel(state.spaces(), state.prefs().sort(), schemesOf, state.links().route());
}

} // namespace ovl::signin_links_page
