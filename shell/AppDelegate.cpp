#include "shell/AppDelegate.h"

#include "model/preferences/Preferences.h"
#include "platform/Autostart.h"
#include "platform/DoNotDisturb.h"
#include "platform/Environment.h"
#include "platform/ProgramFiles.h"
#include "platform/SystemUptime.h"
#include "services/HotKeyCenter.h"
#include "services/RunningMonitor.h"
#include "services/UpdateChecker.h"
#include "shell/DesktopIntegration.h"
#include "shell/FirstFrame.h"
#include "shell/FocusFilterDriver.h"
#include "shell/MainMenu.h"
#include "shell/MenuActions.h"
#include "shell/MenuBarActions.h"
#include "shell/ServiceProvider.h"
#include "shell/SetIntents.h"
#include "shell/SetsMenu.h"
#include "shell/UrlCommands.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/Appearance.h"
#include "ui/menubar/StatusItemController.h"
#include "ui/models/SpaceListModel.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

namespace ovl {

bool launchedAsLoginItem(const QStringList& arguments, bool loginItemEnabled, std::optional<double> uptime)
{
    if (arguments.contains(QLatin1String(platform::Autostart::kLoginItemArgument)))
        return true;
    // A desktop that starts the login item without its argument still starts it
    // soon after the system came up.
    return loginItemEnabled && uptime && *uptime < 150.0;
}

namespace {

constexpr std::chrono::seconds kUpdateCheckDelay(3);

// Under a test harness nothing of the program comes to life.
bool underTestHarness()
{
    return platform::environmentValue("XCTestConfigurationFilePath").has_value();
}

// The running program's objects, reached through their shared instances.
class SystemSteps final : public AppDelegate::Steps {
public:
    Preferences& prefs() override
    {
        AppState& state = AppState::shared();
        if (!m_wired) {
            m_wired = true;
            wire(state);
        }
        return state.prefs();
    }
    void applyAppearance(AppearanceMode mode) override { ovl::applyAppearance(mode); }
    void installMainMenu() override
    {
        WindowManager::shared().setMainMenu(makeMainMenu(MenuActions::shared(), SetsMenu::shared()));
    }
    void registerBusObjects() override
    {
        provider().registerOnSessionBus();
        // The Set intents answer on the same bus name, for scripts and the desktop.
        static auto* intents = new SetIntents(&SystemSteps::state);
        intents->registerOnSessionBus();
    }
    void followDoNotDisturb() override
    {
        // The desktop's do-not-disturb stands in for a focus mode with a Set filter.
        static auto* doNotDisturb = new platform::DoNotDisturb();
        static auto* focusFilter = new FocusFilterDriver(AppState::shared(), *doNotDisturb);
        Q_UNUSED(focusFilter);
    }
    void createStatusItem() override
    {
        // Kept for the life of the process, never released: its windows must not
        // outlive the application object, as a static's would.
        if (!m_statusItem)
            m_statusItem = new StatusItemController(
                SpaceListModel::shared(), menuBarActions(AppState::shared(), WindowManager::shared()),
                platform::TrayBackend::system());
    }
    void refreshStatusItem() override
    {
        if (m_statusItem)
            m_statusItem->refresh();
    }
    void registerHotKeys() override { AppState::shared().registerHotKeys(); }
    void syncLoginItem() override { AppState::shared().syncLoginItem(); }
    void startMaintenance() override { AppState::shared().startMaintenance(); }
    void completeDesktopIntegration() override
    {
        QThreadPool::globalInstance()->start([] {
            try {
                DesktopIntegration::completeForUser(platform::programFolder() / "Ombrivel");
            } catch (const std::exception&) {
                // Tried again at the next start; the menu entry and links work without it.
            }
        });
    }
    void checkForUpdatesIfDue(bool enabled) override
    {
        // The check sets up the network and its TLS library: work for once the main
        // window is up, not on the way to it.
        QTimer::singleShot(kUpdateCheckDelay, &AppState::shared(),
                           [enabled] { AppState::shared().updates().checkIfDue(enabled); });
    }
    void openLoginSpaces() override { AppState::shared().spaceCommands().openLoginSpaces(); }
    void updateActivationPolicy(bool force) override
    {
        WindowManager::shared().updateActivationPolicy(force);
    }
    void showMain() override { WindowManager::shared().showMain(); }
    void afterFirstFrame(std::function<void()> work) override
    {
        ovl::afterFirstFrame(WindowManager::shared().mainWindow(), std::move(work));
    }
    bool hasSpaces() override { return !AppState::shared().spaces().empty(); }
    void showWelcome() override { WindowManager::shared().ui().setShowsWelcome(true); }
    bool hasVisibleWindow() override { return WindowManager::shared().hasVisibleWindow(); }
    void refreshSources() override { AppState::shared().buildCommands().refreshSources(); }
    void setTerminating() override { WindowManager::shared().setTerminating(true); }
    void unregisterHotKeys() override { HotKeyCenter::shared().unregisterAll(); }
    void flushSaves() override { AppState::shared().flushSaves(); }
    void openURLs(const QStringList& urls) override
    {
        prefs();
        UrlCommands(AppState::shared(), WindowManager::shared()).openURLs(urls);
    }
    void cloneFromFileManager(const QStringList& uris) override
    {
        prefs();
        provider().cloneFromFileManager(uris);
    }

private:
    // The state as the program uses it, wired to the windows; made on first use.
    static AppState& state()
    {
        AppDelegate::systemSteps().prefs();
        return AppState::shared();
    }

