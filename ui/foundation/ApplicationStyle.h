#pragma once

#include <QProxyStyle>

namespace ovl {

// The application's style: the platform's own, except that the icons Qt's own widgets
// ask for as they are made are read only when first drawn. Reading one of Qt's image
// files asks every installed image plugin whether it can read it, loading each, and
// the main menu bar asks for its overflow icon on the way to the first window although
// the icon shows only in a window too narrow for the menus.
class ApplicationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace ovl
