/*
 * Answers FileManager1 calls on the session bus by adding the URIs to a list the test can read.
 */
#include "FakeFileManager.h"

#include <QDBusConnection>

namespace ovl::test {

bool FakeFileManager::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is taken, so whoever finds the name finds the object
    // too.
    return bus.registerObject("/org/freedesktop/FileManager1", this, QDBusConnection::ExportAllSlots) &&
           bus.registerService("org.freedesktop.FileManager1");
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&)
{
    shown += uris;
}

} // namespace ovl::test