    static ServiceProvider& provider()
    {
        static auto* provider = new ServiceProvider(&SystemSteps::state, []() -> WindowManager& {
            state();
            return WindowManager::shared();
        });
        return *provider;
    }

    // What the state's services call back into the windows and the state for.
    static void wire(AppState& state)
    {
        WindowManager& windows = WindowManager::shared();
        state.updates().setShowUpdatesPage(
            [&windows] { windows.showMain(SidebarItem::page(AppPage::updates)); });
        QObject::connect(&state, &AppState::revealSpaceRequested, &windows,
                         [&windows](const Uuid& id) { windows.revealSpace(id); });

        SpaceSwitcherController::Services services;
        services.showMain = [&windows] { windows.showMain(); };
        services.openSpace = [&state](const Space& space) { state.spaceCommands().openSpace(space.id); };
        services.quitSpace = [&state](const Space& space) {
            state.spaceCommands().quitSpace(space.id, SpaceCommands::kQuitTimeout);
        };
        // The switcher and its view of the Space list are made when it is first asked
        // for, not on the way to the first window.
        SpaceSwitcherController::setSharedServices(std::move(services));
        QObject::connect(&state, &AppState::switcherToggleRequested, &state,
                         [] { SpaceSwitcherController::shared().toggle(); });
    }

    bool m_wired = false;
    StatusItemController* m_statusItem = nullptr;
};

} // namespace

AppDelegate::Steps& AppDelegate::systemSteps()
{
    static SystemSteps steps;
    return steps;
}

AppDelegate::AppDelegate(Steps& steps, QObject* parent) : QObject(parent), m_steps(steps) {}

void AppDelegate::registerBusObjects()
{
    if (underTestHarness())
        return;
    m_steps.registerBusObjects();
}

void AppDelegate::willFinishLaunching(bool launchedAtLogin)
{
    m_launchedAtLogin = launchedAtLogin;
}

void AppDelegate::didFinishLaunching()
{
    if (underTestHarness())
        return;
    Preferences& prefs = m_steps.prefs();
    m_steps.applyAppearance(prefs.appearanceMode());
    m_steps.installMainMenu();
    trackPreferences();

    if (m_launchedAtLogin) {
        m_steps.openLoginSpaces();
        m_steps.updateActivationPolicy(false);
    } else if (!m_openedFilesAtLaunch) {
        m_steps.showMain();
        if (!prefs.hasSeenWelcome() && !m_steps.hasSpaces())
            m_steps.showWelcome();
    }
    // Opened URLs and files have shown what they needed already.

    // Nothing of this shows in the first frame: it waits for it, so that the window
    // comes up first and the reads of the source apps do not compete with it.
    QPointer<AppDelegate> self(this);
    m_steps.afterFirstFrame([self, checkForUpdates = prefs.checkForUpdates()] {
        if (!self)
            return;
        self->m_steps.followDoNotDisturb();
        self->m_steps.createStatusItem();
        self->m_steps.registerHotKeys();
        self->m_steps.startMaintenance();
        self->m_steps.completeDesktopIntegration();
        self->m_steps.checkForUpdatesIfDue(checkForUpdates);
    });
}

void AppDelegate::openURLs(const QStringList& urls)
{
    noteOpenedFiles();
    m_steps.openURLs(urls);
}

void AppDelegate::cloneFromFileManager(const QStringList& uris)
{
    noteOpenedFiles();
    m_steps.cloneFromFileManager(uris);
}

void AppDelegate::didBecomeActive()
{
    m_steps.refreshSources();
}

void AppDelegate::shouldHandleReopen()
{
    if (!m_steps.hasVisibleWindow())
        m_steps.showMain();
}

void AppDelegate::shouldTerminate()
{
    m_steps.setTerminating();
}

void AppDelegate::willTerminate()
{
    // The registry is saved at every change and running Spaces keep running; the
    // last save may still be on its way to the disk.
    m_steps.unregisterHotKeys();
    m_steps.flushSaves();
}

void AppDelegate::trackPreferences()
{
    Preferences& prefs = m_steps.prefs();
    const auto changed = [this] { preferencesChanged(); };
    m_tracked = {
        connect(&prefs, &Preferences::appearanceModeChanged, this, changed),
        connect(&prefs, &Preferences::showInDockChanged, this, changed),
        connect(&prefs, &Preferences::showInMenuBarChanged, this, changed),
        connect(&prefs, &Preferences::spaceShortcutsEnabledChanged, this, changed),
        connect(&prefs, &Preferences::switcherShortcutChanged, this, changed),
    };
}

void AppDelegate::preferencesChanged()
{
    // The first change spends the tracking; later ones before the task runs are
    // applied by that same task.
    for (const auto& connection : std::as_const(m_tracked))
        disconnect(connection);
    m_tracked.clear();
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->applyPreferences();
        },
        Qt::QueuedConnection);
}

void AppDelegate::applyPreferences()
{
    m_steps.applyAppearance(m_steps.prefs().appearanceMode());
    m_steps.updateActivationPolicy(false);
    m_steps.refreshStatusItem();
    m_steps.registerHotKeys();
    m_steps.syncLoginItem();
    trackPreferences();
    emit preferencesApplied();
}

} // namespace ovl
