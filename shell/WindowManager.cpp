/*
 * Makes the main, support and about windows on first use, brings them forward and turns requests
 * from elsewhere into changes of the navigation state the main view shows. Each window passes
 * through adopt(), which restores its frame and watches for its close, and is then raised by
 * bringToFront(). Requests such as newSpace() and editSet() show the main window first and then
 * set a request in m_ui. Opening and closing windows also drives the activation policy, which is
 * regular while a window is visible or the preference asks for it. The main menu may arrive before
 * its window and waits until then.
 */
#include "shell/WindowManager.h"

#include "builder/AppCatalog.h"
#include "builder/AppInspector.h"
#include "model/preferences/Preferences.h"
#include "model/SpaceColor.h"
#include "platform/LaunchActivation.h"
#include "services/RunningMonitor.h"
#include "services/UpdateChecker.h"
#include "shell/FirstFrame.h"
#include "shell/MenuActions.h"
#include "shell/UrlCommands.h"
#include "state/AppState.h"
#include "ui/actions/DataActions.h"
#include "ui/main/MainView.h"
#include "ui/settings/AboutView.h"
#include "ui/settings/SupportView.h"
#include "ui/settings/WelcomePresenter.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace ovl {

namespace {

// These names are part of the settings keys, as in "Windows/OmbrivelMain"; changing one loses the
// frame users have saved.
constexpr auto mainAutosaveName = "OmbrivelMain";
constexpr auto supportAutosaveName = "OmbrivelSupport";
// Set in adopt() and read back in eventFilter(); a window without it has no frame saved on
// closing.
constexpr auto autosaveProperty = "ovlAutosaveName";

// Restores the frame saved under `name` (none: nothing is saved); centres the window
// when there is no saved frame.
void restoreFrame(QWidget& window, const char* name)
{
    if (name) {
        const QSettings settings;
        const QByteArray saved =
            settings.value(QStringLiteral("Windows/%1").arg(QLatin1String(name))).toByteArray();
        // A missing entry reads as an empty array. That, or data Qt refuses, falls through to
        // centring.
        if (!saved.isEmpty() && window.restoreGeometry(saved))
            return;
    }
    if (const QScreen* screen = QApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void saveFrame(const QWidget& window, const char* name)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Windows/%1").arg(QLatin1String(name)), window.saveGeometry());
}

} // namespace

WindowManager& WindowManager::shared()
{
    // Never deleted, so it lasts until the process ends and its destructor does not run at exit.
    static auto* manager = new WindowManager(AppState::shared());
    return *manager;
}

WindowManager::WindowManager(AppState& state, QObject* parent) : QObject(parent), m_state(state)
{
    // Only the main window presents the alert: one raised while it is hidden (from the
    // menu-bar panel, a hot key, a build) would otherwise wait there unseen.
    connect(&m_state, &AppState::alertChanged, this, [this] {
        if (m_state.alert() && !m_isTerminating && (!m_mainWindow || !m_mainWindow->isVisible()))
            showMain();
    });
}

WindowManager::~WindowManager()
{
    // Done in the body, before the members are destroyed: the main view was handed m_ui and
    // callbacks that capture this manager.
    delete m_mainWindow;
}

bool WindowManager::hasVisibleWindow() const
{
    // A minimized window still counts, as Qt reports it visible.
    for (const QWidget* window :
         {static_cast<QWidget*>(m_mainWindow), m_supportWindow.data(), m_aboutWindow.data()})
        if (window && window->isVisible())
            return true;
    return false;
}

void WindowManager::updateActivationPolicy(bool force)
{
    // The preference is read on every call, so that its changes are followed.
    const bool showInDock = m_state.prefs().showInDock();
    // `force` is for a window about to be shown, which hasVisibleWindow() cannot count yet.
    const bool regular = force || hasVisibleWindow() || showInDock;
    const ActivationPolicy policy = regular ? ActivationPolicy::regular : ActivationPolicy::accessory;
    // The signal is sent only for a real change, so this may be called as often as needed.
    if (policy == m_policy)
        return;
    m_policy = policy;
    emit activationPolicyChanged();
}

void WindowManager::showMain()
{
    // Noted before the block below sets m_mainWindow, as the choice at the end depends on it.
    const bool created = !m_mainWindow;
    if (!m_mainWindow) {
        auto* window = new QMainWindow;
        auto* view = new MainView(mainViewContext());
        window->setCentralWidget(view);
        // The size for a first start. It has to be set before adopt(), which centres the window by
        // it or replaces it with the saved frame.
        window->resize(1120, 720);
        window->setMinimumSize(900, 580);
        // The title names the page shown, as the view calls it.
        adopt(window, view->windowTitle(), mainAutosaveName);
        connect(view, &QWidget::windowTitleChanged, window, &QWidget::setWindowTitle);
        m_mainWindow = window;
        // The welcome sheet comes and goes with the navigation state.
        new WelcomePresenter(
            m_state, m_ui, window, [this] { newSpace(std::nullopt, std::nullopt, std::nullopt); }, window);
        // A menu bar handed to setMainMenu() before this window existed has been waiting for it;
        // m_mainWindow must be set by now, as installing uses it.
        if (m_pendingMenu)
            installMainMenu();
    }
    // Showing the content tells the state that memory can be seen.
    bringToFront(m_mainWindow);
    // The refresh may run after this function has returned, so it checks that the state is still
    // there.
    QPointer<AppState> state(&m_state);
    const auto refresh = [state] {
        if (!state)
            return;
        state->catalog().refreshIfStale();
        state->refreshAllStorage();
    };
    // A window just made shows its first frame before the apps and sizes are read.
    if (created)
        afterFirstFrame(m_mainWindow, refresh);
    else
        refresh();
}

MainViewContext WindowManager::mainViewContext()
{
    // The callbacks capture this manager, so it must outlive the view that gets them; the
    // destructor deletes the main window for that reason.
    MainViewContext context{.state = m_state, .ui = m_ui};
    context.showSupport = [this](SupportDraft draft) { showSupport(std::move(draft)); };
    context.revealSpace = [this](const Uuid& id) { revealSpace(id); };
    context.newSpace = [this] { newSpace(std::nullopt, std::nullopt, std::nullopt); };
    context.newSpaceFromApp = [this](const std::filesystem::path& bundle) { newSpaceFromURL(bundle); };
    context.restoreBackupFile = [this](const std::filesystem::path& backup) {
        UrlCommands(m_state, *this).askBeforeRestoring(QString::fromStdString(backup.string()));
    };
    context.restoreFromBackup = [this] { restoreBackupAction(MenuActions(m_state, *this).actionContext()); };
    context.showSwitcher = [] { SpaceSwitcherController::shared().show(false); };
    // A link inside the app takes the same route as a command URL from outside. The temporary
    // UrlCommands is enough, since handleURL() is done with it on return.
    context.openLink = [this](const QString& link) { UrlCommands(m_state, *this).handleURL(link); };
    context.openNewSetEditor = [this] { editSet(std::nullopt, {}, std::nullopt); };
    context.checkForUpdates = [this] { m_state.updates().checkNow(); };
    context.showMain = [this] { showMain(); };
    context.actions.emplace(MenuActions(m_state, *this).actionContext());
    return context;
}

void WindowManager::setMainMenu(std::unique_ptr<QMenuBar> menu)
{
    // A menu that is still waiting is deleted when another replaces it. With no main window yet,
    // showMain() installs it later.
    m_pendingMenu = std::move(menu);
    if (m_mainWindow)
        installMainMenu();
}

void WindowManager::installMainMenu()
{
    // Ownership moves to the window, so the unique_ptr must let go or the menu bar would be
    // deleted twice. A menu bar installed earlier is deleted by QMainWindow.
    m_mainMenu = m_pendingMenu.release();
    // The window takes the menu bar over, and with it the items' keys.
    m_mainWindow->setMenuBar(m_mainMenu);
}

void WindowManager::adopt(QWidget* window, const QString& title, const char* autosaveName)
{
    window->setWindowTitle(title);
    // Closing only hides the window: the stored pointers stay valid, and the next request shows
    // the same window with its contents.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (autosaveName) {
        window->setObjectName(QString::fromLatin1(autosaveName));
        window->setProperty(autosaveProperty, QByteArray(autosaveName));
    }
    // Needs the size the caller has set; with a null name it only centres the window.
    restoreFrame(*window, autosaveName);
    window->installEventFilter(this);
}

