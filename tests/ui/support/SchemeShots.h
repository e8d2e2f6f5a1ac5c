#pragma once

#include "model/PreferenceValues.h"
#include "ui/foundation/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <functional>

namespace ovl::test {

// With the environment variable `variable` naming a folder, saves `widget` there in
// light and in dark as <name>-light.png and <name>-dark.png for a person to look at;
// does nothing otherwise. `settle` runs after each change of scheme, before the grab.
inline void shootInBothSchemes(const char* variable, QWidget& widget, const QString& name,
                               const std::function<void()>& settle = {})
{
    const QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    for (const auto& [mode, suffix] :
         {std::pair{AppearanceMode::Light, "light"}, std::pair{AppearanceMode::Dark, "dark"}}) {
        applyAppearance(mode);
        // The scheme change and the redraw it asks for each take a turn of the loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        if (settle)
            settle();
        widget.grab().save(folder + "/" + name + "-" + suffix + ".png");
    }
    applyAppearance(AppearanceMode::Light);
}

} // namespace ovl::test
