#pragma once

#include "ui/foundation/RefreshScheduler.h"
#include "ui/main/MainViewContext.h"
#include "ui/navigation/MainUIState.h"

#include <QWidget>

class QLabel;

namespace ovl {

class AlertPresenter;
class AppState;
class NewSpacePresenter;
class SimpleSpaceList;

// The content of the main window: a heading with the window's title and subtitle,
// the Spaces, and the application's alert. It keeps nothing of its own; everything
// it shows follows the navigation state, the application state and the preferences.
class MainView : public QWidget {
    Q_OBJECT

public:
    explicit MainView(MainViewContext context, QWidget* parent = nullptr);
    ~MainView() override;

    // What the sidebar's selection is called.
    static QString title(const SidebarItem& sidebar, const AppState& state);
    // How many Spaces the selection stands for and how many of them run; empty for a
    // page and while there are no Spaces.
    static QString subtitle(const SidebarItem& sidebar, const AppState& state);

    QString shownTitle() const;
    // Empty while no subtitle shows.
    QString shownSubtitle() const;
    SimpleSpaceList& spaceList() const { return *m_list; }
    AlertPresenter& alerts() const { return *m_alerts; }
    NewSpacePresenter& newSpaceSheets() const { return *m_newSpace; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyColors();

    MainViewContext m_context;
    QLabel* m_title;
    QLabel* m_subtitle;
    SimpleSpaceList* m_list;
    AlertPresenter* m_alerts;
    NewSpacePresenter* m_newSpace;
    RefreshScheduler m_refresh;
};

} // namespace ovl
