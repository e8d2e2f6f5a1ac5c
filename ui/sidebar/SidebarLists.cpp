/*
 * Works out what the sidebar lists for the current search, where a step or a submitted search
 * leads, and what a drop on a Set does. SidebarLists stores no lists: its methods read the app
 * state, the search text and the Space results anew, so an answer holds only until one of these
 * changes. SidebarSearchResults, in contrast, follows the search and sort order through signals.
 * The section methods filter by one shared query, visibleItems joins them in order, and
 * moveTarget, submission and nothingMatchesText build on that. The free functions below give drag
 * texts, drops and button wording.
 */
#include "ui/sidebar/SidebarLists.h"

#include "model/preferences/Preferences.h"
#include "services/LinkRouter.h"
#include "services/RunningMonitor.h"
#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SetCommands.h"
#include "ui/models/SpaceSearch.h"

#include <QLocale>

#include <algorithm>

namespace ovl {

namespace {

QString lowered(const std::string& text)
{
    return QLocale().toLower(QString::fromStdString(text));
}

// Keeps the order of the given pages, which decides the page that submission finds first.
std::vector<AppPage> matchingPages(std::span<const AppPage> pages, const QString& query)
{
    const std::string q = query.toStdString();
    std::vector<AppPage> found;
    std::copy_if(pages.begin(), pages.end(), std::back_inserter(found),
                 [&](AppPage page) { return matches(page, q); });
    return found;
}

} // namespace

SidebarSearchResults::SidebarSearchResults(SpaceListModel& spaces, const MainUIState& ui,
                                           const Preferences& prefs, QObject* parent)
    : SpaceListProxy(spaces, parent), m_ui(ui)
{
    setOrder(prefs.sort());
    // Run once by hand, since searchChanged only tells of later changes.
    followSearch();
    connect(&ui, &MainUIState::searchChanged, this, &SidebarSearchResults::followSearch);
    connect(&prefs, &Preferences::sortChanged, this, [this, &prefs] { setOrder(prefs.sort()); });
}

// An empty list and nullopt mean different things to setPinned: the first holds the results to no
// Spaces, the second lets the search choose them.
void SidebarSearchResults::followSearch()
{
    const SpaceSearch search(QString::fromStdString(m_ui.search()), SpaceSearch::Rule::labelOrSlug);
    // Without a search nothing is found, and no change of a Space needs sorting.
    setPinned(search.isEmpty() ? std::optional<std::vector<Uuid>>(std::vector<Uuid>{}) : std::nullopt);
    setSearch(search);
}

SidebarLists::SidebarLists(const AppState& state, const MainUIState& ui, const SidebarSearchResults& results)
    : m_state(state), m_ui(ui), m_results(results)
{
}

QString SidebarLists::query() const
{
    // Uses the same rule as followSearch, so the sections and the Space results go by one reading
    // of the search text.
    return SpaceSearch(QString::fromStdString(m_ui.search()), SpaceSearch::Rule::labelOrSlug).query();
}

std::vector<Space> SidebarLists::spaceResults() const
{
    return m_results.spaces();
}

std::vector<SidebarLists::LibraryRow> SidebarLists::libraryRows() const
{
    const QString q = query();
    std::vector<LibraryRow> rows;
    // Any part of a title matches: "run" keeps only Running, and an empty query keeps both rows.
    for (LibraryRow row : {LibraryRow{SidebarItem::all(), QStringLiteral("All Spaces")},
                           LibraryRow{SidebarItem::running(), QStringLiteral("Running")}})
        if (q.isEmpty() || row.title.toLower().contains(q))
            rows.push_back(std::move(row));
    return rows;
}

std::vector<SourceAppCount> SidebarLists::matchingApps() const
{
    const QString q = query();
    std::vector<SourceAppCount> apps = sourceApps(m_state.spaces());
    std::erase_if(
        apps, [&](const SourceAppCount& app) { return !q.isEmpty() && !lowered(app.app.name).contains(q); });
    return apps;
}

std::vector<SpaceSet> SidebarLists::matchingSets() const
{
    const QString q = query();
    std::vector<SpaceSet> sets = sortSets(m_state.sets());
    // Any part of the word "set", such as "se" or "t", lists every Set, whatever its name. "sets"
    // is not part of it and goes on to the filter by name.
    if (q.isEmpty() || QStringLiteral("set").contains(q))
        return sets;
    std::erase_if(sets, [&](const SpaceSet& set) { return !lowered(set.name).contains(q); });
    return sets;
}

std::vector<AppPage> SidebarLists::matchingFeaturePages() const
{
    return matchingPages(kFeaturePages, query());
}

std::vector<AppPage> SidebarLists::matchingSettingsPages() const
{
    return matchingPages(kSettingsPages, query());
}

// Nullopt is not the same as 0: sidebarRowValue writes nothing for a 0 and looks at the dot only
// when there is no count.
std::optional<int> SidebarLists::count(const SidebarItem& item) const
{
    if (item.as<SidebarItem::All>())
        return static_cast<int>(m_state.spaces().size());
    if (item.as<SidebarItem::Running>())
        return static_cast<int>(m_state.running().running().size());
    if (const auto* page = item.as<SidebarItem::Page>(); page && page->page == AppPage::updates)
        return static_cast<int>(m_state.buildCommands().outdatedSpaces().size());
    return std::nullopt;
}

bool SidebarLists::hasDot(AppPage page) const
{
    if (page == AppPage::links)
        return m_state.links().route().has_value();
    if (page == AppPage::updates)
        return m_state.updates().available().has_value();
    return false;
}

bool SidebarLists::showsSetsSection() const
{
    // During a search the section needs a matching Set. Without one, a single Space is enough to
    // show it, even when there are no Sets yet.
    return !matchingSets().empty() || (query().isEmpty() && !m_state.spaces().empty());
}

bool SidebarLists::showsNewSetRow() const
{
    // Both conditions hold only without a search, when there are Spaces but no Sets; a search that
    // matches no Set hides the section, and this row with it.
    return showsSetsSection() && matchingSets().empty();
}

QString SidebarLists::nothingMatchesText() const
{
    // visibleItems leaves out the Space results, so both have to be empty. The text quotes the
    // search as typed, not the query made from it.
    if (!visibleItems().empty() || !spaceResults().empty())
        return {};
    return QStringLiteral("Nothing matches \u201C") + QString::fromStdString(m_ui.search()) +
           QStringLiteral("\u201D.");
}

// The order matters: moveTarget steps through this list and submission falls back to its first
// entry. Space results and the "New Set" row are not part of it.
std::vector<SidebarItem> SidebarLists::visibleItems() const
{
    std::vector<SidebarItem> items;
    for (const LibraryRow& row : libraryRows())
        items.push_back(row.item);
    for (const SourceAppCount& app : matchingApps())
        items.push_back(SidebarItem::app(app.app.bundleID));
    for (const SpaceSet& set : matchingSets())
        items.push_back(SidebarItem::set(set.id));
    for (AppPage page : matchingFeaturePages())
        items.push_back(SidebarItem::page(page));
    for (AppPage page : matchingSettingsPages())
        items.push_back(SidebarItem::page(page));
    return items;
}

std::optional<SidebarItem> SidebarLists::moveTarget(int step) const
{
    const std::vector<SidebarItem> items = visibleItems();
    if (items.empty())
        return std::nullopt;
    // The selected item may be missing, for instance when the search filters it out. A step down
    // then begins at the first item and a step up at the last.
    const auto found = std::find(items.begin(), items.end(), m_ui.sidebar());
    // Signed, so that a step above the top can go below 0 before it is clamped. With five items, 0
    // and a step of -1 stays at 0, and 4 and a step of 1 stays at 4.
    const auto last = static_cast<std::ptrdiff_t>(items.size()) - 1;
    std::ptrdiff_t position = 0;
    if (found == items.end())
        position = step > 0 ? 0 : last;
    else
        position = std::clamp<std::ptrdiff_t>((found - items.begin()) + step, 0, last);
    return items[static_cast<std::size_t>(position)];
}

// Tries the best guess first: a found Space, then a feature page, then a settings page, then the
// first visible item, which by then is a library row, an app or a Set. At most one half of the
// result is filled; both are empty when nothing matches.
SidebarLists::Submission SidebarLists::submission() const
{
    if (const auto results = spaceResults(); !results.empty())
        return {results.front().id, std::nullopt};
    if (const auto features = matchingFeaturePages(); !features.empty())
        return {std::nullopt, SidebarItem::page(features.front())};
    if (const auto settings = matchingSettingsPages(); !settings.empty())
        return {std::nullopt, SidebarItem::page(settings.front())};
    if (const auto items = visibleItems(); !items.empty())
        return {std::nullopt, items.front()};
    return {};
}

QString setDragText(const Uuid& setID)
{
    // dropOnSet recognises a Set by this prefix and cuts off its four characters, so the two must
    // change together.
    return QStringLiteral("set:") + QString::fromStdString(setID.toString());
}

// True means the drop was taken. Only the first text counts: with the "set:" prefix it moves that
// Set to the target's sort index, and as a bare id it adds that Space to the target.
bool dropOnSet(AppState& state, const QStringList& texts, const SpaceSet& target)
{
    if (texts.isEmpty())
        return false;
    const std::string text = texts.front().toStdString();
    if (text.starts_with("set:")) {
        const auto dragged = Uuid::parse(std::string_view(text).substr(4));
        // A Set dropped on itself, or an id that doesn't parse, moves nothing and goes on to the
        // Space check below.
        if (dragged && *dragged != target.id) {
            // A Set deleted meanwhile is not found there, and nothing moves.
            state.setCommands().moveSet(*dragged, target.sortIndex);
            return true;
        }
    }
    const auto spaceID = Uuid::parse(text);
    if (!spaceID || !state.spaceWithID(*spaceID))
        return false;
    // The command below toggles, so a Space already in the Set would be taken out by dropping it
    // there again.
    if (std::find(target.spaceIDs.begin(), target.spaceIDs.end(), *spaceID) != target.spaceIDs.end())
        return false;
    state.setCommands().toggleSpaceInSet(*spaceID, target.id);
    return true;
}

QString sidebarRowValue(std::optional<int> badge, bool dot)
{
    // The dot counts only without a badge: none with a dot gives "New", 3 gives "3", and 0 gives
    // an empty text even with a dot.
    if (!badge)
        return dot ? QStringLiteral("New") : QString();
    return *badge > 0 ? QString::number(*badge) : QString();
}

namespace {

QString singular(const QString& title)
{
    // Cuts one final "s", so "Sets" becomes "Set" and a title without it stays whole. It suits
    // only titles whose plural just adds an "s".
    return title.endsWith(QLatin1Char('s')) ? title.chopped(1) : title;
}

} // namespace

QString headerAddHelp(const QString& title)
{
    // The tooltip ends in an ellipsis, "New Set…" for "Sets"; headerAddLabel gives the same words
    // without it for the accessible name.
    return QStringLiteral("New ") + singular(title) + QStringLiteral("\u2026");
}

QString headerAddLabel(const QString& title)
{
    return QStringLiteral("New ") + singular(title);
}

UpdatesButtonTexts updatesButtonTexts(const AppState& state)
{
    // Reduces the state to the two facts that matter, so the overload below can choose the texts
    // without an AppState.
    return updatesButtonTexts(state.updates().available(), !state.buildCommands().outdatedSpaces().empty());
}

UpdatesButtonTexts updatesButtonTexts(const std::optional<AppRelease>& release, bool spacesOutdated)
{
    UpdatesButtonTexts texts;
    texts.title = release ? QStringLiteral("Update") : QStringLiteral("Updates");
    texts.help = release ? QStringLiteral("Ombrivel ") + release->version + QStringLiteral(" is available")
                         : QStringLiteral("Check for Updates");
    // A release changes the title, the help and the dot, while outdated Spaces only set the dot:
    // with no release and one such Space, the button still says "Updates" and "Check for Updates".
    texts.dot = release.has_value() || spacesOutdated;
    return texts;
}

} // namespace ovl