void WindowManager::showMain(const SidebarItem& selection)
{
    showMain();
    m_ui.setSidebar(selection);
}

void WindowManager::showSupport(SupportDraft draft)
{
    m_support.setDraft(std::move(draft));
    // Raised on each request, so a draft equal to the previous one still counts as a new request.
    // Both values are set before the window is made, so a new form starts with them.
    m_support.setRevision(m_support.revision() + 1);
    if (!m_supportWindow) {
        // Made once: the form keeps what was typed while its window is closed.
        auto* window = new SupportView(m_state, m_support);
        window->resize(620, 780);
        window->setMinimumSize(560, 700);
        adopt(window, QStringLiteral("Contact Support"), supportAutosaveName);
        m_supportWindow = window;
    }
    bringToFront(m_supportWindow);
}

void WindowManager::showAbout()
{
    if (!m_aboutWindow) {
        auto* window = new AboutView([this](SupportDraft draft) { showSupport(std::move(draft)); });
        // Changing window flags hides a window that is already shown, so it is done once, before
        // the first show.
        window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        // Without an autosave name the window is centred when made, and its frame is not saved on
        // closing.
        adopt(window, QStringLiteral("About Ombrivel"), nullptr);
        m_aboutWindow = window;
    }
    bringToFront(m_aboutWindow);
}

