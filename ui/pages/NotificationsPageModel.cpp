/*
 * Turns the Spaces, the sort and one moment in time into the texts and flags the page draws, and
 * carries out its mute actions. One `now` serves the whole model, so rows, pill and button states
 * cannot disagree about a mute that ends while it is built. Muting and unmuting go through the
 * state's SpaceCommands, with no end date standing for "not muted".
 */
#include "ui/pages/NotificationsPageModel.h"

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/TimeTexts.h"

namespace ovl::notifications_page {

bool isMuted(const Space& space, Date now)
{
    // The comparison is strict: a mute that ends exactly at `now` is already over.
    return space.mutedUntil && *space.mutedUntil > now;
}

Model makeModel(const std::vector<Space>& spaces, SpaceSort sort, Date now,
                const platform::CalendarSettings& calendar)
{
    Model model;
    model.showsNoSpaces = spaces.empty();
    model.muteAllEnabled = !spaces.empty();
    for (const Space& space : sortSpaces(spaces, sort)) {
        Row row;
        row.space = space;
        row.title = QString::fromStdString(space.displayName());
        row.muted = isMuted(space, now);
        // isMuted() is true only with an end date set, which makes the dereference valid here.
        row.detail = row.muted ? mutedUntilText(*space.mutedUntil, now, calendar)
                               : QStringLiteral("Banners on, labelled \u201C%1\u201D").arg(row.title);
        row.settingsLabel = QStringLiteral("Notification Settings for ") + row.title;
        row.settingsBundleID = QString::fromStdString(space.copyBundleID());
        if (row.muted)
            model.muted.push_back(space.id);
        model.rows.push_back(std::move(row));
    }
    model.unmuteAllEnabled = !model.muted.empty();
    if (!spaces.empty()) {
        // With three Spaces of which one is muted the pill reads "1 of 3 muted"; expired mutes are
        // not counted.
        model.pill =
            model.muted.empty()
                ? Pill{kAllCanAlert, false}
                : Pill{QStringLiteral("%1 of %2 muted").arg(model.muted.size()).arg(spaces.size()), true};
    }
    return model;
}

Model makeModel(const AppState& state)
{
    return makeModel(state.spaces(), state.prefs().sort(), currentDate());
}

QString muteAllTitle(MuteDuration duration)
{
    return QStringLiteral("Mute All ") + title(duration);
}

QString muteTitle(MuteDuration duration)
{
    return QStringLiteral("Mute ") + title(duration);
}

void muteAll(AppState& state, const std::vector<Uuid>& spaces, MuteDuration duration)
{
    for (const Uuid& id : spaces)
        mute(state, id, duration);
}

void mute(AppState& state, const Uuid& space, MuteDuration duration)
{
    state.spaceCommands().setMuted(space, endDate(duration));
}

void unmuteAll(AppState& state, const std::vector<Uuid>& spaces)
{
    for (const Uuid& id : spaces)
        state.spaceCommands().setMuted(id, std::nullopt);
}

} // namespace ovl::notifications_page
