/*
 * Sets a page's tile beside its title and subtitle, and paints the tile's shadow on the header
 * itself. The wording is settled in the constructor; from then on the two labels hold it, and
 * title() and subtitle() read it back from them. A change of scheme recolours the labels through
 * applyColors(), while the shadow's colour is worked out at each paint.
 */
#include "ui/foundation/PageHeader.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/FoundationAccessibility.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ovl {

namespace {

QString fromUtf8(std::string_view text)
{
    // A string_view need not end in a null character, so its length goes along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    return made;
}

} // namespace

PageHeader::PageHeader(AppPage page, std::optional<QString> subtitle, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_page(page),
      m_tile(new IconTile(fromUtf8(symbol(page)), fromUtf8(colorHex(page)), kTileSize, this)),
      m_title(label(fromUtf8(ovl::title(page)), Drawing::systemFont(22, QFont::Bold), this)),
      m_subtitle(label(subtitle.value_or(fromUtf8(ovl::subtitle(page))),
                       Drawing::systemFont(12.5, QFont::Normal), this))
{
    installFoundationAccessibility();
    // Never cut short: the subtitle takes as many lines as the width asks.
    m_subtitle->setWordWrap(true);
    m_subtitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* layout = new QHBoxLayout(this);
    // The shadow is painted by this widget and clipped to it; without these margins it would be
    // cut off at the tile's edges.
    layout->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kBottomPadding);
    layout->setSpacing(14);
    layout->addWidget(m_tile, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);

    setAccessibleName(m_title->text());
    setAccessibleDescription(m_subtitle->text());
    applyColors();
}

QString PageHeader::title() const
{
    return m_title->text();
}

QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}

void PageHeader::applyColors()
{
    // WindowText is the role a QLabel draws its text with; the rest of each label's palette is
    // kept.
    for (auto [text, color] :
         {std::pair{m_title, Palette::text()}, std::pair{m_subtitle, Palette::secondaryText()}}) {
        QPalette colors = text->palette();
        colors.setColor(QPalette::WindowText, color);
        text->setPalette(colors);
    }
}

void PageHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A widget paints before its children, so the tile covers the middle of the shadow and only
    // the rim shows. The tile is a direct child, so its geometry is already in this painter's
    // coordinates.
    const QColor shadow = Drawing::withOpacity(colorFromHex(m_tile->colorHex()), 0.3);
    Drawing::drawShadow(painter, QRectF(m_tile->geometry()), IconTile::cornerRadius(kTileSize), shadow, 6,
                        QPointF(0, 3));
}

} // namespace ovl
