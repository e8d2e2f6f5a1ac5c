/*
 * Draws a small capsule button whose look follows from a selected and a pressed flag. A click does
 * not select it: the owner handles the click and calls setSelected() when its own state says so.
 * Measuring and painting take the font from the same look, so the text fits the size asked for.
 */
#include "ui/newspace/ChipButtonStyle.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Palette.h"

#include <cmath>
#include <QPainter>

namespace ovl {

namespace {
constexpr qreal kPadX = 9;
constexpr qreal kPadY = 4;
} // namespace

ChipButtonStyle::Look ChipButtonStyle::look(bool pressed, ColorScheme scheme) const
{
    Look look;
    look.font = Drawing::systemFont(11, QFont::Medium);
    look.text = selected ? Palette::accentInk(scheme) : Palette::text(scheme);
    look.fill = selected ? Palette::accentSoft(scheme) : Palette::cardBackground(scheme);
    look.border = selected ? Drawing::withOpacity(Palette::accent(scheme), 0.4) : Palette::border(scheme);
    look.opacity = pressed ? 0.75 : 1.0;
    return look;
}

ChipButton::ChipButton(const QString& text, QWidget* parent) : SchemeAware<QAbstractButton>(parent)
{
    setText(text);
    setCheckable(false);
    // Tab reaches the chip, but a click leaves the focus where it was, so a text field being typed
    // in keeps its cursor.
    setFocusPolicy(Qt::TabFocus);
    // Its border turns to the accent colour with the focus.
    setProperty(FocusRing::kOwnRing, true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipButton::setSelected(bool selected)
{
    if (selected == m_style.selected)
        return;
    m_style.selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize ChipButton::sizeHint() const
{
    // The font does not depend on the flags, so the chip keeps its size when pressed or selected.
    // Rounding up keeps the text from being cut: 30.2 wide becomes 31, plus 18 of padding, 49.
    const QFontMetricsF metrics(m_style.look(false).font);
    return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 2 * kPadX,
                  std::ceil(metrics.height()) + 2 * kPadY)
        .toSize();
}

void ChipButton::paintEvent(QPaintEvent*)
{
    const ChipButtonStyle::Look l = m_style.look(isDown());
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setOpacity(l.opacity);
    const QRectF chip = QRectF(rect());
    painter.fillPath(Drawing::capsule(chip), l.fill);
    // Focus wins over the selected border. Half the height as the radius makes the stroke follow
    // the capsule.
    Drawing::strokeInside(painter, chip, chip.height() / 2, hasFocus() ? Palette::accent() : l.border, 1);
    painter.setFont(l.font);
    painter.setPen(l.text);
    painter.drawText(chip, Qt::AlignCenter, text());
}

} // namespace ovl