void WindowManager::newSpaceFromURL(const std::filesystem::path& bundle)
{
    AppInfo app;
    try {
        app = AppInspector::inspect(bundle);
    } catch (const std::exception& error) {
        // Needed although the constructor also reacts to alerts: that handler acts only when the
        // main window is hidden, while this also raises one lying behind others.
        showMain();
        m_state.showAlert("That isn’t an app", error.what());
        return;
    }
    // Told to the user here, unlike in UrlCommands::newSpace(), which opens the blank request for
    // an unsupported app.
    if (app.support.kind() == SupportLevel::Kind::unsupported) {
        showMain();
        m_state.showAlert(app.name + " can’t be cloned", app.support.reason());
        return;
    }
    newSpace(std::move(app), std::nullopt, std::nullopt);
}

void WindowManager::newSpace(std::optional<AppInfo> app, std::optional<std::string> name,
                             std::optional<std::string> colorHex)
{
    showMain();
    // The welcome sheet gives way to the request set below.
    m_ui.setShowsWelcome(false);
    std::optional<std::string> color;
    if (colorHex) {
        const QString given = QString::fromStdString(*colorHex);
        // Only a preset colour is accepted, in the preset's own spelling: if a preset is
        // "#FF8800", then "#ff8800" yields "#FF8800". Anything else leaves the colour unset, and
        // the request goes ahead without it.
        for (const SpaceColor& preset : SpaceColor::presets()) {
            if (given.compare(QString::fromStdString(preset.hex), Qt::CaseInsensitive) == 0) {
                color = preset.hex;
                break;
            }
        }
    }
    // The fresh id makes two requests with the same contents distinct, so asking again is seen as
    // a change.
    m_ui.setNewSpace(NewSpaceRequest{Uuid::random(), std::move(app), std::move(name), std::move(color)});
}

