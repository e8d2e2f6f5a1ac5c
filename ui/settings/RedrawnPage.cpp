/*
 * Empties the column and hands it to build() for each redraw. Colour scheme changes go through
 * requestRedraw(), which gathers the requests of one event-loop turn into a single rebuild.
 */
#include "ui/settings/RedrawnPage.h"

#include "ui/foundation/ColorScheme.h"

#include <QEvent>
#include <QLayoutItem>
#include <QTimer>
#include <QVBoxLayout>

namespace ovl {

RedrawnPage::RedrawnPage(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
}

void RedrawnPage::redraw()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // Later, not now: the redraw may come from a control of the old column.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    build(*m_column);
}

void RedrawnPage::requestRedraw()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a request made while build() runs schedules another turn
        // instead of being dropped.
        m_pending = false;
        redraw();
    });
}

void RedrawnPage::changeEvent(QEvent* event)
{
    if (isColorSchemeChange(*event))
        requestRedraw();
    QWidget::changeEvent(event);
}

} // namespace ovl
