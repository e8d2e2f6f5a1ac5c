#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorSections.h"

namespace ovl {

std::vector<InspectorCardSpec> inspectorCards()
{
    std::vector<InspectorCardSpec> cards;
    // Each card is added here as its section is built.

    cards.push_back({QStringLiteral("Look"), 12, makeLookSection});

    cards.push_back({QStringLiteral("Shortcut & Startup"), 12, makeShortcutSection});

    cards.push_back({QStringLiteral("Sets"), 8, makeSetsSection});

    cards.push_back({QStringLiteral("Lock"), 10, makeLockSection});

    cards.push_back({QStringLiteral("Notifications"), 10, makeNotificationsSection});

    cards.push_back({QStringLiteral("Signing In"), 10, makeSigningInSection});

    cards.push_back({QStringLiteral("Terminal"), 10, makeTerminalSection});

    cards.push_back({QStringLiteral("Sealed Off"), 0, makeDataSection});

    cards.push_back({QStringLiteral("Separation Options"), 10, makeSeparationOptions});

    cards.push_back({QStringLiteral("Copy"), 10, makeFooter});

    return cards;
}

} // namespace ovl