void WindowManager::editSet(std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                            std::optional<std::string> name)
{
    showMain();
    m_ui.setShowsWelcome(false);
    // No setID means a new Set, as the main view's openNewSetEditor asks for. The random id again
    // tells repeated requests apart.
    m_ui.setEditSet(SetEditRequest{Uuid::random(), setID, std::move(spaceIDs), std::move(name)});
}

QWidget* WindowManager::sheetHostWindow() const
{
    // Null means that no sheet can be put on the main window now: it is missing, hidden or
    // minimized, another window of the app is active, or it already has a modal dialog.
    if (!m_mainWindow || !m_mainWindow->isVisible())
        return nullptr;
    const QWidget* key = QApplication::activeWindow();
    // When no window of the app is active, because another application is in front, the main
    // window may still be the host.
    if (key && key != m_mainWindow)
        return nullptr;
    // A modal dialog over the main window is its sheet.
    for (const QObject* child : m_mainWindow->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isWindow() && widget->isVisible() && widget->isModal())
            return nullptr;
    }
    if (m_mainWindow->isMinimized())
        return nullptr;
    return m_mainWindow;
}

void WindowManager::revealSpace(const Uuid& id)
{
    if (const auto space = m_state.spaceWithID(id)) {
        const SidebarItem& sidebar = m_ui.sidebar();
        // The sidebar stays as it is when its present entry already lists the Space. Otherwise it
        // moves to the entry for all Spaces, where the selection can be seen.
        bool listed = false;
        if (sidebar.as<SidebarItem::All>()) {
            listed = true;
        } else if (sidebar.as<SidebarItem::Running>()) {
            listed = m_state.running().isRunning(id);
        } else if (const auto* app = sidebar.as<SidebarItem::App>()) {
            listed = app->bundleID == space->source.bundleID;
        } else if (const auto* set = sidebar.as<SidebarItem::Set>()) {
            const auto& sets = m_state.sets();
            const auto found = std::find_if(sets.begin(), sets.end(), [&](const SpaceSet& candidate) {
                return candidate.id == set->setID;
            });
            // A Set that no longer exists counts as not listing the Space.
            listed = found != sets.end() &&
                     std::find(found->spaceIDs.begin(), found->spaceIDs.end(), id) != found->spaceIDs.end();
        }
        if (!listed)
            m_ui.setSidebar(SidebarItem::all());
    }
    // Also done for an id that is not known; in that case the sidebar has been left alone.
    m_ui.setSelection({id});
    m_ui.setShowsInspector(true);
}

void WindowManager::bringToFront(QWidget* window)
{
    // Forced, and before show(), because the window is not visible yet and would not count.
    updateActivationPolicy(true);
    // Showing also creates the native window, whose handle is needed below.
    window->show();
    // Clears only the minimized flag, so a maximized window comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // A token is used once; later windows come forward by the clock of the request.
    platform::bringWindowForward(window->windowHandle(), std::exchange(m_activationToken, {}));
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        // Saved during the close event, while the window still has its frame, and also when the
        // app is terminating. The about window has no name and is passed over.
        const QByteArray autosaveName = window->property(autosaveProperty).toByteArray();
        if (!autosaveName.isEmpty())
            saveFrame(*window, autosaveName.constData());
        if (!m_isTerminating) {
            // The closing window still counts as visible until the close is done.
            QPointer<WindowManager> self(this);
            // Queued on the state, not on this manager, so it still runs if the manager is gone by
            // then, and is dropped if the state is. Running it at once would find the closing
            // window still visible and keep the regular policy.
            QMetaObject::invokeMethod(
                &m_state,
                [self, state = &m_state] {
                    if (self) {
                        self->updateActivationPolicy(false);
                        // Memory is shown while the main window is on screen.
                        state->setMainWindowVisible(self->m_mainWindow && self->m_mainWindow->isVisible());
                    } else {
                        state->syncRunningMonitor();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    // The event is only observed; passing it to the base class lets the close go on.
    return QObject::eventFilter(watched, event);
}

} // namespace ovl
