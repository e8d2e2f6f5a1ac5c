#pragma once

#include "builder/SettingsCarryOver.h"
#include "model/Space.h"
#include "ui/actions/ActionContext.h"
#include "ui/foundation/Dialogs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <string>

namespace ovl {

// The actions that set a Space up around its data, none behind its lock: bringing the
// original app's settings over, lending its sign-in links, Terminal as the Space, and
// opening it at login. Failures reach the user as the application state's alert.

// Where the settings come from, as the confirmation and the result name it.
QString bringOverSourceLabel(const Space& space);
Alert bringOverConfirmation(const Space& space);
// The note after a carry-over; none when the Space was gone (no report).
std::optional<Alert> bringOverResult(const std::optional<SettingsCarryOver::Report>& report,
                                     const Space& space, bool running);

// Asks, brings the settings over and says what came.
QCoro::Task<> bringOverSettingsAction(ActionContext context, Space space);
QCoro::Task<> showBringOverResult(ActionContext context, std::optional<SettingsCarryOver::Report> report,
                                  Space space);

// Lends the original app's URL schemes to the Space for the preferred minutes. The
// app is read and the copy made known to the desktop in the background.
QCoro::Task<> sendSignInLinksAction(ActionContext context, Space space);

// The line that makes a running shell act as the Space, for the clipboard; none for a
// slug that is not plain lower-case letters, digits and "-".
std::optional<QString> terminalSetUpLine(const Space& space);
// Refreshes the ombrix files and puts the set-up line on the clipboard.
void setUpTerminalAction(const ActionContext& context, const Space& space);
// Opens the preferred terminal as the Space, running `command` when given: a program
// and its arguments separated by blanks, such as "gh auth login".
void openTerminalAction(const ActionContext& context, const Space& space,
                        const std::optional<std::string>& command = std::nullopt);

// Opens the Space at login or not; switching it on while the desktop keeps
// Ombrivel's own login item switched off asks the user to switch it on.
void launchAtLoginAction(const ActionContext& context, const Space& space, bool on);

} // namespace ovl
