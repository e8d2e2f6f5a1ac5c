#pragma once

#include <QAction>
#include <QKeySequence>

#include <functional>

namespace ovl {

// One of Ombrivel's own menu items: it carries its action as a handler, run on the
// main thread when the item is chosen or its key is pressed.
class ClosureMenuItem : public QAction {
    Q_OBJECT

public:
    ClosureMenuItem(const QString& title, const QKeySequence& key, std::function<void()> handler,
                    QObject* parent = nullptr);

    const std::function<void()>& handler() const { return m_handler; }

public slots:
    void run();

private:
    std::function<void()> m_handler;
};

} // namespace ovl
