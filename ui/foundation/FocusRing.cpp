#include "ui/foundation/FocusRing.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

namespace ovl {

namespace {

bool isWatched(const QWidget* widget)
{
    // Check boxes and radio buttons are drawn by the platform's style, with its mark.
    return qobject_cast<const QAbstractButton*>(widget) && !widget->inherits("QCheckBox") &&
           !widget->inherits("QRadioButton") && !widget->property(FocusRing::kOwnRing).toBool();
}

bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// A widget the ring may not leave: what lies outside it is not the button's.
bool isBoundary(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return widget->isWindow() || !widget->parentWidget() || (area && area->viewport() == widget);
}

// The ring round `button`, in `holder`'s coordinates.
QRect ringRect(const QWidget* button, const QWidget* holder)
{
    const int gap = FocusRing::kGap;
    return QRect(button->mapTo(holder, QPoint(0, 0)), button->size()).adjusted(-gap, -gap, gap, gap);
}

} // namespace

FocusRing::FocusRing() : QWidget(nullptr)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("focusRing"));
}

FocusRing& FocusRing::shared()
{
    // Lives as long as the application: it is parented to the button it shows round,
    // and taken back before that button goes.
    static QPointer<FocusRing> ring;
    if (!ring)
        ring = new FocusRing;
    return *ring;
}

void FocusRing::watch(QWidget* widget)
{
    if (widget && isWatched(widget))
        widget->installEventFilter(&shared());
}

void FocusRing::unwatch(QWidget* widget)
{
    if (!widget)
        return;
    FocusRing& ring = shared();
    widget->removeEventFilter(&ring);
    if (ring.m_target == widget)
        ring.leave();
}

QWidget* FocusRing::target()
{
    FocusRing& ring = shared();
    return ring.isVisible() ? ring.m_target.data() : nullptr;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != m_target && m_between.contains(widget)) {
        // A widget between the button and the ring moved or changed size: so did the button.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::ParentChange)
            place();
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        if (byKeyboard(static_cast<QFocusEvent*>(event)->reason()) && isWatched(widget))
            showRound(widget);
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::ParentAboutToChange:
    case QEvent::Destroy:
        if (m_target == widget)
            leave();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_target == widget)
            place();
        break;
    default:
        break;
    }
    return false;
}

QWidget* FocusRing::holderFor(const QWidget* button)
{
    QWidget* holder = button->parentWidget();
    while (holder && !isBoundary(holder) && !holder->rect().contains(ringRect(button, holder)))
        holder = holder->parentWidget();
    return holder;
}

void FocusRing::showRound(QWidget* button)
{
    if (!button->parentWidget())
        return;
    m_target = button;
    place();
}

void FocusRing::place()
{
    if (!m_target)
        return;
    QWidget* holder = holderFor(m_target);
    if (parentWidget() != holder) {
        setParent(holder);
        followAncestors(holder);
    }
    setGeometry(ringRect(m_target, holder));
    show();
    raise();
    update();
}

void FocusRing::followAncestors(QWidget* holder)
{
    for (const QPointer<QWidget>& widget : std::as_const(m_between))
        if (widget)
            widget->removeEventFilter(this);
    m_between.clear();
    for (QWidget* widget = m_target ? m_target->parentWidget() : nullptr; widget && widget != holder;
         widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_between.append(widget);
    }
}

void FocusRing::leave()
{
    m_target = nullptr;
    followAncestors(nullptr);
    hide();
    // Off the button's ancestors, so the ring never goes with them.
    setParent(nullptr);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!m_target)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Round buttons get a round ring; others one that follows their rounded corners.
    const qreal radius = std::min<qreal>(box.height() / 2, 10);
    painter.setPen(QPen(Drawing::withOpacity(Palette::accent(), 0.7), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace ovl
