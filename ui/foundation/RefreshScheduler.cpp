/*
 * Merges requests behind one pending flag and a queued call, which Qt drops if this object is
 * destroyed first.
 */
#include "ui/foundation/RefreshScheduler.h"

namespace ovl {

RefreshScheduler::RefreshScheduler(std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_refresh(std::move(refresh))
{
}

void RefreshScheduler::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refreshing, so a request made during the refresh queues another turn.
            m_pending = false;
            m_refresh();
        },
        Qt::QueuedConnection);
}

} // namespace ovl
