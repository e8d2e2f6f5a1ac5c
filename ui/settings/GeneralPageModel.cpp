/*
 * Feeds the General page its texts and choices and carries out the login switch, with no widget
 * involved. The switch goes through the three functions of a LoginItemControl: set, then status,
 * then openSettings when approval is still awaited. The lists are built afresh on each call.
 */
#include "ui/settings/GeneralPageModel.h"

#include "platform/Autostart.h"
#include "services/AppIdentity.h"

#include <exception>

namespace ovl::general_page {

LoginItemControl LoginItemControl::system()
{
    // A status other than Enabled and SwitchedOff reads as off, and so would an enumerator added
    // later.
    return {[] {
                switch (launchAtLoginStatus()) {
                case platform::Autostart::Status::Enabled:
                    return LoginItemStatus::enabled;
                case platform::Autostart::Status::SwitchedOff:
                    return LoginItemStatus::requiresApproval;
                default:
                    return LoginItemStatus::off;
                }
            },
            [](bool on) { setLaunchAtLogin(on); }, [] { openLoginItemSettings(); }};
}

bool setLoginItem(const LoginItemControl& control, bool on)
{
    try {
        control.set(on);
    } catch (const std::exception&) {
        // Silent: the switch shows what the system reports below.
    }
    // Read after the attempt, so a failed set still answers with the real state. Asking for on
    // while the entry is SwitchedOff gives false here and opens the settings below; asking for off
    // never opens them.
    const bool enabled = control.status() == LoginItemStatus::enabled;
    if (on && control.status() == LoginItemStatus::requiresApproval)
        control.openSettings();
    return enabled;
}

QString loginItemDetail(LoginItemStatus status)
{
    if (status == LoginItemStatus::requiresApproval)
        return QStringLiteral("Switched off in your desktop\u2019s startup apps: switch it on there.");
    return QStringLiteral("Needed for Spaces that open at login.");
}

std::vector<AppearanceChoice> appearanceChoices()
{
    return {{QStringLiteral("Automatic"), AppearanceMode::System},
            {QStringLiteral("Light"), AppearanceMode::Light},
            {QStringLiteral("Dark"), AppearanceMode::Dark}};
}

std::vector<HelpRow> helpRows()
{
    using Kind = SupportRequest::Kind;
    // The tour alone has no kind, so test kind before reading it.
    return {
        {"ladybug.fill", "E5484D", "Report a Bug",
         "Something not working? Tell us, with the details that help fix it.", "Report\u2026", Kind::problem},
        {"lightbulb.fill", "D9A21F", "Suggest a Feature", "What would make Ombrivel better for you?",
         "Suggest\u2026", Kind::idea},
        {"questionmark.bubble.fill", "3B7FD9", "Contact Support",
         "Questions about Spaces or signing in are welcome. We answer by e-mail.", "Contact\u2026",
         Kind::question},
        {"sparkles", "E5484D", "Welcome tour", "How Ombrivel works, in three steps.", "Show", std::nullopt},
    };
}

} // namespace ovl::general_page
