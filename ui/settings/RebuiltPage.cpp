#include "ui/settings/RebuiltPage.h"

#include <QLayoutItem>
#include <QTimer>
#include <QVBoxLayout>

namespace ovl {

RebuiltPage::RebuiltPage(QWidget* parent) : SchemeColored<QWidget>(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
}

void RebuiltPage::redraw()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // Later, not now: the redraw may come from a control of the old column.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    build(*m_column);
}

void RebuiltPage::requestRedraw()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        redraw();
    });
}

} // namespace ovl
