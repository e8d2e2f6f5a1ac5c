/*
 * Paints three tilted icons of one app in a row, each with a name chip under it, all in a single
 * paintEvent without child widgets. The icon geometry scales from the icon size, and sizeHint()
 * repeats the measures used in painting, so the two must change together. The app is looked up in
 * the catalogue at each paint, which is why a change of apps needs no more than a repaint.
 */
#include "ui/spaces/CloneIllustration.h"

#include "builder/AppCatalog.h"
#include "builder/IconComposer.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

namespace {

constexpr qreal kChipPoints = 10.5;
constexpr qreal kFanAngle = 10; // degrees of the outer copies
constexpr qreal kChipGap = 8;

} // namespace

const std::array<CloneIllustration::Copy, 3>& CloneIllustration::copies()
{
    // Built on the first call and shared by every illustration. The painting loop counts to 3,
    // matching this array's size.
    static const std::array<Copy, 3> copies{
        {{"Work", "E5484D"}, {"Personal", "3B8FD9"}, {"Client", "30A46C"}}};
    return copies;
}

CloneIllustration::CloneIllustration(AppCatalog& catalog, qreal iconSize, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_catalog(catalog), m_iconSize(iconSize)
{
    setObjectName(QStringLiteral("cloneIllustration"));
    // QWidget::update has several overloads; qOverload<> picks the one without arguments, which
    // repaints the whole widget.
    connect(&m_catalog, &AppCatalog::appsChanged, this, qOverload<>(&QWidget::update));
}

QSize CloneIllustration::sizeHint() const
{
    const qreal chip = QFontMetricsF(Drawing::systemFont(kChipPoints, QFont::DemiBold)).height() + 6;
    // For an icon size of 62 the width is 210.8, rounded up to 211. The outer centres lie 68.2
    // from the middle and a tilted icon reaches about 36 further, so the fan needs about 208.
    return QSize(qCeil(m_iconSize * 3.4), qCeil(m_iconSize * 1.15 + kChipGap + chip + 8));
}

void CloneIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const auto popular = m_catalog.popular();
    const QFont chipFont = Drawing::systemFont(kChipPoints, QFont::DemiBold);
    const QFontMetricsF metrics(chipFont);
    const qreal step = m_iconSize * 1.1;
    const QPointF middle(width() / 2.0, 4 + m_iconSize / 2);

    for (int index = 0; index < 3; ++index) {
        const Copy& copy = copies()[static_cast<std::size_t>(index)];
        const int offset = index - 1;
        // The offset runs -1, 0, 1 and drives position, drop and tilt together. At size 62 the
        // first copy sits 68.2 to the left and about 5 lower, turned 10 degrees anticlockwise; the
        // middle one stays upright.
        const QPointF centre = middle + QPointF(offset * step, std::abs(offset) * m_iconSize * 0.08);
        painter.save();
        painter.translate(centre);
        painter.rotate(offset * kFanAngle);
        const QRectF square(-m_iconSize / 2, -m_iconSize / 2, m_iconSize, m_iconSize);
        Drawing::drawShadow(painter, square.adjusted(4, 4, -4, -4), m_iconSize * 0.22,
                            Drawing::withOpacity(colorFromHex(QString::fromLatin1(copy.colorHex)), 0.3), 8,
                            QPointF(0, 3));
        if (!popular.empty()) {
            // The badge letter is the first of the name: W, P or C.
            const IconStyle style{QString::fromLatin1(copy.colorHex), QString::fromLatin1(copy.name).left(1),
                                  false};
            painter.drawImage(square, IconComposer::preview(popular.front().url, style, m_iconSize));
        } else {
            painter.fillPath(Drawing::roundedRect(square, m_iconSize * 0.22),
                             tintColorFromHex(QString::fromLatin1(copy.colorHex)));
        }
        // Ends the shift and tilt before the chip is drawn, so the chip's text stays level and its
        // position is in widget coordinates.
        painter.restore();

        // The copy's name on a chip of its colour under it.
        const QString name = QString::fromLatin1(copy.name);
        const QSizeF chipSize(metrics.horizontalAdvance(name) + 14, metrics.height() + 6);
        // The height is taken from the middle, not from this copy's centre, so the three chips
        // line up although the outer icons sit lower.
        const QRectF chip(
            QPointF(centre.x() - chipSize.width() / 2, middle.y() + m_iconSize * 0.6 + kChipGap), chipSize);
        painter.fillPath(Drawing::capsule(chip), tintColorFromHex(QString::fromLatin1(copy.colorHex)));
        painter.setFont(chipFont);
        painter.setPen(inkColorFromHex(QString::fromLatin1(copy.colorHex)));
        painter.drawText(chip, Qt::AlignCenter, name);
    }
}

} // namespace ovl
