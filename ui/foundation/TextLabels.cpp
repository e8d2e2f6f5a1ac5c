/*
 * Makes and colours plain-text labels and sizes two special kinds: one line that is cut to the
 * room it has, and a block that wraps at a width limit.
 */
#include "ui/foundation/TextLabels.h"

#include "ui/foundation/Drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ovl {

QLabel* textLabel(const QString& text, qreal points, QFont::Weight weight)
{
    // The label has no parent yet, so the caller must give it one, for instance through a layout,
    // or delete it.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Drawing::systemFont(points, weight));
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Starting from the widget's current palette keeps its other colours as they are.
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    widget->setPalette(colors);
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), m_mode, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Short of room it keeps at least its ellipsis, so that something says text is cut.
    const QSize natural = QLabel::minimumSizeHint();
    // Text narrower than an ellipsis keeps its own width: 120 against 9 gives 9, but 5 against 9
    // gives 5.
    return QSize(std::min(natural.width(), fontMetrics().horizontalAdvance(QStringLiteral("\u2026"))),
                 natural.height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), shownText());
}

WrappedLabel::WrappedLabel(int maxWidth, QWidget* parent) : QLabel(parent), m_maxWidth(maxWidth)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

QSize WrappedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int natural = 0;
    // Each line is measured apart, since the widest one decides the width.
    for (const QString& line : text().split(u'\n'))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    // With a limit of 300, a longest line of 100 gives 102, while one of 400 gives 300 and wraps,
    // which the height then allows for.
    const int width = std::min(m_maxWidth, natural + 2);
    return QSize(width, heightForWidth(width));
}

} // namespace ovl
