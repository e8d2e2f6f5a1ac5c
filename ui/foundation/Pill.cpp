/*
 * Draws a capsule holding an optional dot, an optional symbol and a text. layoutParts() places the
 * parts for both the size hints and the painting, so the two agree. Setters that change the
 * content go through refresh(), which renews the accessible name, the size and the picture.
 */
#include "ui/foundation/Pill.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QPainter>

namespace ovl {

namespace {
constexpr qreal kPadX = 8;
constexpr qreal kPadY = 3;
constexpr qreal kSpacing = 4;
constexpr qreal kDot = 6;
constexpr qreal kSymbolPoints = 9;
} // namespace

Pill::Pill(const QString& text, PillStyle style, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_text(text), m_style(std::move(style))
{
    // The pill may be squeezed below its hint but does not grow past it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    refresh();
}

// The text is always present and always last; both size hints rely on that when they take the last
// part.
QList<Pill::Part> Pill::parts(bool dot, bool hasSymbol)
{
    QList<Part> result;
    if (dot)
        result << Part::dot;
    if (hasSymbol)
        result << Part::symbol;
    result << Part::text;
    return result;
}

QFont Pill::textFont()
{
    return Drawing::systemFont(11, QFont::Medium);
}

void Pill::setText(const QString& text)
{
    m_text = text;
    refresh();
}

void Pill::setPillStyle(const PillStyle& style)
{
    // The style supplies only colours here, so the size stands and a repaint will do.
    m_style = style;
    update();
}

void Pill::setDot(bool dot)
{
    m_dot = dot;
    refresh();
}

void Pill::setSymbol(std::optional<QString> symbol)
{
    m_symbol = std::move(symbol);
    refresh();
}

void Pill::refresh()
{
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QList<std::pair<Pill::Part, QRectF>> Pill::layoutParts(qreal width) const
{
    const QFontMetricsF metrics(textFont());
    // The tallest part sets the line height, and the dot and symbol are centred on it.
    const qreal lineHeight = std::max({metrics.height(), kSymbolPoints, kDot});
    const qreal centreY = kPadY + lineHeight / 2;
    QList<std::pair<Part, QRectF>> result;
    qreal x = kPadX;
    // With both dot and symbol, the dot starts at 8, the symbol at 8 + 6 + 4 = 18 and the text at
    // 18 + 9 + 4 = 31.
    for (const Part part : parts(m_dot, m_symbol.has_value())) {
        switch (part) {
        case Part::dot:
            result.append({part, QRectF(x, centreY - kDot / 2, kDot, kDot)});
            x += kDot + kSpacing;
            break;
        case Part::symbol:
            result.append({part, QRectF(x, centreY - kSymbolPoints / 2, kSymbolPoints, kSymbolPoints)});
            x += kSymbolPoints + kSpacing;
            break;
        case Part::text: {
            const qreal natural = metrics.horizontalAdvance(m_text);
            // A width of zero or less means unlimited. Otherwise the text gets what is left before
            // the right padding: at width 60, starting at 31, that is 60 - 8 - 31 = 21. It never
            // goes below zero.
            const qreal room = width > 0 ? std::max(0.0, width - kPadX - x) : natural;
            result.append({part, QRectF(x, kPadY, std::min(natural, room), lineHeight)});
            break;
        }
        }
    }
    return result;
}

QSize Pill::sizeHint() const
{
    const QRectF text = layoutParts().last().second;
    // Rounded up, as a lost fraction would make the text elide at its own preferred width.
    return QSize(static_cast<int>(std::ceil(text.right() + kPadX)),
                 static_cast<int>(std::ceil(text.bottom() + kPadY)));
}

QSize Pill::minimumSizeHint() const
{
    // Room for the dot, the symbol and an ellipsis.
    const QRectF text = layoutParts().last().second;
    const qreal ellipsis = QFontMetricsF(textFont()).horizontalAdvance(QStringLiteral("\u2026"));
    // A text narrower than the ellipsis keeps its own width, so the minimum does not exceed the
    // hint.
    return QSize(static_cast<int>(std::ceil(std::min(text.right(), text.left() + ellipsis) + kPadX)),
                 sizeHint().height());
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const QColor ink = m_style.ink();
    painter.fillPath(Drawing::capsule(rect()), m_style.fill());
    for (const auto& [part, area] : layoutParts(width())) {
        switch (part) {
        case Part::dot:
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(area);
            break;
        case Part::symbol:
            // The symbol part is listed only when m_symbol holds a value, so the access needs no
            // check.
            paintSymbol(painter, m_symbol->toStdString(), area.center(), kSymbolPoints, ink,
                        devicePixelRatioF());
            break;
        case Part::text:
            painter.setFont(textFont());
            painter.setPen(ink);
            // Rounding the width up keeps a text that just fits, say 40.3 wide, from being elided
            // at 40.
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(m_text, Qt::ElideRight, qCeil(area.width())));
            break;
        }
    }
}

} // namespace ovl
