#pragma once

#include <QList>
#include <QScrollArea>

#include <functional>

class QHBoxLayout;

namespace ovl {

class AppState;
class MenuSetChip;

// The menu-bar panel's strip of Set chips, one per Set in menu order, scrolling
// sideways without scroll bars. Clicking the focused Set's chip ends the focus and
// leaves the popover open; clicking another closes the popover and focuses on that
// Set. Follows the Sets and the focus as they change.
class MenuSetChips : public QScrollArea {
    Q_OBJECT

public:
    // `close` closes the popover.
    MenuSetChips(AppState& state, std::function<void()> close, QWidget* parent = nullptr);

    // The chips shown, in order.
    QList<MenuSetChip*> chips() const { return m_chips; }

    QSize sizeHint() const override;

private:
    void refresh();
    void clicked(MenuSetChip* chip);

    AppState& m_state;
    std::function<void()> m_close;
    QHBoxLayout* m_stack;
    QList<MenuSetChip*> m_chips;
};

} // namespace ovl
