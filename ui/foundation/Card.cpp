/*
 * Paints a rounded, bordered panel and stacks the widgets it is given in a vertical layout. The
 * constructor installs that layout on the card, so added views become the card's children, and
 * setPadding() acts through the layout's margins. Fill and border colours are looked up at each
 * paint.
 */
#include "ui/foundation/Card.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

Card::Card(int padding, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_padding(padding), m_content(new QVBoxLayout(this))
{
    m_content->setSpacing(0);
    setPadding(padding);
}

void Card::setPadding(int padding)
{
    m_padding = padding;
    m_content->setContentsMargins(padding, padding, padding, padding);
}

void Card::addContent(QWidget* view)
{
    // Rows stretch across the card; views that stay narrower keep to the leading edge.
    m_content->addWidget(view);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Drawing::roundedRect(rect(), kCornerRadius), Palette::cardBackground());
    Drawing::strokeInside(painter, rect(), kCornerRadius, Palette::border(), 1);
}

} // namespace ovl
