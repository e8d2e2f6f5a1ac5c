#include "ui/menubar/PanelPopover.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace ovl {

namespace {

// The gap between the item and the popover.
constexpr int anchorGap = 4;

} // namespace

// A pop-up is out of the window manager's hands already (override-redirect); saying
// so lets activating it give it the input focus itself, where a request to the
// window manager would go unanswered and leave the focus with the window below.
PanelPopover::PanelPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("MenuBarPopover"));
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
    int y = target.bottom() + 1 + anchorGap;
    // A tray at the bottom of the screen: the popover goes up instead.
    if (y + size.height() > screen.bottom() + 1 && target.top() - anchorGap - size.height() >= screen.top())
        y = target.top() - anchorGap - size.height();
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
    // A click on the item itself closes the popover and ends there: handed on to the
    // item, it would open the popover again at once.
    const QPoint global = event->globalPosition().toPoint();
    setAttribute(Qt::WA_NoMouseReplay,
                 !rect().contains(event->position().toPoint()) && m_anchor.contains(global));
    QFrame::mousePressEvent(event);
}

void PanelPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace ovl
