/*
 * Makes the labels, columns, buttons and boxes that pages are put together from. footnote() builds
 * on plainText(), and the small and accent buttons on plainButton(); these come back without a
 * parent, so the caller must place them in a layout or under a widget that will own them. A
 * label's colour is taken once, when it is made, whereas RoundedBox asks for its colours at each
 * paint.
 */
#include "ui/foundation/PageParts.h"

#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

namespace ovl::page_parts {

QLabel* plainText(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color, bool wraps,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(pointSize, weight));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    if (wraps) {
        label->setWordWrap(true);
        // Given more height than its lines need, the text stays at the top, beside
        // whatever stands at the top of its row.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // As tall as its lines at the width it is given, not at the narrower width its
        // size hint guesses: a policy set after the wrapping would drop that.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    return label;
}

QLabel* footnote(const QString& text)
{
    QLabel* label = plainText(text, 11.5, QFont::Normal, Palette::secondaryText(), true);
    label->setContentsMargins(4, 0, 0, 0);
    return label;
}

QVBoxLayout* bodyColumn(QWidget* body)
{
    // Constructing the layout with the body installs it there, so the body must not have a layout
    // yet.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

QPushButton* plainButton(const QString& title)
{
    auto* button = new QPushButton(title);
    // Fixed both ways holds the button at its size hint; a layout with room to spare will not
    // stretch it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QPushButton* smallButton(const QString& title)
{
    QPushButton* button = plainButton(title);
    // The size hint follows the font, so the smaller text also makes the fixed button smaller.
    button->setFont(Drawing::systemFont(11, QFont::Normal));
    return button;
}

QPushButton* accentButton(const QString& title, bool prominent)
{
    QPushButton* button = plainButton(title);
    AccentButtonStyle::apply(button, prominent);
    return button;
}

// The fill must be callable, as each paint calls it without a check; the border may be empty. The
// layout is installed on the box, so content added to it becomes the box's child.
RoundedBox::RoundedBox(Color fill, Color border, int padding, Qt::Orientation orientation, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_fill(std::move(fill)), m_border(std::move(border)),
      m_layout(new QBoxLayout(
          orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
}

void RoundedBox::setRadius(qreal radius)
{
    m_radius = radius;
    // The radius plays no part in the layout, so a repaint is enough.
    update();
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The fill goes first so that the outline, drawn inside the same bounds, lies on top of it.
    painter.fillPath(Drawing::roundedRect(bounds, m_radius), m_fill());
    if (m_border)
        Drawing::strokeInside(painter, bounds, m_radius, m_border(), 1);
}

} // namespace ovl::page_parts
