#include "shell/ServiceProvider.h"

#include "builder/DesktopApps.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/Background.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace ovl {

namespace {

const QString kChooseAnApp = QStringLiteral("Choose an app in the file manager first.");

} // namespace

ServiceProvider::ServiceProvider(AppState& state, WindowManager& windows, QObject* parent)
    : QObject(parent), m_state(state), m_windows(windows)
{
}

bool ServiceProvider::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
}

std::optional<std::filesystem::path> ServiceProvider::chosenApp(const QStringList& uris)
{
    for (const QString& text : uris) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        // A bundle is a folder; its URL may end in a slash, which hides its extension.
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo file(path);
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
        return {};
    }
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, kChooseAnApp);
    return kChooseAnApp;
}

void ServiceProvider::cloneFromFileManager(const QStringList& uris)
{
    if (const auto app = chosenApp(uris)) {
        newSpaceFor(*app);
        return;
    }
    m_windows.showMain();
    m_state.showAlert(
        kChooseAnApp.toStdString(),
        "Clone with Ombrivel makes a Space of an app: choose the app\u2019s desktop entry or its "
        ".app folder.");
}

void ServiceProvider::newSpaceFor(const std::filesystem::path& app)
{
    if (app.extension() != ".desktop") {
        m_windows.newSpaceFromURL(app);
        return;
    }
    [](QPointer<ServiceProvider> self, std::filesystem::path entry) -> QCoro::Task<> {
        auto finding = inBackground(
            [entry] { return DesktopApps::sourceBundleForEntry(entry, DesktopApps::sourcesFolder()); });
        const std::optional<std::filesystem::path> bundle = co_await std::move(finding);
        if (self)
            self->m_windows.newSpaceFromURL(bundle.value_or(entry));
    }(QPointer<ServiceProvider>(this), app);
}

} // namespace ovl
