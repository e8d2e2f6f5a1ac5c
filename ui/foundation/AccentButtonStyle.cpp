/*
 * Draws push buttons in prominent or plain, large or normal variants from one set of measures and
 * colours. Painting and sizing both read that set, so the size asked for fits the font and padding
 * drawn. The pressed state goes from the style option through an animation kept per widget into a
 * progress value, which sets the fill's opacity and the scale; each step of the animation requests
 * a repaint, which reads the progress again. Style objects are shared between buttons, so
 * per-button state lives in a map keyed by the widget.
 */
#include "ui/foundation/AccentButtonStyle.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Palette.h"

#include <cmath>
#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

namespace ovl {

namespace {
constexpr int kIconSpacing = 6;
// A quick, nearly critically damped spring settles in about this time.
constexpr int kPressMilliseconds = 160;
} // namespace

AccentButtonStyle::AccentButtonStyle(bool prominent, bool large) : m_prominent(prominent), m_large(large) {}

// The press changes just the fill's opacity and the scale: 0.82 and 0.98 when fully held, 0.91 and
// 0.99 halfway. Font and padding don't depend on it, so the button's size stays put. The border
// stays unset for prominent buttons, and paintShape then skips the stroke.
AccentButtonStyle::Look AccentButtonStyle::look(bool prominent, bool large, bool enabled, qreal pressed,
                                                ColorScheme scheme)
{
    Look look;
    look.font = Drawing::systemFont(large ? 13.5 : 12.5, QFont::DemiBold);
    look.label = prominent ? QColor(Qt::white) : Palette::text(scheme);
    look.padding = large ? QMarginsF(18, 9, 18, 9) : QMarginsF(12, 6, 12, 6);
    look.cornerRadius = large ? 9 : 7;
    look.fillTop = prominent ? QColor(0xEE, 0x5A, 0x5F) : Palette::cardBackground(scheme);
    look.fillBottom = prominent ? Palette::accent(scheme) : Palette::cardBackground(scheme);
    look.fillOpacity = 1.0 - 0.18 * pressed;
    if (!prominent)
        look.border = Palette::border(scheme);
    look.shadow =
        prominent ? Drawing::withOpacity(Palette::accent(scheme), 0.3) : QColor::fromRgbF(0, 0, 0, 0.04f);
    look.opacity = enabled ? 1.0 : 0.45;
    look.scale = 1.0 - 0.02 * pressed;
    return look;
}

void AccentButtonStyle::apply(QAbstractButton* button, bool prominent, bool large)
{
    // One style per variant, made on first use. A widget doesn't own the style it is given, so the
    // application does; the QPointer turns null when the application deletes it, and a later call
    // makes a new one. The application object must exist before the first call.
    static QPointer<AccentButtonStyle> shared[2][2];
    QPointer<AccentButtonStyle>& style = shared[prominent][large];
    if (!style) {
        style = new AccentButtonStyle(prominent, large);
        style->setParent(qApp);
    }
    button->setStyle(style);
    // The variants differ in font and padding, so the layout has to ask for the size again.
    button->updateGeometry();
    button->update();
}

void AccentButtonStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    FocusRing::watch(widget);
}

void AccentButtonStyle::unpolish(QWidget* widget)
{
    FocusRing::unwatch(widget);
    QProxyStyle::unpolish(widget);
}

void AccentButtonStyle::paintShape(QPainter& painter, const QRectF& shape, const Look& look)
{
    Drawing::drawShadow(painter, shape, look.cornerRadius, look.shadow, 3, QPointF(0, 1));
    QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
    fill.setColorAt(0, Drawing::withOpacity(look.fillTop, look.fillOpacity));
    fill.setColorAt(1, Drawing::withOpacity(look.fillBottom, look.fillOpacity));
    painter.fillPath(Drawing::roundedRect(shape, look.cornerRadius), fill);
    if (look.border)
        Drawing::strokeInside(painter, shape, look.cornerRadius, *look.border, 1);
}

void AccentButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    // Only a whole push button with a matching option is drawn here, label and icon included;
    // other elements go to the base style.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const Look l = look(m_prominent, m_large, option->state & State_Enabled,
                        pressProgress(widget, option->state & State_Sunken));
    const QRectF shape = QRectF(option->rect).marginsRemoved(kShadowRoom);

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter->setOpacity(l.opacity);
    // Moving the origin to the centre and back makes the shape shrink evenly: 100 wide at scale
    // 0.98 loses 1 on each side. Icon and text follow, as they are drawn before the restore.
    painter->translate(shape.center());
    painter->scale(l.scale, l.scale);
    painter->translate(-shape.center());

    paintShape(*painter, shape, l);

    const QRectF content = shape.marginsRemoved(l.padding);
    const QFontMetricsF metrics(l.font);
    const qreal textWidth = metrics.horizontalAdvance(button->text);
    const bool hasIcon = !button->icon.isNull();
    const qreal iconWidth =
        hasIcon ? button->iconSize.width() + (button->text.isEmpty() ? 0 : kIconSpacing) : 0;
    // Icon, gap and text are centred as one block. With a 16 wide icon and text of 50 the block is
    // 72 wide; around a centre of 60 it starts at 24, and the text at 46.
    qreal x = content.center().x() - (textWidth + iconWidth) / 2;
    if (hasIcon) {
        const QSize iconSize = button->iconSize;
        const QRectF iconRect(x, content.center().y() - iconSize.height() / 2.0, iconSize.width(),
                              iconSize.height());
        button->icon.paint(painter, iconRect.toAlignedRect(), Qt::AlignCenter,
                           option->state & State_Enabled ? QIcon::Normal : QIcon::Disabled);
        x += iconWidth;
    }
    painter->setFont(l.font);
    painter->setPen(l.label);
    painter->drawText(QRectF(x, shape.top(), textWidth + 1, shape.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      button->text);
    painter->restore();
}

// Gives the target itself when there is no widget to animate or the animation is at rest, and the
// value in between while it runs.
qreal AccentButtonStyle::pressProgress(const QWidget* widget, bool pressed) const
{
    const qreal target = pressed ? 1.0 : 0.0;
    if (!widget)
        return target;
    QVariantAnimation* press = m_presses.value(widget);
    if (!press) {
        // Owned by the button, so it goes with it.
        press = new QVariantAnimation(const_cast<QWidget*>(widget));
        press->setDuration(kPressMilliseconds);
        press->setEasingCurve(QEasingCurve::OutCubic);
        // Start and end are both the target, so a button's first painting shows its state without
        // animating.
        press->setStartValue(target);
        press->setEndValue(target);
        QWidget* button = const_cast<QWidget*>(widget);
        // The repaint leads back through drawControl to this method, which then reads the new
        // value. With the button as context, the connection ends with it.
        connect(press, &QVariantAnimation::valueChanged, button, [button] { button->update(); });
        // Without this removal a later widget at the same address would find a deleted animation.
        // The pointer serves only as a key here and isn't followed.
        connect(press, &QObject::destroyed, this, [this, widget] { m_presses.remove(widget); });
        m_presses.insert(widget, press);
        return target;
    }
    // The exact comparison holds because end values are only ever 0.0 or 1.0.
    if (press->endValue().toReal() != target) {
        // Read before the start value changes, since that can alter the current value. A button
        // released at 0.6 therefore returns from 0.6 instead of jumping to 1.
        const QVariant from = press->currentValue();
        press->stop();
        press->setStartValue(from);
        press->setEndValue(target);
        press->start();
    }
    return press->state() == QAbstractAnimation::Running ? press->currentValue().toReal() : target;
}

QSize AccentButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_PushButton || !button)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Measured for an enabled, released button, ignoring the size passed in, whose font may
    // differ. Small text 50 wide needs 50 + 24 padding + 4 shadow room = 78; fractions round up so
    // the text isn't squeezed.
    const Look l = look(m_prominent, m_large, true, false);
    const QFontMetricsF metrics(l.font);
    qreal width = metrics.horizontalAdvance(button->text);
    qreal height = metrics.height();
    if (!button->icon.isNull()) {
        width += button->iconSize.width() + (button->text.isEmpty() ? 0 : kIconSpacing);
        height = std::max<qreal>(height, button->iconSize.height());
    }
    const QSizeF shape(width + l.padding.left() + l.padding.right(),
                       height + l.padding.top() + l.padding.bottom());
    return QSize(static_cast<int>(std::ceil(shape.width() + kShadowRoom.left() + kShadowRoom.right())),
                 static_cast<int>(std::ceil(shape.height() + kShadowRoom.top() + kShadowRoom.bottom())));
}

int AccentButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const
{
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace ovl
