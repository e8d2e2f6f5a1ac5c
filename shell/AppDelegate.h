#pragma once

#include "model/PreferenceValues.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace ovl {

class Preferences;

// Whether this start is the one at login: the login item's argument, or the login
// item switched on and the system up for less than 150 seconds.
bool launchedAsLoginItem(const QStringList& arguments, bool loginItemEnabled, std::optional<double> uptime);

// The program's delegate: the order in which the shared objects come to life at
// start-up, what is re-applied when preferences change, and the little done at quit.
// Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // What start-up and quitting act on, behind one seam so the order can be checked.
    class Steps {
    public:
        virtual ~Steps() = default;
        // Touches the application state, creating it on first use; its preferences.
        virtual Preferences& prefs() = 0;
        virtual void applyAppearance(AppearanceMode mode) = 0;
        virtual void installMainMenu() = 0;
        // Puts the file-manager service and the Set intents on the session bus. They
        // reach the state when a call comes, not before.
        virtual void registerBusObjects() = 0;
        // Lets the desktop's do-not-disturb drive a Set's focus filter.
        virtual void followDoNotDisturb() = 0;
        virtual void createStatusItem() = 0;
        virtual void refreshStatusItem() = 0;
        virtual void registerHotKeys() = 0;
        virtual void syncLoginItem() = 0;
        virtual void startMaintenance() = 0;
        // Adds, for this user, what the desktop cannot have from an installed
        // package (the file managers' actions) when it is missing.
        virtual void completeDesktopIntegration() = 0;
        virtual void checkForUpdatesIfDue(bool enabled) = 0;
        virtual void openLoginSpaces() = 0;
        virtual void updateActivationPolicy(bool force) = 0;
        virtual void showMain() = 0;
        // Runs `work` once the window just shown has its first frame on screen, or soon
        // when no window is shown.
        virtual void afterFirstFrame(std::function<void()> work) = 0;
        virtual bool hasSpaces() = 0;
        virtual void showWelcome() = 0;
        virtual bool hasVisibleWindow() = 0;
        virtual void refreshSources() = 0;
        virtual void setTerminating() = 0;
        virtual void unregisterHotKeys() = 0;
        // Waits until the registry's last save is on the disk.
        virtual void flushSaves() = 0;
        // Runs the ombrivel:// commands and opens the files, in the given order.
        virtual void openURLs(const QStringList& urls) = 0;
        // "Clone with Ombrivel" chosen in a file manager for these files.
        virtual void cloneFromFileManager(const QStringList& uris) = 0;
    };

    // The steps of the running program: the shared state, window manager and hot keys.
    static Steps& systemSteps();

    explicit AppDelegate(Steps& steps, QObject* parent = nullptr);

    bool launchedAtLogin() const { return m_launchedAtLogin; }
    bool openedFilesAtLaunch() const { return m_openedFilesAtLaunch; }

    // Before the bus name is claimed: what answers on the bus is there from the moment
    // the name is, so that a copy started from the desktop right then is handed over.
    void registerBusObjects();
    // Before start-up: decides whether this is the start at login.
    void willFinishLaunching(bool launchedAtLogin);
    // The start-up sequence.
    void didFinishLaunching();
    // The application came to the front again.
    void didBecomeActive();
    // The user asked for the application again (its launcher or icon).
    void shouldHandleReopen();
    // URLs or files were handed over to open; before the end of start-up, start-up
    // then leaves the windows to what they show.
    void noteOpenedFiles() { m_openedFilesAtLaunch = true; }
    void openURLs(const QStringList& urls);
    void cloneFromFileManager(const QStringList& uris);
    // Quitting: never delayed; windows closing from now on change nothing.
    void shouldTerminate();
    void willTerminate();

signals:
    // After the tracked preferences were applied again (once per batch of changes).
    void preferencesApplied();

private:
    void trackPreferences();
    void preferencesChanged();
    void applyPreferences();

    Steps& m_steps;
    bool m_openedFilesAtLaunch = false;
    bool m_launchedAtLogin = false;
    QList<QMetaObject::Connection> m_tracked;
};

} // namespace ovl
