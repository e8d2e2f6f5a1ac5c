/*
 * Turns the number of running Spaces and two flags into one comparable value for the menu-bar
 * item: 2 running with the count shown gives the title " 2" and a tooltip ending in "2 Spaces
 * open".
 */
#include "ui/menubar/StatusButton.h"

namespace ovl {

StatusButton StatusButton::make(std::size_t running, bool building, bool showsCount)
{
    StatusButton button;
    if (showsCount && running > 0)
        button.title = QStringLiteral(" %1").arg(running);
    // Building only dims the icon; the count and the tooltip stay the same.
    button.alpha = building ? 0.6 : 1.0;
    button.toolTip = running == 0 ? QStringLiteral("Ombrivel · No Spaces open")
                                  : QStringLiteral("Ombrivel · %1 Space%2 open")
                                        .arg(running)
                                        .arg(running == 1 ? QString() : QStringLiteral("s"));
    button.accessibilityValue = button.toolTip;
    return button;
}

} // namespace ovl
