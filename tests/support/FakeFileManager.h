#pragma once

#include <QObject>
#include <QStringList>

namespace ovl::test {

// The desktop's file manager as far as revealing goes: records what it was asked to
// show. Serves on the session bus while it lives.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

    // False when the name or the object could not be taken.
    bool registerOnSessionBus();

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
};

} // namespace ovl::test
