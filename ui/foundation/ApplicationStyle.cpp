#include "ui/foundation/ApplicationStyle.h"

#include "ui/foundation/FocusRing.h"
#include "ui/foundation/FoundationAccessibility.h"
#include "ui/foundation/WheelGuard.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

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

} // namespace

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
