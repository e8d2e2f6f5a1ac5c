/*
 * Shows a file in the desktop's file manager, asking over the session bus for it to be selected
 * and falling back to opening its parent folder with xdg-open when there is no bus or the call
 * fails.
 */
#include "platform/FileReveal.h"

#include "platform/DetachedLaunch.h"
#include "platform/Environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

#include <system_error>

namespace ovl::platform {

namespace {

void openContainingFolder(const std::filesystem::path& item)
{
    const auto opener = findProgramOnPath("xdg-open");
    if (!opener)
        return;
    try {
        launchDetached(*opener, {item.parent_path().string()});
    } catch (const std::system_error&) {
        // No opener installed: nothing else to try.
    }
}

} // namespace

void revealInFileManager(const std::filesystem::path& item)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(item);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems");
    const QString uri =
        QUrl::fromLocalFile(QString::fromStdString(item.string())).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply comes after this method has returned, so the lambda keeps its own copy of `item`.
    // The watcher has no parent and must delete itself, later rather than at once because it is
    // still emitting the signal.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [item](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            openContainingFolder(item);
        finished->deleteLater();
    });
}

} // namespace ovl::platform
