#include "platform/Autostart.h"
#include "platform/CalendarDates.h"
#include "platform/EventLoopWatchdog.h"
#include "platform/FileManagerActions.h"
#include "platform/FontConfiguration.h"
#include "platform/LaunchActivation.h"
#include "platform/ProgramFiles.h"
#include "platform/SingleInstance.h"
#include "platform/SystemUptime.h"
#include "platform/TerminationSignals.h"
#include "platform/WindowSystem.h"
#include "services/AppIdentity.h"
#include "shell/AppDelegate.h"
#include "shell/CommandLine.h"
#include "shell/DesktopIntegration.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/RegistryPreload.h"
#include "ui/foundation/ApplicationStyle.h"
#include "ui/foundation/Logo.h"
#include "ui/lock/LockSpacesIntent.h"
#include "ui/pages/DesktopShortcuts.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QUrl>

int main(int argc, char* argv[])
{
    const ovl::CommandLine line = ovl::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case ovl::CommandLine::Action::Help:
        std::fputs(ovl::CommandLine::usage().c_str(), stdout);
        return 0;
    case ovl::CommandLine::Action::Version:
        std::printf("Ombrivel %s\n", ovl::appVersion().toUtf8().constData());
        return 0;
    case ovl::CommandLine::Action::Refuse:
        std::fprintf(stderr, "Ombrivel: %s\nRun \u201cOmbrivel --help\u201d to see the options.\n",
                     line.error.c_str());
        return 2;
    case ovl::CommandLine::Action::InstallDesktopIntegration:
        // Set up by the run command: the desktop learns Ombrivel's entry, its URL
        // scheme and its backup files, for this program.
        try {
            ovl::DesktopIntegration::install(ovl::platform::programFolder() / "Ombrivel");
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Ombrivel: %s\n", error.what());
            return 1;
        }
    case ovl::CommandLine::Action::Run:
        break;
    }

    // Read while the window system and Qt's plugins start; the state takes it.
    ovl::RegistryPreload registryPreload;
    ovl::platform::loadFontConfigurationInBackground();
    ovl::platform::chooseWindowSystem();
    // Read before Qt starts, which takes the startup id out of the environment.
    const ovl::platform::ActivationToken launchToken = ovl::platform::launchActivationToken();
    // The toolkit gets the program's name alone: what the command line holds is
    // Ombrivel's, and a chosen file named like one of the toolkit's options is a file.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    QApplication::setStyle(new ovl::ApplicationStyle);
    QApplication::setApplicationName(QStringLiteral("Ombrivel"));
    QApplication::setOrganizationDomain(QStringLiteral("quillfen.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.quillfen.Ombrivel"));
    QApplication::setWindowIcon(ovl::Logo::icon());
    // Ombrivel keeps running in the menu bar when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The session ending quits in order: hot keys are given back, Spaces keep running.
    ovl::platform::quitOnTerminationSignals();

    const QStringList& options = line.options;
    const QStringList& toOpen = line.toOpen;
    // "Clone with Ombrivel" from a file manager: the chosen files, relative to the
    // folder it was started in.
    std::optional<QStringList> toClone;
    if (line.toClone) {
        toClone.emplace();
        for (const QString& file : *line.toClone)
            *toClone << QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)).toString();
    }

    ovl::AppDelegate delegate(ovl::AppDelegate::systemSteps());
    // On the bus before the name: a copy started from the desktop while Ombrivel starts
    // is handed over rather than started on its own. A second start that hands over
    // and ends made nothing but these two objects.
    delegate.registerBusObjects();

    // A second start hands what it was given to the running Ombrivel and ends.
    const QString cloneAction = QLatin1String(ovl::DesktopIntegration::kCloneAction);
    ovl::platform::SingleInstance instance(
        {QLatin1String(ovl::DesktopIntegration::kLockSpacesAction), cloneAction});
    if (toClone ? !instance.claimOrForward(*toClone, launchToken, cloneAction)
                : !instance.claimOrForward(toOpen, launchToken))
        return 0;
    // Once the toolkit has loaded its plugins: read beside them, the calendar's data
    // slowed their loading by as much as it saved the window.
    ovl::platform::loadCalendarDataInBackground();

    const bool loginItemEnabled =
        ovl::platform::Autostart::status(ovl::platform::programFolder() / "Ombrivel") ==
        ovl::platform::Autostart::Status::Enabled;
    delegate.willFinishLaunching(
        ovl::launchedAsLoginItem(options, loginItemEnabled, ovl::platform::systemUptime()));
    // Started by the bus for an intent, or handed something to open: no main window.
    if (!toOpen.isEmpty() || toClone ||
        options.contains(QLatin1String(ovl::DesktopIntegration::kBackgroundArgument)))
        delegate.noteOpenedFiles();

    // A window brought forward for another start uses that start's token, which the
    // desktop gave it for the user's click or key.
    const auto reopen = [&delegate](const ovl::platform::ActivationToken& token) {
        ovl::WindowManager::shared().setActivationToken(token);
        delegate.shouldHandleReopen();
        // Started again while its window is open: the desktop brings it forward.
        if (QWidget* window = ovl::WindowManager::shared().mainWindow(); window && window->isVisible())
            ovl::platform::bringWindowForward(window->windowHandle(), token);
    };
    QObject::connect(&instance, &ovl::platform::SingleInstance::activateRequested, &delegate, reopen);
    // Lock Spaces brings nothing forward; a clone shows its sheet for the user's click.
    QObject::connect(&instance, &ovl::platform::SingleInstance::actionRequested, &delegate,
                     [&delegate, cloneAction](const QString& name, const QStringList& parameters,
                                              const ovl::platform::ActivationToken& token) {
                         if (name == cloneAction) {
                             ovl::WindowManager::shared().setActivationToken(token);
                             delegate.cloneFromFileManager(parameters);
                         } else {
                             ovl::LockSpacesIntent::perform();
                         }
                     });
    QObject::connect(&instance, &ovl::platform::SingleInstance::openRequested, &delegate,
                     [&delegate](const QStringList& uris, const ovl::platform::ActivationToken& token) {
                         ovl::WindowManager::shared().setActivationToken(token);
                         delegate.openURLs(uris);
                     });
    // A program that handed over a link reads what it changed once answered.
    instance.answerWhenSettled([](ovl::platform::SingleInstance::Answer answer) {
        ovl::AppState::shared().whenSavesWritten(&ovl::AppState::shared(), std::move(answer));
    });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             delegate.didBecomeActive();
                     });
    // GNOME's custom shortcuts the user let Ombrivel add follow its hot keys.
    QObject::connect(&ovl::AppState::shared(), &ovl::AppState::saved, &delegate,
                     [] { ovl::desktop_shortcuts::keepGnomeInStep(ovl::AppState::shared()); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        delegate.shouldTerminate();
        delegate.willTerminate();
    });

    QMetaObject::invokeMethod(
        &delegate, [&delegate] { delegate.didFinishLaunching(); }, Qt::QueuedConnection);
    // What this start was given is handled once start-up is done.
    if (!toOpen.isEmpty()) {
        QMetaObject::invokeMethod(
            &delegate,
            [&delegate, uris = ovl::platform::SingleInstance::toUris(toOpen)] { delegate.openURLs(uris); },
            Qt::QueuedConnection);
    }
    if (toClone) {
        QMetaObject::invokeMethod(
            &delegate, [&delegate, uris = *toClone] { delegate.cloneFromFileManager(uris); },
            Qt::QueuedConnection);
    }
    // Only tests ask for it: every hold of the event loop past 100 ms is reported.
    const auto watchdog = ovl::platform::EventLoopWatchdog::fromEnvironment();
    return app.exec();
}
