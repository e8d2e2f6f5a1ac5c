/*
 * Swaps the whole body for a new one from makeBody(), at once through drawNow() or batched by the
 * scheduler through redraw().
 */
#include "ui/pages/RedrawnPage.h"

#include "ui/foundation/RefreshScheduler.h"

#include <QVBoxLayout>

namespace ovl {

RedrawnPage::RedrawnPage(QWidget* parent)
    : SchemeColored<QWidget>(parent), m_refresh(new RefreshScheduler([this] { drawNow(); }, this)),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void RedrawnPage::redraw()
{
    m_refresh->request();
}

void RedrawnPage::drawNow()
{
    QWidget* body = makeBody();
    body->setObjectName(QStringLiteral("body"));
    if (m_body) {
        m_layout->replaceWidget(m_body, body);
        m_body->hide();
        // Deletion waits for the event loop, so code still running in the old widgets does not
        // lose them.
        m_body->deleteLater();
    } else {
        m_layout->addWidget(body);
    }
    m_body = body;
}

} // namespace ovl
