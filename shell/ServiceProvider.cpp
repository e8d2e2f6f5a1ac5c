#include "shell/ServiceProvider.h"

#include "shell/WindowManager.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ovl {

ServiceProvider::ServiceProvider(WindowManager& windows, QObject* parent)
    : QObject(parent), m_windows(windows)
{
}

bool ServiceProvider::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots);
}

QString ServiceProvider::CloneApplication(const QStringList& uris)
{
    for (const QString& text : uris) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        // A bundle is a folder; its URL may end in a slash, which hides its extension.
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo bundle(path);
        if (bundle.suffix() == QLatin1String("app") && bundle.isDir()) {
            m_windows.newSpaceFromURL(path.toStdString());
            return {};
        }
    }
    const QString failure = QStringLiteral("Choose an app in the file manager first.");
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, failure);
    return failure;
}

} // namespace ovl
