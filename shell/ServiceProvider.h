#pragma once

#include "model/Space.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

namespace ovl {

class AppState;
class WindowManager;

// "Clone with Ombrivel" from the file managers: the chosen app, an .app folder or an
// installed app's desktop entry, opens the New Space sheet. Reached through the
// program's clone option (the file managers' actions) and through the method
// CloneApplication(as uris) → s on the session bus, at /com/quillfen/Ombrivel/Services
// of the running Ombrivel. The method answers "" when an app was taken; when none
// was, a bus caller gets an InvalidArgs error whose message is for the user, and a
// direct caller that message as the answer.
//
// OpenCopyOnce(s space, as arguments, s startupID, s activationToken, s ticket), at
// the same object, is where a copy's launcher started from the desktop hands its start
// over: Ombrivel opens the Space (named by its id) as its own, starting the launcher
// with the arguments, each a word of its own, and the desktop's startup token. An
// unknown Space gets an InvalidArgs error, and the launcher starts the copy itself.
// Only the one who removes the start's ticket starts the copy: a call taken after the
// launcher stopped waiting finds it gone, starts nothing and gets a Failed error.
// OpenCopy is the same without a ticket, for launchers written before tickets.
class ServiceProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quillfen.Ombrivel.Services")

public:
    static constexpr const char* kObjectPath = "/com/quillfen/Ombrivel/Services";

    ServiceProvider(AppState& state, WindowManager& windows, QObject* parent = nullptr);
    // Reaches the state and the windows only when a call comes: the running program
    // puts the object on the bus before it has either, so that it answers from the
    // moment the bus name is taken.
    ServiceProvider(std::function<AppState&()> state, std::function<WindowManager&()> windows,
                    QObject* parent = nullptr);

    // Exports the object on the session bus; false without a bus or when taken.
    bool registerOnSessionBus();

    // The app among the files handed over (file URLs, in order): the first existing
    // .app folder or desktop entry file.
    static std::optional<std::filesystem::path> chosenApp(const QStringList& uris);

    // What the file managers' actions ask for: the New Space sheet for the chosen
    // app, or, with none among the files, the main window saying to choose one.
    void cloneFromFileManager(const QStringList& uris);

public slots:
    // The New Space sheet for the chosen app; the other files are ignored.
    Q_SCRIPTABLE QString CloneApplication(const QStringList& uris);
    Q_SCRIPTABLE void OpenCopyOnce(const QString& space, const QStringList& arguments,
                                   const QString& startupID, const QString& activationToken,
                                   const QString& ticket);
    Q_SCRIPTABLE void OpenCopy(const QString& space, const QStringList& arguments, const QString& startupID,
                               const QString& activationToken);

private:
    // The Space with a copy that the id names; an InvalidArgs error for a bus caller when none.
    std::optional<Space> copiedSpace(const QString& space);
    void openCopy(const Space& space, const QStringList& arguments, const QString& startupID,
                  const QString& activationToken);
    // A desktop entry is looked up among the installed apps off the main thread
    // (which asks the package manager); one that is none is inspected as it is, so the
    // sheet's alert says why it can't be copied.
    void newSpaceFor(const std::filesystem::path& app);

    std::function<AppState&()> m_state;
    std::function<WindowManager&()> m_windows;
};

} // namespace ovl
