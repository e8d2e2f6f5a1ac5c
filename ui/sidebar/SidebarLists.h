#pragma once

#include "model/Space.h"
#include "model/SpaceSet.h"
#include "services/AppRelease.h"
#include "state/SpaceOrdering.h"
#include "ui/models/SpaceListProxy.h"
#include "ui/navigation/AppPage.h"
#include "ui/navigation/MainUIState.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace ovl {

class AppState;
class Preferences;

// The Spaces the sidebar's search finds, in the user's order, as a view of the Space
// list: it follows the search, the order and every change of the Spaces as they
// come. Holds no row while the search is empty.
class SidebarSearchResults : public SpaceListProxy {
    Q_OBJECT

public:
    SidebarSearchResults(SpaceListModel& spaces, const MainUIState& ui, const Preferences& prefs,
                         QObject* parent = nullptr);

private:
    void followSearch();

    const MainUIState& m_ui;
};

// What the sidebar lists, worked out afresh from the state, the search and the found
// Spaces at every call: nothing here is cached, so every change of the Spaces, Sets,
// running copies or the search shows at the next read.
class SidebarLists {
public:
    struct LibraryRow {
        SidebarItem item;
        QString title;
    };

    // What Return in the search field leads to: a Space revealed, an entry selected,
    // or nothing.
    struct Submission {
        std::optional<Uuid> reveal;
        std::optional<SidebarItem> select;
    };

    static constexpr std::array<AppPage, 9> featurePages{
        AppPage::sets,     AppPage::lock,    AppPage::shortcuts,  AppPage::notifications, AppPage::links,
        AppPage::terminal, AppPage::backups, AppPage::automation, AppPage::storage,
    };
    static constexpr std::array<AppPage, 3> settingsPages{AppPage::general, AppPage::spaces,
                                                          AppPage::updates};
    // The Space rows shown at most; the results themselves are not cut.
    static constexpr std::size_t shownSpaceResults = 8;

    SidebarLists(const AppState& state, const MainUIState& ui, const SidebarSearchResults& results);

    // The search text with blanks and tabs around it removed, lower-cased.
    QString query() const;

    // The Spaces the search finds, in the user's order; none without a search.
    std::vector<Space> spaceResults() const;
    std::vector<LibraryRow> libraryRows() const;
    std::vector<SourceAppCount> matchingApps() const;
    // In the order of Sets; a search that is part of the word "set" keeps them all.
    std::vector<SpaceSet> matchingSets() const;
    std::vector<AppPage> matchingFeaturePages() const;
    std::vector<AppPage> matchingSettingsPages() const;

    // The number at the right of an entry's row, if it has one.
    std::optional<int> count(const SidebarItem& item) const;
    // Whether a page's row carries a dot: links while some are lent, updates while a
    // newer Ombrivel is out.
    bool hasDot(AppPage page) const;

    // The Sets section shows with matching Sets, or with Spaces and no search (then
    // with its "New Set…" row when there is no Set).
    bool showsSetsSection() const;
    bool showsNewSetRow() const;
    // "Nothing matches “…”." when no entry and no Space is found; empty otherwise.
    QString nothingMatchesText() const;

    // The entries the arrow keys walk, top to bottom: no Space result, no "New Set…".
    std::vector<SidebarItem> visibleItems() const;
    // The entry one step (+1 down, -1 up) from the selected one, clamped to the ends;
    // from an entry not listed, the first (down) or the last (up). None when nothing is
    // listed: the key goes on to others.
    std::optional<SidebarItem> moveTarget(int step) const;
    Submission submission() const;

private:
    const AppState& m_state;
    const MainUIState& m_ui;
    const SidebarSearchResults& m_results;
};

// The text a Set row is dragged as: "set:" and the Set's id.
QString setDragText(const Uuid& setID);

// A text dropped on a Set row: another Set's drag moves that Set to the target's
// place; a Space's id adds the Space at the end of the Set. Answers whether the drop
// was taken; one that is refused changes nothing.
bool dropOnSet(AppState& state, const QStringList& texts, const SpaceSet& target);

// What a sidebar row tells assistive technology besides its title: "New" for a dot
// without a count, the count when it is 1 or more, else nothing.
QString sidebarRowValue(std::optional<int> badge, bool dot);

// The "+" of a section header: "New Set…" (tooltip) and "New Set" (label) for "Sets".
QString headerAddHelp(const QString& title);
QString headerAddLabel(const QString& title);

// The updates button of the sidebar's foot.
struct UpdatesButtonTexts {
    QString title;
    QString help;
    bool dot = false;
};
UpdatesButtonTexts updatesButtonTexts(const std::optional<AppRelease>& release, bool spacesOutdated);
UpdatesButtonTexts updatesButtonTexts(const AppState& state);

} // namespace ovl
