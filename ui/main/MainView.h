#pragma once

#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/main/MainViewContext.h"
#include "ui/navigation/MainUIState.h"

#include <QUrl>
#include <QWidget>

#include <filesystem>

class QAbstractButton;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace ovl {

class AlertPresenter;
class AppState;
class DropOverlay;
class NewSpacePresenter;
class PageView;
class SetEditorPresenter;
class SidebarView;
class SpacesContentView;

// The main window's content: the sidebar beside the detail column, which shows the
// Spaces of the sidebar's list (with the inspector beside them) or a page; over the
// detail column its title, subtitle and toolbar. It presents the window's sheets and
// the application's alert, and takes apps and backups dropped anywhere on it. It
// keeps nothing of its own: everything follows the navigation state, the application
// state and the preferences.
class MainView : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // What a file dropped on the window becomes.
    struct DropAction {
        enum class Kind { none, restoreBackup, newSpace };
        Kind kind = Kind::none;
        std::filesystem::path file;
        bool operator==(const DropAction&) const = default;
    };

    static constexpr int kInspectorMinimumWidth = 310;
    static constexpr int kInspectorIdealWidth = 340;
    static constexpr int kInspectorMaximumWidth = 420;

    explicit MainView(MainViewContext context, QWidget* parent = nullptr);
    ~MainView() override;

    // What the sidebar's selection is called.
    static QString title(const SidebarItem& sidebar, const AppState& state);
    // The title of the window showing the selection: "App Lock – Ombrivel". The view
    // keeps it as its own window title (windowTitleChanged tells its window).
    static QString windowTitleFor(const SidebarItem& sidebar, const AppState& state);
    // How many Spaces the selection stands for and how many of them run; empty for a
    // page and while there are no Spaces.
    static QString subtitle(const SidebarItem& sidebar, const AppState& state);
    // Only the first dropped item counts: a backup by its exact extension "ombrix",
    // anything else is taken for an app. Nothing for an empty drop or one that is
    // not a file.
    static DropAction dropAction(const QList<QUrl>& urls);

    // Accepts a drop of files at once and acts on it a moment later.
    bool handleDrop(const QList<QUrl>& urls);

    QString shownTitle() const;
    // Empty while no subtitle shows.
    QString shownSubtitle() const;
    SidebarView& sidebar() const { return *m_sidebar; }
    // The Space list shown for list items; the page shown for a page item, if any.
    SpacesContentView& spacesContent() const { return *m_spacesContent; }
    QWidget* inspector() const { return m_inspector; }
    PageView* pageView() const { return m_page; }
    bool showsPage() const;
    bool showsInspector() const;
    DropOverlay& dropOverlay() const { return *m_overlay; }
    AlertPresenter& alerts() const { return *m_alerts; }
    SetEditorPresenter& setEditor() const { return *m_setEditor; }
    NewSpacePresenter& newSpaceSheets() const { return *m_newSpace; }

    // The toolbar's controls; the first three show only for lists of Spaces.
    QAbstractButton* gridButton() const { return m_grid; }
    QAbstractButton* listButton() const { return m_listMode; }
    QToolButton* moreButton() const { return m_more; }
    QAbstractButton* newSpaceButton() const { return m_newSpaceButton; }
    QAbstractButton* inspectorButton() const { return m_inspectorToggle; }
    // The More menu as it would open now.
    QMenu* buildMoreMenu(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildToolbar();
    void refresh();
    void showDetail();
    void applyColors() override;
    void quitAllSpaces();

    MainViewContext m_context;
    SidebarView* m_sidebar;
    QSplitter* m_columns;
    QWidget* m_detail;
    QLabel* m_title;
    QLabel* m_subtitle;
    QAbstractButton* m_grid;
    QAbstractButton* m_listMode;
    QToolButton* m_more;
    QAbstractButton* m_newSpaceButton;
    QAbstractButton* m_inspectorToggle;
    QStackedWidget* m_stack;
    QSplitter* m_listPane;
    SpacesContentView* m_spacesContent;
    QWidget* m_inspector;
    PageView* m_page = nullptr;
    // The files of the drag over the window, as it brought them in.
    QList<QUrl> m_draggedFiles;
    DropOverlay* m_overlay;
    AlertPresenter* m_alerts;
    SetEditorPresenter* m_setEditor;
    NewSpacePresenter* m_newSpace;
    RefreshScheduler m_refresh;
};

} // namespace ovl
