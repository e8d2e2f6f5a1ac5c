/*
 * Draws the heading of a collapsible section and ties it to the visibility of the content below.
 * The heading's checked flag is the one record of whether the group is open, and painting reads it
 * to turn the chevron. A click goes through toggled, which shows or hides the content and then
 * emits expandedChanged, while setExpanded makes the same change without that signal.
 */
#include "ui/foundation/DisclosureGroup.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

namespace {
constexpr qreal kChevronPoints = 11;
constexpr qreal kChevronGap = 6;

QFont labelFont()
{
    return Drawing::systemFont(12.5, QFont::DemiBold);
}
} // namespace

DisclosureHeader::DisclosureHeader(const QString& label, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent)
{
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize DisclosureHeader::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Rounding the text width up keeps the label from being cut: one 80.3 wide asks for 11 + 6 +
    // 81 + 2 = 100.
    return QSizeF(kChevronPoints + kChevronGap + std::ceil(metrics.horizontalAdvance(text())) + 2,
                  std::ceil(std::max(metrics.height(), kChevronPoints)) + 4)
        .toSize();
}

void DisclosureHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const QPointF centre(kChevronPoints / 2, height() / 2.0);
    painter.save();
    painter.translate(centre);
    // Both turns end with the tip down: clockwise from a chevron pointing right, anticlockwise
    // from one pointing left.
    if (isChecked())
        painter.rotate(layoutDirection() == Qt::RightToLeft ? -90 : 90);
    paintSymbol(painter, layoutDirection() == Qt::RightToLeft ? "chevron.left" : "chevron.right", QPointF(),
                kChevronPoints, Palette::secondaryText(), devicePixelRatioF());
    painter.restore();
    painter.setFont(labelFont());
    painter.setPen(hasFocus() ? Palette::accent() : Palette::text());
    painter.drawText(QRectF(kChevronPoints + kChevronGap, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

DisclosureGroup::DisclosureGroup(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), m_header(new DisclosureHeader(label)), m_content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_header);
    column->addWidget(m_content);
    m_content->setVisible(false);
    connect(m_header, &QAbstractButton::toggled, this, [this](bool expanded) {
        m_content->setVisible(expanded);
        emit expandedChanged(expanded);
    });
}

void DisclosureGroup::setExpanded(bool expanded)
{
    // With toggled blocked, the caller hears no echo of its own change, but the connected lambda
    // does not run either, so the content has to be shown or hidden here.
    const QSignalBlocker quiet(m_header);
    m_header->setChecked(expanded);
    m_content->setVisible(expanded);
}

} // namespace ovl
