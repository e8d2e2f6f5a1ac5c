/*
 * Makes one tile per emoji and places them by hand, without a layout, in as many columns as the
 * width holds. Both the height calculation and the placing take their column count from columns,
 * so the height asked for matches the rows laid out. A click on a tile leaves as emojiClicked with
 * that tile's emoji; the grid itself selects nothing.
 */
#include "ui/foundation/EmojiGrid.h"

#include "ui/foundation/EmojiTile.h"

namespace ovl {

namespace {
constexpr int kPitch = EmojiTile::kSide + EmojiGrid::kSpacing;
// The width asked for when nothing constrains it: the whole list on two rows.
constexpr int kPreferredColumns = 8;
} // namespace

EmojiGrid::EmojiGrid(const QStringList& emoji, QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const QString& one : emoji) {
        auto* tile = new EmojiTile(one, this);
        connect(tile, &QAbstractButton::clicked, this, [this, one] { emit emojiClicked(one); });
        m_tiles << tile;
    }
    placeTiles();
}

int EmojiGrid::columns(int width)
{
    // The last column needs no gap after it, hence the added spacing: 282 holds 288 / 36 = 8
    // columns, 281 only 7. The minimum of 1 matters because callers divide by the result.
    return std::max(1, (width + kSpacing) / kPitch);
}

int EmojiGrid::heightForWidth(int width) const
{
    const int count = static_cast<int>(m_tiles.size());
    if (count == 0)
        return 0;
    const int rows = (count + columns(width) - 1) / columns(width);
    return rows * kPitch - kSpacing;
}

QSize EmojiGrid::sizeHint() const
{
    const int width = kPreferredColumns * kPitch - kSpacing;
    return QSize(width, heightForWidth(width));
}

QSize EmojiGrid::minimumSizeHint() const
{
    return QSize(EmojiTile::kSide, heightForWidth(EmojiTile::kSide));
}

void EmojiGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void EmojiGrid::placeTiles()
{
    const int perRow = columns(width());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int x = (i % perRow) * kPitch;
        m_tiles[i]->move(rightToLeft ? width() - x - EmojiTile::kSide : x, (i / perRow) * kPitch);
    }
}

} // namespace ovl
