#pragma once

#include "platform/LaunchActivation.h"
#include "ui/main/MainViewContext.h"
#include "ui/navigation/MainUIState.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;

// Owns Ombrivel's windows and the main window's navigation state; everything that
// wants a window shown, a page selected or a Space revealed asks here. Main thread
// only. Windows are created once and closing one only hides it.
class WindowManager : public QObject {
    Q_OBJECT

public:
    // Whether Ombrivel presents itself as a regular application (windows, a place in
    // the task switcher) or only through its menu-bar item.
    enum class ActivationPolicy { regular, accessory };

    // The single instance over AppState::shared(), created on first use.
    static WindowManager& shared();

    // A window manager over `state` (tests).
    explicit WindowManager(AppState& state, QObject* parent = nullptr);
    ~WindowManager() override;

    MainUIState& ui() { return m_ui; }
    SupportContext& support() { return m_support; }
    QMainWindow* mainWindow() const { return m_mainWindow; }
    QWidget* supportWindow() const { return m_supportWindow; }
    QWidget* aboutWindow() const { return m_aboutWindow; }

    // The menu bar the main window carries: put on it now, or when it is created.
    void setMainMenu(std::unique_ptr<QMenuBar> menu);
    QMenuBar* mainMenu() const { return m_pendingMenu ? m_pendingMenu.get() : m_mainMenu.data(); }

    bool isTerminating() const { return m_isTerminating; }
    void setTerminating(bool terminating) { m_isTerminating = terminating; }
    // The launcher's token of a request from another start, used by the next window
    // brought forward.
    void setActivationToken(platform::ActivationToken token) { m_activationToken = std::move(token); }

    ActivationPolicy activationPolicy() const { return m_policy; }
    // Regular when forced or when one of the windows is visible, else by the
    // show-in-Dock preference. Announces only a change.
    void updateActivationPolicy(bool force);
    bool hasVisibleWindow() const;

    // Creates the main window on first use, brings it to the front and refreshes the
    // app catalogue and the storage reports.
    void showMain();
    // showMain, then the sidebar selects `selection`.
    void showMain(const SidebarItem& selection);
    // Hands the draft to the support form (always raising the revision) and brings the
    // support window to the front.
    void showSupport(SupportDraft draft);
    void showAbout();
    // Inspects the app: the New Space sheet for it, or the main window with an alert.
    void newSpaceFromURL(const std::filesystem::path& bundle);
    // The main window asked to present the New Space sheet; a colour outside the
    // palette is dropped, one inside it takes the palette's spelling.
    void newSpace(std::optional<AppInfo> app, std::optional<std::string> name,
                  std::optional<std::string> colorHex);
    void editSet(std::optional<Uuid> setID, std::vector<Uuid> spaceIDs, std::optional<std::string> name);
    // The main window when a sheet may be attached to it now.
    QWidget* sheetHostWindow() const;
    // Makes the navigation state show and select the Space, keeping the sidebar when
    // it lists the Space; neither shows nor creates the window.
    void revealSpace(const Uuid& id);

signals:
    void activationPolicyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the main window's content asks of the windows and the application.
    MainViewContext mainViewContext();
    void bringToFront(QWidget* window);
    void installMainMenu();
    // Titles a new window and puts it at its saved frame (none: no autosave name,
    // centred); closing it only hides it, and the policy and memory watching follow.
    void adopt(QWidget* window, const QString& title, const char* autosaveName);

    AppState& m_state;
    MainUIState m_ui;
    SupportContext m_support;
    QPointer<QMainWindow> m_mainWindow;
    QPointer<QWidget> m_supportWindow;
    QPointer<QWidget> m_aboutWindow;
    std::unique_ptr<QMenuBar> m_pendingMenu; // until the main window exists
    QPointer<QMenuBar> m_mainMenu;
    bool m_isTerminating = false;
    platform::ActivationToken m_activationToken;
    ActivationPolicy m_policy = ActivationPolicy::regular;
};

} // namespace ovl
