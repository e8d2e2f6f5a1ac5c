/*
 * Takes requests from the session bus and the file managers and turns them into a New Space sheet
 * or an opened copy. Clone requests go through chosenApp to newSpaceFor; open requests find their
 * Space with copiedSpace and end in the private openCopy, with OpenCopyOnce taking the ticket in
 * between. The state and the window manager are fetched through stored functions at the moment of
 * use. D-Bus errors are sent only while a bus call is being handled.
 */
#include "shell/ServiceProvider.h"

#include "builder/DesktopApps.h"
#include "builder/SpaceBuilder.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/Background.h"
#include "state/SpaceCommands.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace ovl {

namespace {

const QString kChooseAnApp = QStringLiteral("Choose an app in the file manager first.");

} // namespace

// The stored functions keep references, so the state and the window manager must outlive this
// object.
ServiceProvider::ServiceProvider(AppState& state, WindowManager& windows, QObject* parent)
    : ServiceProvider([&state]() -> AppState& { return state; },
                      [&windows]() -> WindowManager& { return windows; }, parent)
{
}

ServiceProvider::ServiceProvider(std::function<AppState&()> state, std::function<WindowManager&()> windows,
                                 QObject* parent)
    : QObject(parent), m_state(std::move(state)), m_windows(std::move(windows))
{
}

bool ServiceProvider::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only slots marked Q_SCRIPTABLE are exported, which keeps cloneFromFileManager off the bus.
    return bus.isConnected() &&
           bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
}

std::optional<std::filesystem::path> ServiceProvider::chosenApp(const QStringList& uris)
{
    for (const QString& text : uris) {
        // Strict parsing turns a malformed URL away instead of repairing it. A bare path such as
        // /opt/Foo.app has no file scheme, so it is skipped too.
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        // A bundle is a folder; its URL may end in a slash, which hides its extension.
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo file(path);
        // Extension and kind must agree: a plain file named Foo.app or a folder named foo.desktop
        // is passed over and the search goes on. The comparison is case-sensitive.
        const bool bundle = file.suffix() == QLatin1String("app") && file.isDir();
        const bool entry = file.suffix() == QLatin1String("desktop") && file.isFile();
        if (bundle || entry)
            return std::filesystem::path(path.toStdString());
    }
    return std::nullopt;
}

QString ServiceProvider::CloneApplication(const QStringList& uris)
{
    if (const auto app = chosenApp(uris)) {
        newSpaceFor(*app);
        // The empty answer means an app was taken, not that the sheet is up: for a desktop entry
        // the lookup may still be running.
        return {};
    }
    // Once an error reply is sent, Qt ignores the slot's return value, so the text returned below
    // reaches direct callers only.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, kChooseAnApp);
    return kChooseAnApp;
}

std::optional<Space> ServiceProvider::copiedSpace(const QString& space)
{
    const auto id = Uuid::parse(space.toStdString());
    auto found = id ? m_state().spaceWithID(*id) : std::nullopt;
    // Malformed ids, unknown ids and Spaces never built all end in the same error. The state is
    // not fetched for an id that doesn't parse.
    if (!found || !found->build) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No Space has a copy with that id."));
        return std::nullopt;
    }
    return found;
}

void ServiceProvider::OpenCopyOnce(const QString& space, const QStringList& arguments,
                                   const QString& startupID, const QString& activationToken,
                                   const QString& ticket)
{
    const auto found = copiedSpace(space);
    if (!found)
        return;
    // The Space is checked first, so a call with an unknown id leaves the ticket in place for the
    // launcher. Taking the ticket must come before openCopy, because it decides which side starts
    // the copy; without it both could.
    if (!SpaceBuilder::takeHandOffTicket(*found, ticket.toStdString())) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::Failed, QStringLiteral("The copy's launcher starts it itself."));
        return;
    }
    openCopy(*found, arguments, startupID, activationToken);
}

void ServiceProvider::OpenCopy(const QString& space, const QStringList& arguments, const QString& startupID,
                               const QString& activationToken)
{
    if (const auto found = copiedSpace(space))
        openCopy(*found, arguments, startupID, activationToken);
}

void ServiceProvider::openCopy(const Space& space, const QStringList& arguments, const QString& startupID,
                               const QString& activationToken)
{
    CopyStart start;
    // Arguments are handed on one by one and never joined, so "my file.txt" stays a single word.
    for (const QString& argument : arguments)
        start.arguments.push_back(argument.toStdString());
    // The desktop's token lets the copy's first window come to the front and ends
    // the taskbar's busy cursor; a missing one is left out rather than set empty.
    for (const auto& [variable, value] :
         {std::pair{"DESKTOP_STARTUP_ID", startupID}, std::pair{"XDG_ACTIVATION_TOKEN", activationToken}})
        if (!value.isEmpty())
            start.environment.emplace_back(variable, value.toStdString());
    m_state().spaceCommands().openSpace(space.id,
                                        std::move(start)); // runs on by itself; failures end in the alert
}

void ServiceProvider::cloneFromFileManager(const QStringList& uris)
{
    if (const auto app = chosenApp(uris)) {
        newSpaceFor(*app);
        return;
    }
    // This path has no caller to return a text to, so the message is shown on screen instead.
    m_windows().showMain();
    m_state().showAlert(
        kChooseAnApp.toStdString(),
        "Clone with Ombrivel makes a Space of an app: choose the app\u2019s desktop entry or its "
        ".app folder.");
}

void ServiceProvider::newSpaceFor(const std::filesystem::path& app)
{
    if (app.extension() != ".desktop") {
        m_windows().newSpaceFromURL(app);
        return;
    }
    // The lambda captures nothing on purpose: a coroutine copies its parameters into its own
    // frame, while captures would vanish with the temporary lambda at the end of this statement,
    // with the lookup still pending. The QPointer becomes null if the provider is destroyed during
    // the wait.
    [](QPointer<ServiceProvider> self, std::filesystem::path entry) -> QCoro::Task<> {
        auto finding = inBackground(
            [entry] { return DesktopApps::sourceBundleForEntry(entry, DesktopApps::sourcesFolder()); });
        const std::optional<std::filesystem::path> bundle = co_await std::move(finding);
        // Without a bundle found, the entry's own path goes to the sheet.
        if (self)
            self->m_windows().newSpaceFromURL(bundle.value_or(entry));
    }(QPointer<ServiceProvider>(this), app);
}

} // namespace ovl
