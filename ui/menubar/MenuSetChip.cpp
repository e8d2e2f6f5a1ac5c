/*
 * Draws a Set as a capsule-shaped button with its emoji, its name and, while focused, a cross.
 * setChip stores the state and asks for a new layout and repaint; sizeHint and paintEvent then
 * both work from that state with the same fonts, paddings and gaps. The two must change together,
 * or the text no longer fits the capsule.
 */
#include "ui/menubar/MenuSetChip.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Symbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ovl {

namespace {

constexpr qreal kPadX = 9;
constexpr qreal kPadY = 4;
constexpr qreal kSpacing = 5;
constexpr qreal kTextPoints = 12;
constexpr qreal kCrossPoints = 8.5;

QFont emojiFont()
{
    return Drawing::systemFont(kTextPoints, QFont::Normal);
}

QFont nameFont()
{
    return Drawing::systemFont(kTextPoints, QFont::DemiBold);
}

} // namespace

MenuSetChip::MenuSetChip(const MenuSetChipState& chip, QWidget* parent) : SchemeAware<QAbstractButton>(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setChip(chip);
}

void MenuSetChip::setChip(const MenuSetChipState& chip)
{
    m_chip = chip;
    // The name lives on as the button's text, which sizeHint and paintEvent read back. A change of
    // focus alone also needs the new geometry below, since the cross widens the chip.
    setText(QString::fromStdString(chip.set.name));
    setToolTip(QString::fromStdString(chip.helpText));
    setAccessibleName(QString::fromStdString(chip.accessibleName));
    updateGeometry();
    update();
}

// The scheme matters only to an unfocused chip: a focused one is white on the Set's full colour in
// either scheme.
MenuSetChip::Look MenuSetChip::look(bool focused, const QString& colorHex, ColorScheme scheme)
{
    if (focused)
        return {Qt::white, colorFromHex(colorHex)};
    return {inkColorFromHex(colorHex, scheme), tintColorFromHex(colorHex, scheme)};
}

QSize MenuSetChip::sizeHint() const
{
    const QFontMetricsF emoji(emojiFont());
    const QFontMetricsF name(nameFont());
    qreal width = emoji.horizontalAdvance(QString::fromStdString(m_chip.set.emoji)) + kSpacing +
                  name.horizontalAdvance(text());
    if (m_chip.focused)
        width += kSpacing + kCrossPoints;
    const qreal height = std::max(emoji.height(), name.height());
    // Rounded up, since a chip even a fraction too narrow would elide its name. With an emoji 16
    // wide and a name 40 wide, 16 + 5 + 40 + 18 gives 79; focused, 13.5 more gives 92.5, so 93.
    return QSize(static_cast<int>(std::ceil(width + 2 * kPadX)),
                 static_cast<int>(std::ceil(height + 2 * kPadY)));
}

bool MenuSetChip::hitButton(const QPoint& pos) const
{
    // Presses in the corners outside the rounded ends do not count as clicks.
    return Drawing::capsule(QRectF(rect())).contains(QPointF(pos));
}

void MenuSetChip::paintEvent(QPaintEvent*)
{
    // The scheme is left to its default argument, read anew at each paint, so a repaint is enough
    // to pick up a change.
    const Look colors = look(m_chip.focused, QString::fromStdString(m_chip.set.colorHex));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Drawing::capsule(QRectF(rect())), colors.background);

    QRectF area = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter.setPen(colors.foreground);
    const QString emoji = QString::fromStdString(m_chip.set.emoji);
    painter.setFont(emojiFont());
    const qreal emojiWidth = QFontMetricsF(emojiFont()).horizontalAdvance(emoji);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, emoji);
    area.setLeft(area.left() + emojiWidth + kSpacing);

    painter.setFont(nameFont());
    const qreal crossRoom = m_chip.focused ? kSpacing + kCrossPoints : 0;
    const QRectF nameArea = area.adjusted(0, 0, -crossRoom, 0);
    const QString name = QFontMetricsF(nameFont()).elidedText(text(), Qt::ElideRight, nameArea.width());
    painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter, name);

    if (m_chip.focused) {
        // Measured from the right edge, which the emoji step left alone. With that edge at 84 the
        // name ends at 70.5 and the cross starts at 75.5.
        const QRectF cross(area.right() - kCrossPoints, area.center().y() - kCrossPoints / 2, kCrossPoints,
                           kCrossPoints);
        painter.drawPixmap(cross.topLeft(),
                           symbolPixmap("xmark", kCrossPoints, colors.foreground, devicePixelRatioF()));
    }
}

} // namespace ovl
