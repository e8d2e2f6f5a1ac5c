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

    // Once it returns true the listener hears every lock message sent after it; false
    // when there is no session bus or the bus never routed a message to it.
    bool listen();

public slots:
    void lockNow(const QString& object);

private:
    bool m_heardProbe = false;
};

} // namespace ovl::test
