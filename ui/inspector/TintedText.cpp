#include "ui/inspector/TintedText.h"

#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Drawing.h"

#include <QEvent>

namespace ovl {

TintedText::TintedText(const QString& text, qreal points, Color color, QFont::Weight weight, QWidget* parent)
    : QLabel(text, parent), m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
    setFont(Drawing::systemFont(points, weight));
    applyColor();
}

void TintedText::changeEvent(QEvent* event)
{
    // Setting our own palette raises a palette change too; only the application's
    // (or a parent's) calls for a new colour.
    if (event->type() != QEvent::PaletteChange && isColorSchemeChange(*event))
        applyColor();
    QLabel::changeEvent(event);
}

void TintedText::applyColor()
{
    if (!m_color)
        return;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, m_color());
    setPalette(colors);
}

} // namespace ovl
