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
class ApplicationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace ovl
