/*
 * Boils a Space and its status down to the plain values a card draws: a status line, a lock mark,
 * two badges, key caps and the accessibility texts. SpaceCardLook::of starts from the struct's
 * defaults, lets setStatusLine choose lead, symbol and text, then decides the remaining fields one
 * by one. Nothing is kept between calls.
 */
#include "ui/spaces/SpaceCardLook.h"

#include "ui/foundation/TimeTexts.h"
#include "ui/spaces/SpaceMenu.h"

namespace ovl {

namespace {

// Several flags can hold at once, so the order of the tests is the order of importance and the
// first match wins. A running Space whose source is missing reads "… is missing", not "Running".
void setStatusLine(SpaceCardLook& look, const Space& space, const SpaceStatus& status, Date now)
{
    using Lead = SpaceCardLook::Lead;
    if (status.buildFailed || status.openFailed) {
        look.lead = Lead::warning;
        look.symbol = QStringLiteral("exclamationmark.triangle.fill");
        look.statusText = QStringLiteral("Needs attention");
    } else if (status.building) {
        look.lead = Lead::spinner;
        look.statusText = status.signing ? QStringLiteral("Signing…") : QStringLiteral("Building…");
    } else if (status.missingSource) {
        look.lead = Lead::warning;
        look.symbol = QStringLiteral("questionmark.app.dashed");
        look.statusText = QString::fromStdString(space.source.name) + QStringLiteral(" is missing");
    } else if (status.unprotected) {
        look.lead = Lead::warning;
        look.symbol = QStringLiteral("exclamationmark.triangle.fill");
        look.statusText = QStringLiteral("Can\u2019t be labelled or locked");
    } else if (status.running) {
        // From here on the lead stays at its default, the dot, and the symbol stays empty.
        look.statusText = status.footprint
                              ? QStringLiteral("Running · ") +
                                    QString::fromStdString(SpaceStatus::memoryText(*status.footprint))
                              : QStringLiteral("Running");
    } else if (status.launching) {
        look.statusText = QStringLiteral("Opening…");
    } else if (!space.lastOpenedAt) {
        look.statusText = QStringLiteral("Ready to sign in");
    } else {
        look.statusText = QStringLiteral("Opened ") + lastOpenedText(space.lastOpenedAt, now).toLower();
    }
}

} // namespace

SpaceCardLook SpaceCardLook::of(const Space& space, const SpaceStatus& status, Date now)
{
    SpaceCardLook look;
    setStatusLine(look, space, status, now);
    look.running = status.running;
    look.busy = status.busy;

    // The pill wins over the lock symbol, whatever the Space's own lock settings say, and lockHelp
    // then stays empty.
    if (status.locked) {
        look.lock = LockMark::lockedPill;
    } else if (space.lock && space.lock->enabled && !status.unprotected) {
        // A copy whose library does not answer could not be covered: it shows no lock.
        look.lock = LockMark::lockSymbol;
        // Names the method that unlocks it, whichever it is.
        look.lockHelp = lockHelpText(space.lock->method);
    }
    look.mutedBadge = SpaceStatus::isMuted(space.mutedUntil, now);
    // Without a build there is nothing to update, so being outdated does not raise the badge by
    // itself.
    look.updateBadge = status.outdated && space.build.has_value();
    for (const std::string& cap : status.keycaps())
        look.keycaps << QString::fromStdString(cap);

    look.accessibleName = QString::fromStdString(space.displayName()) +
                          (status.running ? QStringLiteral(", running") : QStringLiteral(", not running"));
    look.actionName = status.running ? QStringLiteral("Quit") : QStringLiteral("Open");
    return look;
}

} // namespace ovl
