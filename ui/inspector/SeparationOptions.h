#pragma once

#include "model/AppEngine.h"
#include "model/IsolationOptions.h"
#include "model/Space.h"

#include <QString>

#include <string>
#include <vector>

namespace ovl {

// What the "Separation Options" card of the inspector offers: the switches that
// decide how far the copy is kept from the original app, and the extra arguments it
// is started with. Each is baked into the copy, so every change rebuilds it.
namespace separation_options {

struct SwitchRow {
    bool IsolationOptions::*field;
    QString title;
    QString detail;
};

// The switches that apply to an app of `engine`, in the card's order. "Share your
// folders" only matters when the copy has a home folder of its own, which a native
// app's always has.
std::vector<SwitchRow> visibleSwitches(AppEngine engine, const IsolationOptions& options);

// The arguments as typed, split at every space and nowhere else: quotes and
// backslashes mean nothing, and runs of spaces give no empty arguments.
std::vector<std::string> launchArguments(const QString& text);

inline const QString kArgumentsLabel = QStringLiteral("Extra launch arguments");
inline const QString kArgumentsPlaceholder = QStringLiteral("--flag value");
// "Passed to <app> every time it opens. Press Return to save."
QString argumentsCaption(const Space& space);

} // namespace separation_options
} // namespace ovl
