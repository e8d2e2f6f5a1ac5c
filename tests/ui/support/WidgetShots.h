#pragma once

#include "ui/foundation/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <utility>

namespace ovl::test {

// With OVL_PAGE_SHOTS naming a folder, saves the window there in light and in dark
// (<name>-light.png, <name>-dark.png) for a person to look at; does nothing otherwise.
inline void shootLightAndDark(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("OVL_PAGE_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    for (const auto& [mode, suffix] :
         {std::pair{AppearanceMode::Light, "light"}, std::pair{AppearanceMode::Dark, "dark"}}) {
        applyAppearance(mode);
        // The scheme change and the redraw it asks for each take a turn of the loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        window.grab().save(folder + "/" + name + "-" + suffix + ".png");
    }
    applyAppearance(AppearanceMode::Light);
}

} // namespace ovl::test
