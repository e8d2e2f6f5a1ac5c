#pragma once

#include "model/SpaceSet.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/navigation/AppPage.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceActions.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace ovl {

class BannerStack;
class EmptyLibraryView;
class SpaceGridView;
class SpaceListProxy;
class SpaceTableView;

// What the content shows when its list has no Space to show.
struct EmptyListState {
    QString title;
    QString symbol;
    QString description;
    // "Edit Set…" for the Set the sidebar shows.
    bool offersSetEditor = false;
    // The first three pages the search finds, as buttons.
    std::vector<AppPage> pages;

    bool operator==(const EmptyListState&) const = default;

    // The search text with blanks and tabs around it removed, lower-cased.
    static std::string query(const std::string& search);
    static EmptyListState of(const SidebarItem& sidebar, const std::string& search);
};

// The detail column of the main window while the sidebar selects a list of Spaces:
// the Spaces of that list that pass the search, in the chosen order, as a grid or a
// table; the first-run page while there is no Space at all; an empty state when the
// list shows none. The selected Set's header and the banners stay above it all.
class SpacesContentView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    enum class Content { emptyLibrary, grid, table, emptyState };
    // Makes the header of a Set; none: a plain title of the Set's emoji and name.
    using SetBarFactory = std::function<QWidget*(const SpaceSet& set, QWidget* parent)>;

    // Shows the list of Spaces of `actions`' state (SpaceListModel::of).
    SpacesContentView(MainUIState& ui, SpaceActions actions, QWidget* parent = nullptr);
    ~SpacesContentView() override;

    void setSetBarFactory(SetBarFactory factory);

    // The Spaces the list shows now, in order.
    std::vector<Space> visibleSpaces() const;
    Content content() const { return m_content; }
    const EmptyListState& emptyState() const { return m_emptyState; }
    SpaceListProxy& spaces() const { return *m_spaces; }
    SpaceGridView* grid() const { return m_grid; }
    SpaceTableView* table() const { return m_table; }
    EmptyLibraryView* emptyLibrary() const { return m_emptyLibrary; }
    BannerStack& banners() const { return *m_banners; }
    // The Set header shown now; none.
    QWidget* setBar() const { return m_setBar; }

private:
    void refresh();
    void applyColors() override;
    void applySidebar();
    void applyScope();
    void showEmptyState();
    void refreshSetBar();

    MainUIState& m_ui;
    SpaceActions m_actions;
    SpaceListProxy* m_spaces;
    SetBarFactory m_setBarFactory;
    Content m_content = Content::emptyState;
    EmptyListState m_emptyState;

    QVBoxLayout* m_strip;
    QWidget* m_setBar = nullptr;
    std::optional<SpaceSet> m_setBarFor;
    BannerStack* m_banners;
    QStackedWidget* m_stack;
    SpaceGridView* m_grid = nullptr;
    SpaceTableView* m_table = nullptr;
    EmptyLibraryView* m_emptyLibrary = nullptr;
    QWidget* m_empty;
    QLabel* m_emptySymbol;
    QLabel* m_emptyTitle;
    QLabel* m_emptyDescription;
    QHBoxLayout* m_emptyActions;
    RefreshScheduler m_refresh;
};

} // namespace ovl
