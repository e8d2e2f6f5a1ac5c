/*
 * Draws a round button whose state is three flags, a colour and two clocks: an animation for the
 * hover growth and a timer for the busy spinner. The static look() turns the flags into colours
 * and sizes, and painting asks for it afresh each time, so setters only store a value and request
 * a repaint. Size on screen is the exception: look() gives the target scale, and the animation
 * supplies the value drawn. The spinner's timer depends on both busy and visibility, so the busy
 * setter and the show event go through refresh() to start it.
 */
#include "ui/foundation/PlayStopButton.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QEnterEvent>
#include <QPainter>

namespace ovl {

namespace {
constexpr int kSpokes = 8;
constexpr int kSpinnerStepMilliseconds = 80;
constexpr int kHoverMilliseconds = 150;
} // namespace

PlayStopButton::PlayStopButton(qreal size, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_size(size)
{
    // The widget is larger than its circle, since painting is clipped to the widget. For size 28
    // the margin is ceil(0.98) + 6 = 7, so the side is 28 + 14 = 42.
    const int side = static_cast<int>(std::ceil(size)) + 2 * margin(size);
    setFixedSize(side, side);
    // Tab reaches the button, but clicking it leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    m_hoverScale.setStartValue(1.0);
    m_hoverScale.setEndValue(1.0);
    m_hoverScale.setDuration(kHoverMilliseconds);
    m_hoverScale.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverScale, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_spinner.setInterval(kSpinnerStepMilliseconds);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        // Wraps from 7 back to 0; eight steps of 80 ms make a turn of 640 ms.
        m_spinnerStep = (m_spinnerStep + 1) % kSpokes;
        update();
    });
    refresh();
}

int PlayStopButton::margin(qreal size)
{
    // Half the 7 % hover growth, the widest shadow blur (5) and its 1-point drop.
    return static_cast<int>(std::ceil(size * 0.035)) + 6;
}

// Depends on nothing but its arguments. Busy replaces the symbol and leaves the fill, border and
// shadow of the running or stopped state as they are. At size 30 the symbol is 10.8 points, and
// the play symbol sits 0.9 points right of the centre.
PlayStopButton::Look PlayStopButton::look(bool running, bool busy, bool hovering, const QString& colorHex,
                                          qreal size, ColorScheme scheme)
{
    const QColor space = colorFromHex(colorHex);
    Look look;
    look.fill = running ? Palette::graySoft(scheme) : space;
    // The primary label colour at 8 %: the palette's text colour stands in for it.
    look.border = running ? Drawing::withOpacity(Palette::text(scheme), 0.08) : QColor(Qt::transparent);
    look.symbol = busy ? nullptr : (running ? "stop.fill" : "play.fill");
    look.symbolColor = running ? Palette::text(scheme) : QColor(Qt::white);
    look.symbolPoints = 0.36 * size;
    look.symbolShift = running ? 0 : 0.03 * size;
    look.spinnerScale = size < 28 ? 0.6 : 0.75;
    look.scale = hovering ? 1.07 : 1.0;
    look.shadowBlur = hovering ? 5 : 2;
    look.shadow = running ? QColor(Qt::transparent) : Drawing::withOpacity(space, 0.35);
    look.help = helpText(running);
    return look;
}

void PlayStopButton::setRunning(bool running)
{
    m_running = running;
    refresh();
}

// Disabling the button is what blocks clicks while busy. Leaving the busy state enables it again,
// even if the caller had disabled it for another reason.
void PlayStopButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    refresh();
}

void PlayStopButton::setColorHex(const QString& colorHex)
{
    m_colorHex = colorHex;
    update();
}

void PlayStopButton::refresh()
{
    const QString help = helpText(m_running);
    setToolTip(help);
    setAccessibleName(help);
    // A button made busy before it is shown does not start its timer here; showEvent() calls this
    // again once the widget is visible.
    if (m_busy && isVisible())
        m_spinner.start();
    else
        m_spinner.stop();
    update();
}

QRectF PlayStopButton::circleRect() const
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    return QRectF(centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size);
}

// Presses count inside the square that bounds the resting circle, not in the margin around it. The
// hover growth does not enlarge this area.
bool PlayStopButton::hitButton(const QPoint& pos) const
{
    return circleRect().contains(pos);
}

void PlayStopButton::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // The new run starts from the scale now on screen, so a pointer leaving halfway through the
    // growth, say at 1.04, shrinks the button from 1.04 to 1.0 instead of making it jump to 1.07
    // first.
    m_hoverScale.stop();
    m_hoverScale.setStartValue(m_hoverScale.currentValue().isValid() ? m_hoverScale.currentValue()
                                                                     : QVariant(1.0));
    m_hoverScale.setEndValue(look(m_running, m_busy, hovering, m_colorHex, m_size).scale);
    m_hoverScale.start();
}

void PlayStopButton::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void PlayStopButton::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void PlayStopButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // Runs after the widget has become visible, so a spinner that was stopped by hiding resumes if
    // the button is still busy.
    refresh();
}

void PlayStopButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_spinner.stop();
}

void PlayStopButton::paintEvent(QPaintEvent*)
{
    const Look l = look(m_running, m_busy, m_hovering, m_colorHex, m_size);
    const qreal scale = m_hoverScale.currentValue().isValid() ? m_hoverScale.currentValue().toReal() : 1.0;
    const QRectF circle = circleRect();
    const QPointF centre = circle.center();

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre and back makes the scaling grow the circle evenly in all
    // directions instead of away from the top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    Drawing::drawCircleShadow(painter, circle, l.shadow, l.shadowBlur, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(l.fill);
    painter.drawEllipse(circle);
    if (l.border.alpha() > 0) {
        painter.setPen(QPen(l.border, 1));
        painter.setBrush(Qt::NoBrush);
        // The 1-point pen straddles its path, so insetting by half a point keeps the whole border
        // inside the fill.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (!l.symbol) {
        // The spinner turns by its step alone and is drawn in the symbol's colour: 16 × 0.6 = 9.6
        // points across on buttons under 28, otherwise 12.
        Drawing::paintSpinner(painter, centre, kSpinnerPoints * l.spinnerScale, l.symbolColor, m_spinnerStep,
                              kSpokes);
        return;
    }
    // The hover scale is multiplied into the pixel ratio because the painter enlarges the symbol
    // too: a ratio of 2 at full hover becomes 2.14.
    paintSymbol(painter, l.symbol, centre + QPointF(l.symbolShift, 0), l.symbolPoints, l.symbolColor,
                devicePixelRatioF() * scale);
}

} // namespace ovl
