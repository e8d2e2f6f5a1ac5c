/*
 * Declares the makers of the inspector's cards; each returns the shared type InspectorCard, so a
 * caller can handle them alike without knowing the class behind each.
 */
#pragma once

#include "ui/inspector/InspectorCard.h"

namespace ovl {

// The content of each settings card, made for one Space's inspector.
InspectorCard* makeLookSection(const InspectorContext& context);
InspectorCard* makeShortcutSection(const InspectorContext& context);
InspectorCard* makeSetsSection(const InspectorContext& context);
InspectorCard* makeLockSection(const InspectorContext& context);
InspectorCard* makeNotificationsSection(const InspectorContext& context);
InspectorCard* makeSigningInSection(const InspectorContext& context);
InspectorCard* makeTerminalSection(const InspectorContext& context);
InspectorCard* makeDataSection(const InspectorContext& context);
InspectorCard* makeSeparationOptions(const InspectorContext& context);
// Acts on the copy and the Space as a whole instead of editing settings.
InspectorCard* makeFooter(const InspectorContext& context);

} // namespace ovl
