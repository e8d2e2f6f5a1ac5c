/*
 * Draws a row of overlapping Space icons with an optional count chip. The constructor makes the
 * layout, and setSpaces stores the list and has rebuild replace the row's whole content.
 * drawnCount decides the split between icons and chip, and chipText builds on it, so the two
 * agree.
 */
#include "ui/sets/SetMembersStrip.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SpaceIcon.h"
#include "ui/sets/SetTexts.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace ovl {

SetMembersStrip::SetMembersStrip(std::vector<Space> spaces, qreal size, int limit, QWidget* parent)
    : QWidget(parent), m_size(size), m_limit(limit)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Negative spacing makes the overlap: a size of 20 gives -5.6, rounded to -6 pixels. The
    // layout must exist before setSpaces, because rebuild uses it.
    row->setSpacing(static_cast<int>(std::round(-0.28 * size)));
    setSpaces(std::move(spaces));
}

std::size_t SetMembersStrip::drawnCount(std::size_t spaces, int limit)
{
    // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
    // count.
    return std::min(spaces, static_cast<std::size_t>(std::max(limit, 0)));
}

QString SetMembersStrip::chipText(std::size_t spaces, int limit)
{
    const std::size_t drawn = drawnCount(spaces, limit);
    // Seven Spaces with a limit of 5 give "+2"; five give no chip.
    return drawn < spaces ? QStringLiteral("+%1").arg(spaces - drawn) : QString();
}

void SetMembersStrip::setSpaces(std::vector<Space> spaces)
{
    m_spaces = std::move(spaces);
    rebuild();
}

void SetMembersStrip::rebuild()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // takeAt only detaches the item, so both the widget and the item are deleted here, the widget
    // first because it is reached through the item.
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::size_t drawn = drawnCount(m_spaces.size(), m_limit);
    for (std::size_t i = 0; i < drawn; ++i) {
        auto* icon = new SpaceIcon(m_spaces[i], m_size, this);
        icon->setToolTip(QString::fromStdString(m_spaces[i].displayName()));
        row->addWidget(icon);
    }
    if (const QString chip = chipText(m_spaces.size(), m_limit); !chip.isEmpty()) {
        const int side = static_cast<int>(std::ceil(m_size));
        // The inset is larger than the overlap: at size 20 it is 7 pixels against 6, leaving 1
        // pixel clear.
        const int gap = static_cast<int>(std::round(0.36 * m_size));
        // The chip's frame starts where the next icon would, inset on its leading
        // side, so a gap opens where the icons overlap.
        auto* frame = new QWidget(this);
        auto* inset = new QHBoxLayout(frame);
        inset->setContentsMargins(gap, 0, 0, 0);
        auto* label = new QLabel(chip, frame);
        inset->addWidget(label);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(side, side);
        label->setFont(Drawing::systemFont(0.4 * m_size, QFont::Bold));
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; }")
                                 .arg(Palette::secondaryText().name(), Palette::subtleFill().name())
                                 .arg(side / 2));
        row->addWidget(frame);
    }
    setAccessibleName(QString::fromStdString(setTexts::spaceNames(m_spaces)));
}

} // namespace ovl
