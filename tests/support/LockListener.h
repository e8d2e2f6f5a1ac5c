#pragma once

#include <QObject>
#include <QStringList>

namespace ovl::test {

// Hears the lock message on the session bus the way a copy does, and keeps the
// objects it carried.
class LockListener : public QObject {
    Q_OBJECT

public:
    QStringList objects;

    // False when there is no session bus to listen on.
    bool listen();

public slots:
    void lockNow(const QString& object);
};

} // namespace ovl::test
