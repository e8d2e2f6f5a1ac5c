#pragma once

#include "builder/AppInfo.h"
#include "model/Space.h"
#include "model/SpaceSet.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sidebar/SidebarLists.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <variant>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ovl {

class AppState;
class SidebarHeader;
class SidebarHelpBar;
class SidebarRow;

// What the sidebar works with and what it asks of the windows above it.
struct SidebarContext {
    AppState& state;
    MainUIState& ui;
    // Selects the Space alone in the Space list and shows its details.
    std::function<void(const Uuid&)> revealSpace{};
    // Opens the New Space sheet, with no app chosen.
    std::function<void()> newSpace{};
    // Inspects the app bundle and opens the New Space sheet for it, or says why not.
    std::function<void(const std::filesystem::path&)> newSpaceFromApp{};
    std::function<void()> openNewSetEditor{};
    // Shows the Updates page and checks for a newer Ombrivel.
    std::function<void()> checkForUpdates{};
    // Opens the support form with an empty problem report.
    std::function<void()> reportBug{};
    // Fill the context menus of Space results and Set rows; none: no menu.
    std::function<void(QMenu&, const Space&)> fillSpaceMenu{};
    std::function<void(QMenu&, const SpaceSet&)> fillSetMenu{};
};

// The foot of the sidebar: the New Space button over the help bar, under a divider.
class SidebarFooter : public QWidget {
    Q_OBJECT

public:
    SidebarFooter(const SidebarContext& context, QWidget* parent = nullptr);

    QAbstractButton* newSpaceButton() const { return m_newSpace; }
    SidebarHelpBar* helpBar() const { return m_helpBar; }

private:
    QAbstractButton* m_newSpace;
    SidebarHelpBar* m_helpBar;
};

// The main window's sidebar: the search field, the sections it finds (Spaces, the
// library, the apps, the Sets and the pages) and the footer. A click writes the
// entry to the navigation state, which the detail column follows; the search filters
// the sidebar and the Space list alike. Works from the keyboard: the arrows step
// through the entries, Return in the field goes to the best match, Find… focuses the
// field.
class SidebarView : public SchemeAware<QWidget> {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 220;
    static constexpr int kIdealWidth = 244;
    static constexpr int kMaximumWidth = 320;

    explicit SidebarView(SidebarContext context, QWidget* parent = nullptr);
    ~SidebarView() override;

    SidebarLists lists() const { return SidebarLists(m_context.state, m_context.ui, *m_results); }

    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    // The scrolling list; it takes the keyboard focus for the arrow keys.
    QScrollArea* list() const { return m_list; }
    SidebarFooter* footer() const { return m_footer; }
    bool isSearchFocused() const;
    bool isListFocused() const;

    // The titles of the section headers shown, top to bottom, and the rows under each.
    QStringList sectionTitles() const;
    std::vector<SidebarRow*> rows(const QString& sectionTitle) const;
    SidebarHeader* header(const QString& sectionTitle) const;
    // The row of an entry, if one is shown.
    SidebarRow* rowFor(const SidebarItem& item) const;
    // The "Nothing matches" text, when shown.
    QString nothingMatchesShown() const;

    // The arrow keys' step: false when nothing is listed (the key goes on).
    bool moveSelection(int step);
    void submitSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        QString title;
        SidebarHeader* header;
        std::vector<SidebarRow*> rows;
    };
    // What a row stands for: a Space found by the search, an entry, or "New Set…".
    struct NewSetRow {
        bool operator==(const NewSetRow&) const = default;
    };
    using RowKey = std::variant<Uuid, SidebarItem, NewSetRow>;
    // The rows and headers of the last refresh that the next has not taken again.
    struct Spare {
        std::vector<std::pair<RowKey, SidebarRow*>> rows;
        std::map<QString, SidebarHeader*> headers;
    };

    void buildSearchBar(QVBoxLayout* column);
    void followSearchResults();
    void refresh();
    void addSpaceResults(const SidebarLists& lists);
    void addLibrary(const SidebarLists& lists);
    void addApps(const SidebarLists& lists);
    void addSets(const SidebarLists& lists);
    void addPages(const SidebarLists& lists, const QString& title, const std::vector<AppPage>& pages);
    void addSection(const QString& title, std::function<void()> add);
    // The row shown for `key`: the one of the last refresh if it had one, else a new
    // one from `make`, which clicks `click`.
    SidebarRow* takeRow(const RowKey& key, const std::function<SidebarRow*()>& make,
                        std::function<void()> click);
    SidebarRow* takeItemRow(const SidebarItem& item, const std::function<SidebarRow*()>& make);
    void showMenuOnRequest(SidebarRow* row, std::function<void(QMenu&)> fill);
    // Puts the headers and rows in the column in the order shown, and lets the ones no
    // longer shown go.
    void placeShown();
    void discard(Spare spare);
    // A click on an entry: select it, and let the arrow keys go on from there.
    void select(const SidebarItem& item);
    void showAppMenu(const SourceApp& app, const QPoint& at);
    void applyColors();
    void scrollToSelection();

    SidebarContext m_context;
    QWidget* m_searchBar;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QLabel* m_magnifier;
    QScrollArea* m_list;
    QWidget* m_content;
    QVBoxLayout* m_sections;
    QLabel* m_nothing;
    SidebarFooter* m_footer;
    SidebarSearchResults* m_results;
    std::vector<Section> m_shown;
    // Every row shown, by what it stands for: a row stays while its entry does, so a
    // change makes only the rows that come and updates the ones that stay.
    std::vector<std::pair<RowKey, SidebarRow*>> m_rows;
    Spare m_spare;
    RefreshScheduler m_refresh;
    bool m_wasShown = false;
};

} // namespace ovl
