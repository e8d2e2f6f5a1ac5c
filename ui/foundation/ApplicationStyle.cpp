#include "ui/foundation/ApplicationStyle.h"

#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/CheckBoxLook.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/FoundationAccessibility.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ScrollBarLook.h"
#include "ui/foundation/WheelGuard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>
#include <QWidget>

#include <cmath>
#include <optional>

namespace ovl {
namespace {

// An icon of the style that is asked of the style the first time it is drawn or
// measured; until then it costs nothing.
class DeferredStyleIcon final : public QIconEngine {
public:
    DeferredStyleIcon(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredStyleIcon"); }
    QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon)
            m_icon = m_style ? m_style->standardIcon(m_which, nullptr, m_widget) : QIcon();
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget; // whose direction the icon follows
    std::optional<QIcon> m_icon;
};

// --- The one family of buttons ---

constexpr QMarginsF kShadowRoom = AccentButtonStyle::kShadowRoom;
// Room between a stock button's shape and its label, as the family's small buttons keep.
constexpr int kLabelSide = 12;
constexpr int kLabelTop = 5;
constexpr int kToolLabelSide = 8;
constexpr int kToolLabelTop = 3;
constexpr qreal kFlatRadius = 6;

// Which ends of a button are rounded. Buttons of one exclusive group that stand side
// by side with no gap make one control: only its outer ends are rounded.
struct RoundedEnds {
    bool left = true;
    bool right = true;
};

RoundedEnds roundedEnds(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QButtonGroup* group = button ? button->group() : nullptr;
    if (!group || !group->exclusive())
        return {};
    RoundedEnds ends;
    const QRect own = button->geometry();
    for (const QAbstractButton* other : group->buttons()) {
        const QRect theirs = other->geometry();
        if (other == button || other->parentWidget() != button->parentWidget() || other->isHidden() ||
            theirs.top() != own.top())
            continue;
        if (theirs.right() + 1 == own.left())
            ends.left = false;
        if (own.right() + 1 == theirs.left())
            ends.right = false;
    }
    return ends;
}

bool isChosen(const QStyleOption& option)
{
    return option.state & QStyle::State_On;
}

// A button that lies flat in a bar: a soft rounded fill while pointed at, pressed or
// chosen, nothing otherwise.
void drawFlatPanel(QPainter& painter, const QStyleOption& option)
{
    const QStyle::State state = option.state;
    const bool pressed = state & QStyle::State_Sunken;
    if (!isChosen(option) && !pressed && !(state & QStyle::State_MouseOver))
        return;
    QColor fill = isChosen(option) ? Palette::accentSoft() : Palette::subtleFill();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Drawing::roundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), kFlatRadius);
    painter.fillPath(shape, fill);
    if (pressed)
        painter.fillPath(shape, Drawing::withOpacity(Palette::border(), 0.7));
    painter.restore();
}

// The family's shape behind a stock button: plain, or the accent one while chosen. A
// default button is not marked apart: it is the focused one, which the focus ring shows.
void drawButtonPanel(QPainter& painter, const QStyleOption& option, const QWidget* widget)
{
    const bool chosen = isChosen(option);
    const AccentButtonStyle::Look look = AccentButtonStyle::look(
        chosen, false, option.state & QStyle::State_Enabled, option.state & QStyle::State_Sunken ? 1.0 : 0.0);
    const RoundedEnds ends = roundedEnds(widget);
    const QRectF bounds(option.rect);
    QRectF shape = bounds.marginsRemoved(kShadowRoom);
    // At a seam the shape runs on past the button, so its corner and its shadow there
    // are not drawn.
    const qreal beyond = look.cornerRadius + kShadowRoom.left() + 2;
    if (!ends.left)
        shape.setLeft(bounds.left() - beyond);
    if (!ends.right)
        shape.setRight(bounds.right() + beyond);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(option.rect, Qt::IntersectClip);
    painter.setOpacity(look.opacity);
    AccentButtonStyle::paintShape(painter, shape, look);
    if (!ends.left && !chosen && look.border)
        painter.fillRect(QRectF(bounds.left(), shape.top(), 1, shape.height()), *look.border);
    painter.restore();
}

// Room for the arrow of a text button's menu, after the text.
constexpr int kMenuArrowSide = 8;
constexpr int kMenuArrowGap = 4;

// A text-only tool button that opens its menu on a click: its arrow follows the text.
bool hasTrailingMenuArrow(const QStyleOptionToolButton& button)
{
    return (button.features & QStyleOptionToolButton::HasMenu) &&
           !(button.features & QStyleOptionToolButton::MenuButtonPopup) &&
           button.toolButtonStyle == Qt::ToolButtonTextOnly && !button.text.isEmpty();
}

