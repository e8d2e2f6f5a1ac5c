/*
 * Fixes which cards the inspector shows and in what order, and ties a redraw callback to the
 * signals that can change their content. The list holds factory functions, so no card is made
 * until one of them is called.
 */
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorSections.h"

#include "builder/AppCatalog.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/foundation/Follow.h"

namespace ovl {

std::vector<InspectorCardSpec> inspectorCards()
{
    // Sealed Off takes a spacing of 0: its storage rows bring their own margins of 6 above and
    // below.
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

void followInspectedSpace(AppState& state, const Uuid& id, QObject* receiver,
                          const std::function<void()>& redraw)
{
    // A change to another Space costs nothing here.
    QObject::connect(&state, &AppState::spaceChanged, receiver, [id, redraw](const Uuid& changed) {
        // `id` and `redraw` are captured by value, so the caller's references may end before the
        // signal comes.
        if (changed == id)
            redraw();
    });
    // These signals are not checked against the id, so a storage or lock change calls for a redraw
    // even when it concerned another Space.
    follow(receiver, redraw)
        .on(state, &AppState::buildStatesChanged, &AppState::missingSourcesChanged, &AppState::storageChanged,
            &AppState::sourceStampsChanged, &AppState::lockedSpacesChanged, &AppState::copyProblemsChanged,
            &AppState::setsChanged, &AppState::setFocusChanged)
        .on(state.catalog(), &AppCatalog::appsChanged)
        .on(state.running(), &RunningMonitor::runningChanged, &RunningMonitor::memoryChanged,
            &RunningMonitor::launchingChanged);
}

} // namespace ovl
