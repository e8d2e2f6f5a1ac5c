/*
 * Supplies the labels, text colouring and symbol disc that lock sheets are assembled from. The
 * disc repaints itself from its stored colour, symbol and size.
 */
#include "ui/lock/LockWidgets.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Symbol.h"

#include <QPainter>

namespace ovl {

QLabel* lockLabel(const QString& text, qreal points, QFont::Weight weight, bool wraps)
{
    auto* label = new QLabel(text);
    // Left to detect the format itself, QLabel would render a name containing tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(points, weight));
    label->setWordWrap(wraps);
    return label;
}

void setLabelColor(QWidget* widget, const QColor& color)
{
    // Labels draw with WindowText and line edits with Text, so setting both roles serves either
    // widget.
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    widget->setPalette(colors);
}

SymbolDisc::SymbolDisc(const QColor& color, const char* symbol, qreal diameter, qreal symbolSize,
                       QWidget* parent)
    : QWidget(parent), m_color(color), m_symbol(symbol), m_symbolSize(symbolSize)
{
    setFixedSize(int(diameter), int(diameter));
}

void SymbolDisc::setSymbol(const char* symbol)
{
    // Only the pointer is kept, so the string must outlive the disc; literals do.
    m_symbol = symbol;
    update();
}

void SymbolDisc::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
    paintSymbol(painter, m_symbol, QRectF(rect()).center(), m_symbolSize, Qt::white, devicePixelRatioF());
}

} // namespace ovl
