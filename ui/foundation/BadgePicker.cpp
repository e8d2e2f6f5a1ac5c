/*
 * Lets the user choose between a letter, an emoji or no badge, with a grid of emoji shown only for
 * the emoji kind. m_badge holds the choice, and refresh derives the checked segment, the grid's
 * visibility and the selected tile from it. Clicks on a segment or tile go through choose, which
 * updates the picker and then reports a real change; setBadge updates it silently.
 */
#include "ui/foundation/BadgePicker.h"

#include "ui/foundation/EmojiGrid.h"
#include "ui/foundation/EmojiTile.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

BadgePicker::BadgePicker(QWidget* parent) : QWidget(parent), m_segments(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* segmentRow = new QWidget(this);
    segmentRow->setAccessibleName(QStringLiteral("Badge"));
    auto* segmentLayout = new QHBoxLayout(segmentRow);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    // With no gap between them, the buttons of this exclusive group are drawn by ApplicationStyle
    // as one control with straight seams.
    segmentLayout->setSpacing(0);
    m_segments->setExclusive(true);
    for (const SpaceBadge::Kind kind : SpaceBadge::kAllKinds) {
        auto* segment = new QToolButton(segmentRow);
        segment->setText(kindTitle(kind));
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        // The kind's enum value serves as the button id; the click handler casts it back and
        // refresh finds the segment by it.
        m_segments->addButton(segment, static_cast<int>(kind));
        segmentLayout->addWidget(segment);
    }
    segmentRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(segmentRow, 0, Qt::AlignLeading);

    m_grid = new EmojiGrid(emoji(), this);
    column->addWidget(m_grid);

    // idClicked is sent for clicks, not for setChecked, so refresh can check a segment without
    // coming back into choose.
    connect(m_segments, &QButtonGroup::idClicked, this,
            [this](int id) { choose(badgeAfterChoosing(static_cast<SpaceBadge::Kind>(id), m_badge)); });
    connect(m_grid, &EmojiGrid::emojiClicked, this,
            [this](const QString& one) { choose(SpaceBadge::emoji(one.toStdString())); });
    refresh();
}

const QStringList& BadgePicker::emoji()
{
    // Some entries are several code points joined into one emoji, so each has to be kept and
    // compared as a whole string. The first entry is also the default when switching to Emoji.
    static const QStringList list = {
        QStringLiteral("\U0001F4BC"),   QStringLiteral("\U0001F3E0"),
        QStringLiteral("\U0001F9EA"),   QStringLiteral("\U0001F680"),
        QStringLiteral("\U0001F3A8"),   QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QStringLiteral("\U0001F3AE"),   QStringLiteral("\U0001F4DA"),
        QStringLiteral("\U0001F4B0"),   QStringLiteral("\U0001F30D"),
        QStringLiteral("\u2B50\uFE0F"), QStringLiteral("\U0001F525"),
        QStringLiteral("\U0001F331"),   QStringLiteral("\U0001F6E0\uFE0F"),
        QStringLiteral("\U0001F3A7"),   QStringLiteral("\U0001F916"),
    };
    return list;
}

QString BadgePicker::kindTitle(SpaceBadge::Kind kind)
{
    switch (kind) {
    case SpaceBadge::Kind::Letter:
        return QStringLiteral("Letter");
    case SpaceBadge::Kind::Emoji:
        return QStringLiteral("Emoji");
    case SpaceBadge::Kind::None:
        return QStringLiteral("None");
    }
    return {};
}

SpaceBadge BadgePicker::badgeAfterChoosing(SpaceBadge::Kind kind, const SpaceBadge& current)
{
    switch (kind) {
    case SpaceBadge::Kind::Letter:
        return SpaceBadge::letter();
    case SpaceBadge::Kind::None:
        return SpaceBadge::none();
    case SpaceBadge::Kind::Emoji:
        // Clicking Emoji again keeps the chosen one, so no change is reported. Going from an emoji
        // to Letter and back gives the first of the list, as the earlier emoji is not remembered.
        if (current.kind == SpaceBadge::Kind::Emoji)
            return current;
        return SpaceBadge::emoji(emoji().first().toStdString());
    }
    return current;
}

bool BadgePicker::isTileSelected(const SpaceBadge& badge, const QString& one)
{
    // The match is exact, so an emoji badge whose text is not in the list leaves the tiles
    // unselected.
    return badge.kind == SpaceBadge::Kind::Emoji && QString::fromStdString(badge.emojiText) == one;
}

void BadgePicker::setBadge(const SpaceBadge& badge)
{
    m_badge = badge;
    refresh();
}

void BadgePicker::setColorHex(const QString& colorHex)
{
    m_colorHex = colorHex;
    for (EmojiTile* tile : m_grid->tiles())
        tile->setColorHex(colorHex);
}

void BadgePicker::choose(const SpaceBadge& badge)
{
    // Compared before setBadge overwrites m_badge. The signal goes out last, so a receiver finds
    // the picker already up to date.
    const bool changed = !(badge == m_badge);
    setBadge(badge);
    if (changed)
        emit badgeChanged(badge);
}

void BadgePicker::refresh()
{
    if (QAbstractButton* segment = m_segments->button(static_cast<int>(selectedKind(m_badge))))
        segment->setChecked(true);
    m_grid->setVisible(m_badge.kind == SpaceBadge::Kind::Emoji);
    for (EmojiTile* tile : m_grid->tiles())
        tile->setSelected(isTileSelected(m_badge, tile->emoji()));
}

} // namespace ovl