// A label in white while its button is chosen, as on the accent fill.
template <class Option> Option labelOption(const Option& option)
{
    Option label = option;
    if (isChosen(option) && !(option.state & QStyle::State_AutoRaise)) {
        label.palette.setColor(QPalette::ButtonText, Qt::white);
        label.palette.setColor(QPalette::WindowText, Qt::white);
    }
    return label;
}

} // namespace

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
    case PE_PanelButtonTool:
        if (option->state & State_AutoRaise)
            drawFlatPanel(*painter, *option);
        else
            drawButtonPanel(*painter, *option, widget);
        return;
    case PE_FrameDefaultButton:
        return;
    case PE_IndicatorCheckBox:
        CheckBoxLook::paint(*painter, *option);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            ScrollBarLook::paint(*painter, *bar);
            return;
        }
    }

    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control != CC_ToolButton || !button || !hasTrailingMenuArrow(*button)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The panel spans the whole button; the label keeps clear of the arrow's room.
    QStyleOptionToolButton plain = *button;
    plain.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::PopupDelay);
    const QStyle::State pressed = button->state & (State_Sunken | State_On);
    if (!(button->state & State_AutoRaise) || pressed || (button->state & State_MouseOver))
        proxy()->drawPrimitive(PE_PanelButtonTool, &plain, painter, widget);
    // Centred as one: the text in what is left beside the arrow's room, the arrow after it.
    const QRect bounds = button->rect;
    const QRect label = bounds.adjusted(0, 0, -(kMenuArrowSide + kMenuArrowGap), 0);
    QStyleOptionToolButton text = plain;
    text.rect = visualRect(button->direction, bounds, label);
    proxy()->drawControl(CE_ToolButtonLabel, &text, painter, widget);

    const int textEnd = label.center().x() + QFontMetrics(button->font).horizontalAdvance(button->text) / 2;
    QStyleOption arrow = *button;
    arrow.rect = visualRect(button->direction, bounds,
                            QRect(textEnd + kMenuArrowGap, bounds.center().y() - kMenuArrowSide / 2 + 1,
                                  kMenuArrowSide, kMenuArrowSide));
    proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
}

QRect ApplicationStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl part, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return ScrollBarLook::partRect(*bar, part);
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
}

void ApplicationStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    if (element == CE_PushButtonLabel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QStyleOptionButton label = labelOption(*button);
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
    }
    if (element == CE_ToolButtonLabel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QStyleOptionToolButton label = labelOption(*button);
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize ApplicationStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const
{
    const int roomWidth = static_cast<int>(kShadowRoom.left() + kShadowRoom.right());
    const int roomHeight = static_cast<int>(kShadowRoom.top() + kShadowRoom.bottom());
    if (type == CT_PushButton && qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const int textHeight = option->fontMetrics.height();
        return QSize(size.width() + 2 * kLabelSide + roomWidth,
                     std::max(size.height(), textHeight) + 2 * kLabelTop + roomHeight);
    }
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (type != CT_ToolButton || !tool)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QSize contents =
        hasTrailingMenuArrow(*tool) ? size + QSize(kMenuArrowSide + kMenuArrowGap, 0) : size;
    if (!(option->state & State_AutoRaise) && !tool->text.isEmpty() &&
        tool->toolButtonStyle != Qt::ToolButtonIconOnly) {
        const QSize base = QProxyStyle::sizeFromContents(type, option, contents, widget);
        return base + QSize(2 * kToolLabelSide + roomWidth, 2 * kToolLabelTop + roomHeight);
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect ApplicationStyle::subElementRect(SubElement element, const QStyleOption* option,
                                       const QWidget* widget) const
{
    // The label is centred on the shape, which leaves more room for its shadow below
    // than above.
    if (element == SE_PushButtonContents)
        return QRectF(option->rect).marginsRemoved(kShadowRoom).toRect().adjusted(4, 0, -4, 0);
    return QProxyStyle::subElementRect(element, option, widget);
}

int ApplicationStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    if (metric == PM_ScrollBarExtent)
        return ScrollBarLook::kThickness;
    if (metric == PM_ScrollBarSliderMin)
        return ScrollBarLook::kMinimumHandle;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
        // An option is gone by the time the icon is drawn; a widget is kept an eye on.
        if (!option)
            return QIcon(new DeferredStyleIcon(baseStyle(), icon, widget));
        break;
    default:
        break;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

void ApplicationStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Before a reader asks about the widget, so its buttons are presented as ours.
    installFoundationAccessibility();
    WheelGuard::guard(widget);
    FocusRing::watch(widget);
}

void ApplicationStyle::unpolish(QWidget* widget)
{
    FocusRing::unwatch(widget);
    WheelGuard::release(widget);
    QProxyStyle::unpolish(widget);
}

} // namespace ovl
