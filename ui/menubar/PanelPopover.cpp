#include "ui/menubar/PanelPopover.h"

#include "platform/PointerHold.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace {

// The gap between the item and the popover.
constexpr int kAnchorGap = 4;

} // namespace

// Placed by Ombrivel, out of the window manager's hands (override-redirect), on top of
// other windows. Not a Qt pop-up: under Xwayland the compositor takes the keyboard
// back from a window it did not give it to, and a pop-up closes as soon as it loses
// the keyboard, a moment after it opened. This one holds the pointer instead and
// closes on the first click outside it, whoever has the keyboard.
PanelPopover::PanelPopover(QWidget* parent)
    : QFrame(parent,
             Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MenuBarPopover"));
    setWindowTitle(QStringLiteral("Spaces Panel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The popover takes the content's size, also as the content changes while open.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PanelPopover::setContent(QWidget* content)
{
    m_content = content;
    layout()->addWidget(content);
}

QPoint PanelPopover::placement(const QSize& size, const QRect& anchor, const QPoint& cursor,
                               const QRect& screen)
{
    const QRect target = anchor.isEmpty() ? QRect(cursor, QSize(1, 1)) : anchor;
    int x = target.center().x() - size.width() / 2;
    int y = target.bottom() + 1 + kAnchorGap;
    // A tray at the bottom of the screen: the popover goes up instead.
    if (y + size.height() > screen.bottom() + 1 && target.top() - kAnchorGap - size.height() >= screen.top())
        y = target.top() - kAnchorGap - size.height();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

void PanelPopover::showBelow(const QRect& anchor)
{
    m_anchor = anchor;
    m_cursor = QCursor::pos();
    adjustSize();
    place(sizeHint().expandedTo(size()));
    show();
    raise();
    activateWindow();
    m_shownAt.start();
    platform::holdPointer(windowHandle());
}

void PanelPopover::place(const QSize& size)
{
    const QPoint at = m_anchor.isEmpty() ? m_cursor : m_anchor.center();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    move(placement(size, m_anchor, m_cursor, area));
}

void PanelPopover::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Content that changes while open would otherwise grow from the top edge only:
    // over the item and off the screen when the popover sits above a bottom tray.
    if (isVisible())
        place(event->size());
}

void PanelPopover::mousePressEvent(QMouseEvent* event)
{
    // A click outside, the item's own included: it closes the popover and ends there
    // (handed on to the item, it would open the popover again at once).
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    QFrame::mousePressEvent(event);
}

void PanelPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool PanelPopover::event(QEvent* event)
{
    // A menu opened from the panel held the pointer while it was open; the panel takes
    // it back as it becomes the active window again.
    if (event->type() == QEvent::WindowActivate && isVisible())
        platform::holdPointer(windowHandle());
    // The user went to another window after working in this one: where the click
    // went to a window the pointer hold cannot see (a Wayland one). Just after it
    // opened, the keyboard may still move of its own accord.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && m_shownAt.isValid() &&
        m_shownAt.elapsed() >= kSettleMilliseconds)
        close();
    return QFrame::event(event);
}

void PanelPopover::hideEvent(QHideEvent* event)
{
    platform::releasePointer();
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace ovl
