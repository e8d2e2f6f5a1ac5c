#include "ui/inspector/Note.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

namespace {

Callout::Tint calloutTint(Note::Tint tint)
{
    return tint == Note::Tint::orange ? Callout::Tint::orange : Callout::Tint::blue;
}

} // namespace

Note::Colors Note::colors(Tint tint, ColorScheme scheme)
{
    if (tint == Tint::orange)
        return {Palette::orange(scheme), Palette::orangeSoft(scheme)};
    return {Palette::blue(scheme), Palette::blueSoft(scheme)};
}

Note::Note(std::optional<QString> symbol, Tint tint, QWidget* content, QWidget* parent)
    : Callout(symbol, calloutTint(tint), content, parent), m_symbol(std::move(symbol)), m_tint(tint)
{
}

void Note::paintEvent(QPaintEvent*)
{
    // The soft fill itself, and no border: the cards sit between the header and the
    // settings, which carry borders of their own.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Drawing::roundedRect(QRectF(rect()), kCornerRadius), colors(m_tint).fill);
}

} // namespace ovl
