#pragma once

#include <QProxyStyle>

namespace ovl {

// The application's style: the platform's own, except that the icons Qt's own widgets
// ask for as they are made are read only when first drawn. Reading one of Qt's image
// files asks every installed image plugin whether it can read it, loading each, and
// the main menu bar asks for its overflow icon on the way to the first window although
// the icon shows only in a window too narrow for the menus. Controls the wheel can
// change keep the wheel for scrolling until they have the focus (see WheelGuard), and
// assistive technology is told about widgets as the foundation presents them; a
// button the keyboard reaches shows a ring round it (see FocusRing).
//
// Every push and tool button the platform would draw belongs to the application's
// one family of buttons (see AccentButtonStyle): rounded, on the card fill with a
// thin border and a faint shadow. A chosen one, such as the chosen segment of a
// choice, takes the accent fill with white text in light and in dark alike. Buttons
// of one exclusive group set side by side with no gap are drawn as one control with
// straight seams. A button that lies flat in a bar (auto-raise) shows a soft fill
// only while pointed at, pressed or chosen. A text button that opens a menu shows the
// menu's arrow after its text, a little apart, rather than in its corner.
//
// Scroll bars are thin rounded handles with no arrow buttons (see ScrollBarLook), and
// a check box has a clear frame, filled with the accent while on (see CheckBoxLook).
class ApplicationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace ovl
