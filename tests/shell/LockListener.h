#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace ovl::test {

// Catches the lock messages on the session bus the way a copy hears them.
class LockListener : public QObject {
    Q_OBJECT
public:
    // False when there is no session bus to listen on.
    bool listen()
    {
        return QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/com/quillfen/Ombrivel"),
                                                     QStringLiteral("com.quillfen.Ombrivel"),
                                                     QStringLiteral("lockNow"), this, SLOT(lockNow(QString)));
    }

    QStringList objects;

public slots:
    void lockNow(const QString& object) { objects << object; }
};

} // namespace ovl::test
