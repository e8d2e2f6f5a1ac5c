/*
 * Keeps a row of chips in step with the app's Sets and focus inside a scroll area without bars.
 * Each change of either runs refresh(), which updates the chips in place while the Sets and their
 * order stay the same and rebuilds them otherwise. A click passes the state its chip shows on to
 * MenuSetChipState::activate.
 */
#include "ui/menubar/MenuSetChips.h"

#include "state/AppState.h"
#include "ui/foundation/Follow.h"
#include "ui/menubar/MenuSetChip.h"

#include <QHBoxLayout>

#include <algorithm>

namespace ovl {

MenuSetChips::MenuSetChips(AppState& state, std::function<void()> close, QWidget* parent)
    : QScrollArea(parent), m_state(state), m_close(std::move(close))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_stack = new QHBoxLayout(content);
    m_stack->setContentsMargins(12, 8, 12, 8);
    m_stack->setSpacing(6);
    // This stretch stays the last item and takes up spare width, so the chips sit at the left.
    m_stack->addStretch(1);
    setWidget(content);

    follow(this, &MenuSetChips::refresh).on(m_state, &AppState::setsChanged, &AppState::setFocusChanged);
    refresh();
}

QSize MenuSetChips::sizeHint() const
{
    return {widget()->sizeHint().width(), widget()->sizeHint().height()};
}

void MenuSetChips::refresh()
{
    const auto wanted = MenuSetChipState::chips(m_state.sets(), m_state.setFocus());
    // Compares ids in order, so a rename or a change of focus keeps the widgets, while an added,
    // removed or moved Set rebuilds the strip: A, B turning into B, A counts as different.
    const bool sameSets = std::equal(wanted.begin(), wanted.end(), m_chips.begin(), m_chips.end(),
                                     [](const MenuSetChipState& chip, const MenuSetChip* shown) {
                                         return chip.set.id == shown->chip().set.id;
                                     });
    if (sameSets) {
        for (std::size_t index = 0; index < wanted.size(); ++index)
            m_chips[static_cast<qsizetype>(index)]->setChip(wanted[index]);
    } else {
        // A chip may be the one whose click changed the Sets: it goes once its click is over.
        for (MenuSetChip* chip : std::as_const(m_chips)) {
            m_stack->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
        m_chips.clear();
        for (const MenuSetChipState& state : wanted) {
            auto* chip = new MenuSetChip(state, widget());
            connect(chip, &QAbstractButton::clicked, this, [this, chip] { clicked(chip); });
            // Goes in just before the stretch: with two chips placed the count is 3, so the third
            // chip lands at index 2.
            m_stack->insertWidget(m_stack->count() - 1, chip);
            m_chips.append(chip);
        }
    }
    setFixedHeight(widget()->sizeHint().height());
    updateGeometry();
}

void MenuSetChips::clicked(MenuSetChip* chip)
{
    // Both are copies because activate() may close the popover: should that destroy the strip,
    // m_close and the chip would go while still in use.
    const MenuSetChipState shown = chip->chip();
    const auto close = m_close;
    MenuSetChipState::activate(m_state, shown.set.id, shown.focused, close);
}

} // namespace ovl
