/*
 * Connects a QAction's triggered signal to the stored handler, so choosing the item and pressing
 * its shortcut take the same path.
 */
#include "shell/ClosureMenuItem.h"

namespace ovl {

ClosureMenuItem::ClosureMenuItem(const QString& title, const QKeySequence& key, std::function<void()> handler,
                                 QObject* parent)
    : QAction(title, parent), m_handler(std::move(handler))
{
    setShortcut(key);
    connect(this, &QAction::triggered, this, &ClosureMenuItem::run);
}

void ClosureMenuItem::run()
{
    if (m_handler)
        m_handler();
}

} // namespace ovl
