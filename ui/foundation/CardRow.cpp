/*
 * Lays widgets out side by side and paints an optional line along the bottom edge.
 * setShowDivider() keeps the flag and the bottom margin in step, so the line has a pixel row of
 * its own.
 */
#include "ui/foundation/CardRow.h"

#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Palette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ovl {

CardRow::CardRow(bool showDivider, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_showDivider(false), m_content(new QHBoxLayout(this))
{
    m_content->setSpacing(10);
    setShowDivider(showDivider);
}

void CardRow::setShowDivider(bool show)
{
    m_showDivider = show;
    // The divider takes one point below the padding.
    m_content->setContentsMargins(kInset, 9, kInset, 9 + (show ? 1 : 0));
    update();
}

void CardRow::addContent(QWidget* view, int stretch)
{
    m_content->addWidget(view, stretch, Qt::AlignVCenter);
}

void CardRow::addStretch()
{
    m_content->addStretch(1);
}

void CardRow::paintEvent(QPaintEvent*)
{
    if (!m_showDivider)
        return;
    QPainter painter(this);
    // The indent follows the layout direction: a row 300 wide has its line from x 12 to 299, or
    // from 0 to 287 when right to left.
    const QRect line = layoutDirection() == Qt::RightToLeft
                           ? QRect(0, height() - 1, width() - kInset, 1)
                           : QRect(kInset, height() - 1, width() - kInset, 1);
    painter.fillRect(line, Palette::border());
}

} // namespace ovl
