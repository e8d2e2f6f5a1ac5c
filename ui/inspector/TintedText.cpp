/*
 * Sets up a plain-text label and writes its colour into the palette, at construction and again at
 * each applyColors().
 */
#include "ui/inspector/TintedText.h"

#include "ui/foundation/Drawing.h"

namespace ovl {

TintedText::TintedText(const QString& text, qreal points, Color color, QFont::Weight weight, QWidget* parent)
    : SchemeColored<QLabel>(text, parent), m_color(std::move(color))
{
    setTextFormat(Qt::PlainText);
    setFont(Drawing::systemFont(points, weight));
    applyColors();
}

void TintedText::applyColors()
{
    if (!m_color)
        return;
    // Starts from the current palette so that its other roles are kept.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, m_color());
    setPalette(colors);
}

} // namespace ovl
