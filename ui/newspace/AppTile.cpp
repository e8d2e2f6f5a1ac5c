/*
 * Draws one app as a clickable card and places its support pill. The constructor fixes the texts
 * and the enabled state from AppPickerRules. Geometry runs from top to bottom: iconRect() feeds
 * nameRect(), which feeds the pill's place in resizeEvent(), and sizeHint() adds up the same
 * constants, so a change to one must be made in both. Hovering just stores a flag and asks for a
 * repaint.
 */
#include "ui/newspace/AppTile.h"

#include "builder/AppIcon.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/newspace/AppPickerRules.h"
#include "ui/newspace/SupportPill.h"

#include <cmath>
#include <QPainter>

namespace ovl {

namespace {
constexpr int kPadTop = 12;
constexpr int kPadSide = 6;
constexpr int kSpacing = 7;
constexpr int kPreferredWidth = 128;

// Room for two lines: a long name breaks rather than lose its end.
int nameHeight()
{
    // height() covers the first line and lineSpacing() the step to the second; 14.5 and 15 make
    // 29.5, rounded up to 30 so that the text is not clipped.
    const QFontMetricsF metrics(AppTile::nameFont());
    return static_cast<int>(std::ceil(metrics.height() + metrics.lineSpacing()));
}
} // namespace

AppTile::AppTile(const AppInfo& app, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_app(app), m_pill(new SupportPill(app.support, this))
{
    // Mouse events over the pill reach the tile, so a press there still clicks it.
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tab gives the tile the focus, a click does not.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setEnabled(AppPickerRules::canChoose(app));
    setToolTip(AppPickerRules::toolTip(app));
    setAccessibleName(AppPickerRules::accessibleName(app));
    setAccessibleDescription(AppPickerRules::accessibleDescription(app));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QImage AppTile::shownIcon(const QImage& icon, bool canChoose)
{
    // A null icon has no pixels to fade and goes back as it came; paintEvent() then skips it.
    if (canChoose || icon.isNull())
        return icon;
    // This format has 32-bit pixels with colour not multiplied by alpha, so grey and alpha can be
    // set independently. Opaque pure red becomes grey 87 with alpha 140. Writing through
    // scanLine() detaches the copy, which leaves the caller's image unchanged.
    QImage faded = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = qGray(pixel);
            line[x] = qRgba(grey, grey, grey, qRound(qAlpha(pixel) * 0.55));
        }
    }
    return faded;
}

QFont AppTile::nameFont()
{
    return Drawing::systemFont(12, QFont::Medium);
}

QString AppTile::shownName(const QString& name, qreal width)
{
    const QFontMetricsF metrics(nameFont());
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // The first line takes as many whole words as fit.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Counts the leading words that fit together. If "Alpha Beta" fits but "Alpha Beta Gamma" does
    // not, the count is 2 and the result is "Alpha Beta", a line break, then "Gamma".
    qsizetype fitting = 0;
    while (fitting < words.size() &&
           metrics.horizontalAdvance(words.mid(0, fitting + 1).join(QLatin1Char(' '))) <= width)
        ++fitting;
    // Zero means the first word alone is too wide. All words fitting means that extra spaces made
    // the name too wide, as the split drops them. Neither leaves a sensible second line, so the
    // name is cut on one.
    if (fitting == 0 || fitting == words.size())
        return metrics.elidedText(name, Qt::ElideRight, width);
    const QString rest = words.mid(fitting).join(QLatin1Char(' '));
    return words.mid(0, fitting).join(QLatin1Char(' ')) + QLatin1Char('\n') +
           metrics.elidedText(rest, Qt::ElideRight, width);
}

QSize AppTile::sizeHint() const
{
    const QSize pill = m_pill->sizeHint();
    // The fixed parts come to 12 + 50 + 7 + 7 + 12 = 88, plus the name and the pill.
    const int height = kPadTop + static_cast<int>(kIconPoints) + kSpacing + nameHeight() + kSpacing +
                       pill.height() + kPadTop;
    return QSize(std::max(kPreferredWidth, pill.width() + 2 * kPadSide), height);
}

QSize AppTile::minimumSizeHint() const
{
    // Lets the tile shrink to 62 wide, the icon and its side padding, while the height stays the
    // same.
    return QSize(static_cast<int>(kIconPoints) + 2 * kPadSide, sizeHint().height());
}

QRectF AppTile::iconRect() const
{
    return QRectF((width() - kIconPoints) / 2, kPadTop, kIconPoints, kIconPoints);
}

QRectF AppTile::nameRect() const
{
    // For a QRectF, bottom() is exactly top plus height, here 62, so the name starts at 69.
    return QRectF(kPadSide, iconRect().bottom() + kSpacing, width() - 2 * kPadSide, nameHeight());
}

void AppTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QSize pill = m_pill->sizeHint();
    // No layout manages the pill: it is centred by hand and narrowed on a tile too small for it.
    const int pillWidth = std::min(pill.width(), width() - 2 * kPadSide);
    m_pill->setGeometry((width() - pillWidth) / 2, static_cast<int>(nameRect().bottom()) + kSpacing,
                        pillWidth, pill.height());
}

void AppTile::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    update();
}

void AppTile::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void AppTile::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void AppTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const bool canChoose = AppPickerRules::canChoose(m_app);
    // The hover flag is also set for an app that cannot be chosen, so both are tested before the
    // card lights up.
    const bool lit = m_hovering && canChoose;
    const QRectF card = QRectF(rect());
    painter.fillPath(Drawing::roundedRect(card, kCornerRadius),
                     lit ? Palette::accentSoft() : Palette::cardBackground());
    Drawing::strokeInside(painter, card, kCornerRadius,
                          lit ? Drawing::withOpacity(Palette::accent(), 0.5) : Palette::border(), 1);
    if (hasFocus()) {
        Drawing::strokeInside(painter, card, kCornerRadius, Palette::accent(), 2);
    }

    const QImage icon = shownIcon(appIcon(m_app.url.string()), canChoose);
    if (!icon.isNull())
        painter.drawImage(iconRect(), icon);

    painter.setFont(nameFont());
    painter.setPen(Palette::text());
    // No word-wrap flag is passed: the break that shownName() inserted is the one that splits the
    // lines.
    const QRectF name = nameRect();
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignVCenter,
                     shownName(QString::fromStdString(m_app.name), name.width()));
}

} // namespace ovl
