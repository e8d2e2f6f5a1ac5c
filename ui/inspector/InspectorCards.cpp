#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorSections.h"

namespace ovl {

std::vector<InspectorCardSpec> inspectorCards()
{
    return {
        {QStringLiteral("Look"), 12, makeLookSection},
        {QStringLiteral("Shortcut & Startup"), 12, makeShortcutSection},
        {QStringLiteral("Sets"), 8, makeSetsSection},
        {QStringLiteral("Lock"), 10, makeLockSection},
        {QStringLiteral("Notifications"), 10, makeNotificationsSection},
        {QStringLiteral("Signing In"), 10, makeSigningInSection},
        {QStringLiteral("Terminal"), 10, makeTerminalSection},
        {QStringLiteral("Sealed Off"), 0, makeDataSection},
        {QStringLiteral("Separation Options"), 10, makeSeparationOptions},
        {QStringLiteral("Copy"), 10, makeFooter},
    };
}

} // namespace ovl
