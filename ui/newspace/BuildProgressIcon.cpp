/*
 * Paints the new Space's icon on a tinted disc, with a progress ring around it and a springy
 * growth once it is ready. The setters store the target and start an animation from the value now
 * on screen; each animation step asks for a repaint. paintEvent() gets its values from
 * shownProgress() and shownScale(), which give the animated value during a run and the target
 * otherwise.
 */
#include "ui/newspace/BuildProgressIcon.h"

#include "builder/IconComposer.h"
#include "ui/foundation/HexColor.h"

#include <algorithm>
#include <cmath>
#include <QPainter>

namespace ovl {

namespace {
constexpr int kProgressMilliseconds = 350;
// A spring of response 0.4 s and damping 0.55 overshoots a little and settles in
// about this time.
constexpr int kScaleMilliseconds = 600;

void animateTo(QVariantAnimation& animation, double from, double to)
{
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.start();
}
} // namespace

BuildProgressIcon::BuildProgressIcon(QWidget* parent) : SchemeAware<QWidget>(parent)
{
    // Sized by the ready scale from the start, so the layout does not move when the icon grows.
    const int side = static_cast<int>(std::ceil(kDisc * kReadyScale));
    setFixedSize(side, side);
    m_progress.setDuration(kProgressMilliseconds);
    m_progress.setEasingCurve(QEasingCurve::InOutQuad);
    m_scale.setDuration(kScaleMilliseconds);
    QEasingCurve spring(QEasingCurve::OutBack);
    // The curve runs past its end value and comes back, which gives the spring.
    spring.setOvershoot(2.2);
    m_scale.setEasingCurve(spring);
    for (QVariantAnimation* animation : {&m_progress, &m_scale})
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BuildProgressIcon::setSpace(const Space& space)
{
    if (space == m_space)
        return;
    m_space = space;
    update();
}

void BuildProgressIcon::setProgress(double progress, bool showsRing)
{
    m_showsRing = showsRing;
    if (progress != m_progressTarget) {
        // Must be read before the target changes, as shownProgress() falls back on it. Going from
        // 0.2 to 0.6 with 0.4 on screen, a new target of 0.8 continues from 0.4, while 0.3 is
        // shown without animation.
        const double from = shownProgress();
        m_progressTarget = progress;
        // Starting over (after "Try Again") empties the ring at once.
        if (progress < from)
            m_progress.stop();
        else
            animateTo(m_progress, from, progress);
    }
    update();
}

void BuildProgressIcon::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    // Read before `m_ready` changes, for shownScale() depends on it when idle.
    const qreal from = shownScale();
    m_ready = ready;
    animateTo(m_scale, from, ready ? kReadyScale : 1.0);
}

double BuildProgressIcon::shownProgress() const
{
    return m_progress.state() == QAbstractAnimation::Running ? m_progress.currentValue().toDouble()
                                                             : m_progressTarget;
}

qreal BuildProgressIcon::shownScale() const
{
    if (m_scale.state() == QAbstractAnimation::Running)
        return m_scale.currentValue().toReal();
    return m_ready ? kReadyScale : 1.0;
}

void BuildProgressIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF disc(centre.x() - kDisc / 2, centre.y() - kDisc / 2, kDisc, kDisc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tintColorFromHex(m_space.colorHex));
    painter.drawEllipse(disc);

    const double progress = std::clamp(shownProgress(), 0.0, 1.0);
    if (m_showsRing && progress > 0) {
        // Arc angles are in sixteenths of a degree, and a negative span runs clockwise: progress
        // 0.25 gives -1440, a quarter turn ending at three o'clock.
        QPen pen(colorFromHex(m_space.colorHex), kRingWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // From the top, clockwise; the stroke is centred on the disc's edge.
        painter.drawArc(disc, 90 * 16, -qRound(progress * 360 * 16));
    }

    const qreal scale = shownScale();
    const qreal side = kIcon * scale;
    // Composed at the same size whatever the scale; the painter stretches it to `side`.
    const QImage icon = IconComposer::preview(m_space.source.path, IconComposer::style(m_space), kIcon);
    if (!icon.isNull())
        painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), icon);
}

} // namespace ovl
