/*
 * Shows plain text in one of two palette colours, chosen at construction and looked up again by
 * applyColors().
 */
#include "ui/foundation/PaletteLabel.h"

#include "ui/foundation/Palette.h"

namespace ovl {

PaletteLabel::PaletteLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent)
    : SchemeColored<QLabel>(parent), m_secondary(secondary)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColors();
}

void PaletteLabel::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, m_secondary ? Palette::secondaryText() : Palette::text());
    // Setting a palette sends a change event, so an equal one is not set again.
    if (colors != palette())
        setPalette(colors);
}

} // namespace ovl
