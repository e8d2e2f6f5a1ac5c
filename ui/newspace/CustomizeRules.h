#pragma once

#include "builder/AppInfo.h"
#include "model/IsolationOptions.h"
#include "state/NameSuggestions.h"

#include <QString>

#include <optional>

// What the customize page ("Make it yours") shows for the chosen app and the form.
namespace ovl::CustomizeRules {

// The name as typed, or "Work" while the field is empty (blanks are content).
QString previewName(const QString& name);
// "Electron app", "Chromium browser" or "Native Linux app".
QString engineLabel(AppEngine engine);
// "<where it is installed> · <version> · <engine label>" under the app's name, the
// place with "~" for the home folder; without a version when the app states none.
QString headerCaption(const AppInfo& app);
// "It shows as “<app> · <name>” in the taskbar, the app menu and on alerts."
QString nameCaption(const AppInfo& app, const QString& name);
// A chip is selected when the name is exactly its name.
bool isChipSelected(const QString& name, const NameSuggestion& chip);
// The note of a beta app or the reason of an unsupported one; none when ready.
std::optional<QString> supportNote(const SupportLevel& support);

// The switch that brings the original's settings over, when it can for this app and
// these options, titled after where the settings come from.
std::optional<QString> bringOverTitle(const AppInfo& app, const IsolationOptions& options);

} // namespace ovl::CustomizeRules
