#include "state/AppState.h"

#include "builder/SpaceBuilder.h"

#include <QtGlobal>

#include <cmath>
#include <stdexcept>

namespace ovl {

void AppState::setMuted(const Uuid& id, std::optional<Date> until)
{
    std::optional<Space> space = spaceWithID(id);
    if (!space)
        return;
    space->mutedUntil = until;
    replaceSpace(*space);
    try {
        SpaceBuilder::writeMutedUntil(*space);
    } catch (const std::exception& error) {
        // The record and the registry still change; the copy keeps its old state until
        // a later write (the next build or maintenance pass) succeeds.
        qWarning("Ombrivel: couldn\u2019t write the mute of %s: %s", space->displayName().c_str(),
                 error.what());
    }
    save();
}

Date AppState::muteEnd(std::optional<double> minutes, Date now)
{
    if (!minutes)
        return kDistantFuture;
    const double seconds = *minutes * 60.0;
    const double latest = std::chrono::duration<double>(kDistantFuture - now).count();
    if (!std::isfinite(seconds) || seconds < 0 || seconds > latest)
        throw std::invalid_argument(
            "A mute lasts a number of minutes from now, at most until further notice.");
    return now +
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
}

} // namespace ovl
