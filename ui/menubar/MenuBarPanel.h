#pragma once

#include "builder/AppInfo.h"
#include "model/KeyCombo.h"
#include "model/Space.h"
#include "services/RunningMonitor.h"
#include "ui/foundation/MenuEntry.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/navigation/AppPage.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ovl {

class AppIconView;
class AppState;
class MenuRowButton;
class MenuSpaceRow;
class SpaceListModel;
class SpaceListProxy;

// The content of the menu-bar item's popover: every Space with its state, a search
// for one, the Sets, the app in front offered for cloning, a release on offer, and
// the global actions. Built once and kept; it redraws whenever what it shows
// changes, also while it is open. Main thread only.
class MenuBarPanel : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // What the panel's controls open or do beyond the state's own operations.
    struct Actions {
        std::function<void()> showSwitcher;
        std::function<void()> showMain;
        // The main window at one of its pages.
        std::function<void(AppPage)> showPage;
        // The New Space sheet, for an app or for none.
        std::function<void(std::optional<AppInfo>)> newSpace;
        // Tells every running copy whose lock is on to lock now.
        std::function<void()> lockAll;
        // Quits Ombrivel; the Spaces keep running.
        std::function<void()> quitOmbrivel;
        // The app in front that may be cloned, inspected anew at each call; the
        // answer may come later, since finding it reads the installed apps.
        std::function<QFuture<std::optional<AppInfo>>()> frontmostApp;
        // The action menu of a Space's row, built when it opens; none: rows have none.
        std::function<std::vector<MenuEntry>(const Space&)> spaceMenu;
    };

    // Which parts of the panel show.
    struct Sections {
        bool setChips = false;
        bool emptyState = false;
        bool searchField = false;
        bool list = false;
        bool cloneRow = false;
        bool updateRow = false;
        bool quitAll = false;
        bool lockButton = false;

        bool operator==(const Sections&) const = default;
    };

    // One app of the Quit All menu.
    struct QuitAllItem {
        std::string bundleID;
        QString title;

        bool operator==(const QuitAllItem&) const = default;
    };

    // Spaces from this many on get the search field.
    static constexpr std::size_t kSearchFieldThreshold = 8;

    // Lists the Spaces of `spaces` and reads the rest from its state. `close` closes
    // the popover; the panel and its rows call it before they open a window, a sheet
    // or the switcher.
    MenuBarPanel(SpaceListModel& spaces, Actions actions, std::function<void()> close,
                 QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    // --- What the panel decides, for any state ---
    static QString subtitle(std::size_t running, std::size_t total);
    // The apps with a running Space, in the order they first appear in manual order.
    static std::vector<QuitAllItem> quitAllItems(const std::vector<Space>& spaces,
                                                 const RunningMonitor::RunningMap& running);
    static Sections sections(std::size_t spaces, std::size_t sets, bool frontmostApp, bool releaseOnOffer,
                             std::size_t running, std::size_t lockableRunning);
    static QString switcherToolTip(const std::optional<KeyCombo>& shortcut);
    // Asks every running copy to quit (no waiting, no forcing); of one app only.
    static void quitEverySpace(AppState& state);
    static void quitCopies(AppState& state, const std::string& sourceBundleID);

    QString search() const;
    void setSearch(const QString& text);
    const Sections& shownSections() const { return m_sections; }
    QString shownSubtitle() const;

    // Builds the content from the state now (it is also rebuilt after each change);
    // the rows follow the Space list by themselves.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Paints the symbols in the colours of the light or dark scheme in use.
    void applyColors() override;
    void buildHeader(QVBoxLayout* column);
    void buildBody(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);
    // A full-width row button with an empty row layout to fill.
    MenuRowButton* makeRowButton(const QString& objectName, QHBoxLayout*& row);
    void scheduleRebuild();
    // Asks for the app in front and shows its clone row once the answer comes.
    void lookUpFrontmostApp();
    // The search the list applies: the field's text while the field shows.
    void applySearch();
    // One row per listed Space, in the list's order; a Space keeps its row while it
    // stays listed.
    void syncRows();
    void showSpaceMenu(const Space& space, const QPoint& globalPos);
    void rebuildQuitAllMenu(const std::vector<QuitAllItem>& items);
    // Closes the popover, then does `then`.
    std::function<void()> closingFirst(std::function<void()> then) const;

    AppState& m_state;
    SpaceListProxy* m_listed = nullptr;
    Actions m_actions;
    std::function<void()> m_close;
    Sections m_sections;
    std::optional<AppInfo> m_frontmost;
    // Counts the panel's showings, so that an answer about the app in front that
    // arrives after the panel went or came up again is dropped.
    int m_showings = 0;
    bool m_rebuildPending = false;

    QLabel* m_subtitle = nullptr;
    QLabel* m_emptySymbol = nullptr;
    QToolButton* m_switcherButton = nullptr;
    QToolButton* m_settingsButton = nullptr;
    QToolButton* m_newSpaceButton = nullptr;
    QToolButton* m_openButton = nullptr;
    QToolButton* m_quitButton = nullptr;
    QLabel* m_cloneSymbol = nullptr;
    QLabel* m_updateSymbol = nullptr;
    QLabel* m_updateAction = nullptr;
    QWidget* m_setChipsSection = nullptr;
    QWidget* m_emptyState = nullptr;
    QLineEdit* m_searchField = nullptr;
    QScrollArea* m_listArea = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    // The rows on show, in list order; a Space keeps its row while it stays listed.
    std::vector<MenuSpaceRow*> m_rows;
    QWidget* m_cloneSection = nullptr;
    MenuRowButton* m_cloneRow = nullptr;
    QLabel* m_cloneTitle = nullptr;
    AppIconView* m_cloneIcon = nullptr;
    QWidget* m_updateSection = nullptr;
    QLabel* m_updateTitle = nullptr;
    QToolButton* m_quitAllButton = nullptr;
    QMenu* m_quitAllMenu = nullptr;
    QToolButton* m_lockButton = nullptr;
};

} // namespace ovl
