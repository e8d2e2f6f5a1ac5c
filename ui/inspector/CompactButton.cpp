#include "ui/inspector/CompactButton.h"

#include "ui/foundation/ApplicationStyle.h"
#include "ui/foundation/PageParts.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

namespace ovl {

namespace {

constexpr int kSideRoom = 9;

// The application's style, but with push buttons no wider than their label and a
// little room on each side.
class CompactButtonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize hint = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_PushButton)
            hint.setWidth(std::min(hint.width(), size.width() + 2 * kSideRoom));
        return hint;
    }
};

} // namespace

QStyle* compactButtonStyle()
{
    // Shared by every such button and kept for the application's life.
    static QPointer<QStyle> style;
    if (!style) {
        style = new CompactButtonStyle(new ApplicationStyle);
        style->setParent(qApp);
    }
    return style;
}

QPushButton* compactButton(const QString& title)
{
    QPushButton* button = page_parts::smallButton(title);
    button->setStyle(compactButtonStyle());
    return button;
}

} // namespace ovl
