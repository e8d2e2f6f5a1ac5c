#pragma once

#include "model/PreferenceValues.h"
#include "services/SupportRequest.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ovl {

// What the General page shows and how its login switch behaves, without widgets.
namespace general_page {

// The state of Ombrivel's own login item as the page sees it.
enum class LoginItemStatus { enabled, requiresApproval, off };

// The login item as the page reaches it; tests hand in their own.
struct LoginItemControl {
    std::function<LoginItemStatus()> status;
    // May throw; a failure shows only in the status read afterwards.
    std::function<void(bool)> set;
    std::function<void()> openSettings;

    // Ombrivel's autostart entry; a switched-off entry waits for the user in the
    // desktop's settings, as an item awaiting approval does.
    static LoginItemControl system();
};

// Flips the login item and answers what the switch shows afterwards: only what the
// system reports as on. Turning it on while the user's OK is awaited opens the settings.
bool setLoginItem(const LoginItemControl& control, bool on);

QString loginItemDetail(LoginItemStatus status);

struct AppearanceChoice {
    QString title;
    AppearanceMode mode;
};
std::vector<AppearanceChoice> appearanceChoices();

// One row of "Help and feedback": a support kind, or the welcome tour.
struct HelpRow {
    QString symbol;
    QString colorHex;
    QString title;
    QString detail;
    QString button;
    std::optional<SupportRequest::Kind> kind;
};
std::vector<HelpRow> helpRows();

} // namespace general_page

} // namespace ovl
