#pragma once

#include <QObject>

#include <functional>

namespace ovl {

// Runs a view's refresh once per turn of the event loop, however many of the values
// it shows changed in that turn.
class RefreshScheduler : public QObject {
    Q_OBJECT

public:
    explicit RefreshScheduler(std::function<void()> refresh, QObject* parent = nullptr);

    // The refresh runs at the next turn, once.
    void request();

private:
    std::function<void()> m_refresh;
    bool m_pending = false;
};

} // namespace ovl
