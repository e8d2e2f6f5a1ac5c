/*
 * Draws one clickable sidebar entry by hand: background, count capsule, dot and a title cut to the
 * room that is left. The setters store a value, pass it on to assistive technology and ask for a
 * repaint; they return early when nothing changed, so a caller can set a row anew at every refresh
 * at little cost. Painting works from the right edge inwards, as each part drawn there moves the
 * limit for the next one further left.
 */
#include "ui/sidebar/SidebarRow.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/sidebar/SidebarLists.h"

#include <QEnterEvent>
#include <QPainter>

namespace ovl {

namespace {

constexpr qreal kPaddingX = 7;
constexpr qreal kPaddingY = 5;
constexpr qreal kSpacing = 9;
constexpr qreal kDot = 7;
constexpr qreal kCornerRadius = 7;
const QColor kGradientTop = QColor::fromRgbF(0.933333f, 0.352941f, 0.372549f);

QFont titleFont(bool selected)
{
    return Drawing::systemFont(13, selected ? QFont::DemiBold : QFont::Normal);
}

// The system font's digits are of one width already, so counts do not shift as they change.
QFont badgeFont()
{
    return Drawing::systemFont(11, QFont::DemiBold);
}

} // namespace

SidebarRow::SidebarRow(const QString& title, QWidget* icon, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_icon(icon)
{
    setText(title);
    // A click leaves the keyboard focus where it is, so a row does not take the arrow keys to
    // itself.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_icon) {
        // setParent() hides a widget, so the icon has to be shown again explicitly.
        m_icon->setParent(this);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_icon->show();
    }
    updateAccessibility();
}

void SidebarRow::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    updateAccessibility();
    update();
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateAccessibility();
    update();
}

void SidebarRow::setBadge(std::optional<int> badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    updateAccessibility();
    update();
}

void SidebarRow::setDot(bool dot)
{
    if (dot == m_dot)
        return;
    m_dot = dot;
    updateAccessibility();
    update();
}

void SidebarRow::updateAccessibility()
{
    setAccessibleName(text());
    setAccessibleDescription(sidebarRowValue(m_badge, m_dot));
    // The selected trait: a checked button reads as selected.
    setCheckable(m_selected);
    // Works only on a checkable button, hence after setCheckable(); on deselection
    // setCheckable(false) has cleared the checked state already.
    setChecked(m_selected);
}

QSize SidebarRow::sizeHint() const
{
    // 22 + 2 * 5 = 32 points high, whatever the title, which is cut to fit.
    return {200, static_cast<int>(kIconSize + 2 * kPaddingY)};
}

QSize SidebarRow::minimumSizeHint() const
{
    return {static_cast<int>(kIconSize + 2 * kPaddingX), sizeHint().height()};
}

void SidebarRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_icon)
        m_icon->move(static_cast<int>(kPaddingX), (height() - kIconSize) / 2);
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void SidebarRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

// Empty without a count or with one below 1, which paintEvent() takes as no capsule. Otherwise as
// wide as the digits plus 6 points on either side, ending 7 points before the row's right edge.
QRectF SidebarRow::badgeRect() const
{
    if (!m_badge || *m_badge < 1)
        return {};
    const QFontMetricsF metrics(badgeFont());
    const QString digits = QString::number(*m_badge);
    const qreal capsuleWidth = metrics.horizontalAdvance(digits) + 12;
    const qreal capsuleHeight = metrics.height() + 2;
    return {width() - kPaddingX - capsuleWidth, (height() - capsuleHeight) / 2, capsuleWidth, capsuleHeight};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0, -0.5, 0);

    if (m_selected) {
        const QColor accent = Palette::accent();
        Drawing::drawShadow(painter, frame, kCornerRadius, Drawing::withOpacity(accent, 0.25), 3, {0, 1});
        QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
        fill.setColorAt(0, kGradientTop);
        fill.setColorAt(1, accent);
        painter.fillPath(Drawing::roundedRect(frame, kCornerRadius), fill);
    } else if (m_hovering) {
        painter.fillPath(Drawing::roundedRect(frame, kCornerRadius),
                         Drawing::withOpacity(Palette::text(), 0.06));
    }

    // The limit for what comes next: in a row 200 wide it starts at 193, and a dot without a count
    // takes 186 to 193 and moves it to 177.
    qreal right = width() - kPaddingX;
    const QRectF badge = badgeRect();
    if (!badge.isNull()) {
        painter.fillPath(Drawing::capsule(badge), m_selected ? Drawing::withOpacity(Qt::white, 0.22)
                                                             : Drawing::withOpacity(Palette::text(), 0.07));
        painter.setFont(badgeFont());
        painter.setPen(m_selected ? QColor(Qt::white) : Palette::secondaryText());
        painter.drawText(badge, Qt::AlignCenter, QString::number(*m_badge));
        right = badge.left() - kSpacing;
    }
    if (m_dot) {
        const QRectF dot(right - kDot, (height() - kDot) / 2, kDot, kDot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? QColor(Qt::white) : Palette::accent());
        painter.drawEllipse(dot);
        right = dot.left() - kSpacing;
    }

    // 7 + 22 + 9 = 38, kept free even without an icon. With the limit at 177 the title gets 177 -
    // 9 - 4 - 38 = 126 points; in a very narrow row the width stops at 0 instead of going
    // negative.
    const qreal left = kPaddingX + kIconSize + kSpacing;
    // A space of at least 4 points, with the spacing before it, follows the title.
    const QRectF titleRect(left, 0, std::max<qreal>(0, right - kSpacing - 4 - left), height());
    // Eliding has to measure with the font that is drawn, as a selected title is set in a heavier
    // weight.
    const QFont font = titleFont(m_selected);
    painter.setFont(font);
    painter.setPen(m_selected ? QColor(Qt::white) : Palette::text());
    const QString title = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
}

} // namespace ovl
