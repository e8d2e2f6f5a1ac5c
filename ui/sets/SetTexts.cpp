/*
 * Puts together the sentences and the link that describe a Set, reading the state without changing
 * it. The status line, the card and the banner are each built from left to right, with spaceCount
 * and shortTime supplying shared pieces. The choice for other Spaces is worded separately in each
 * place, so a new choice needs text in every switch.
 */
#include "ui/sets/SetTexts.h"

#include "model/Folders.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"

namespace ovl::setTexts {

namespace {

std::string shortTime(Date date, const platform::CalendarSettings& calendar)
{
    return platform::shortTimeText(std::chrono::time_point_cast<platform::Moment::duration>(date), calendar);
}

} // namespace

std::string spaceCount(std::size_t count)
{
    // Only 1 is singular: "0 Spaces", "1 Space", "2 Spaces".
    return std::to_string(count) + " Space" + (count == 1 ? "" : "s");
}

std::string spaceNames(const std::vector<Space>& spaces)
{
    std::string text;
    for (const Space& space : spaces)
        text += (text.empty() ? "" : ", ") + space.displayName();
    return text;
}

std::size_t openCount(const AppState& state, const std::vector<Space>& spaces)
{
    std::size_t open = 0;
    for (const Space& space : spaces)
        open += state.running().isRunning(space.id) ? 1 : 0;
    return open;
}

// Three members with one open and others set to Mute give "3 Spaces · 1 open · focusing mutes the
// other Spaces". While this Set is focused, the last part tells the start time instead.
std::string barStatus(const AppState& state, const SpaceSet& set, const platform::CalendarSettings& calendar)
{
    // Counts the Spaces the state returns for the Set, not the ids stored in it.
    const std::vector<Space> members = state.spacesInSet(set);
    const std::size_t open = openCount(state, members);
    std::string text = spaceCount(members.size()) + " \u00B7 ";
    text += open > 0 ? std::to_string(open) + " open" : "none open";
    text += " \u00B7 ";
    const auto& focus = state.setFocus();
    // A focus on another Set does not count; this one then still says what focusing would do.
    if (focus && focus->setID == set.id) {
        text += "focused since " + shortTime(focus->since, calendar);
        if (focus->source == SetFocus::Source::FocusMode)
            text += " by Do Not Disturb";
        return text;
    }
    switch (set.others) {
    case SpaceSet::Others::Keep:
        return text + "focusing leaves other Spaces alone";
    case SpaceSet::Others::Mute:
        return text + "focusing mutes the other Spaces";
    case SpaceSet::Others::Quit:
        return text + "focusing quits the other Spaces";
    }
    return text;
}

std::string focusButtonHelp(SpaceSet::Others others)
{
    switch (others) {
    case SpaceSet::Others::Keep:
        return "Open this Set and leave the other Spaces";
    case SpaceSet::Others::Mute:
        return "Open this Set and mute the other Spaces";
    case SpaceSet::Others::Quit:
        return "Open this Set and quit the other Spaces";
    }
    return {};
}

std::string cardSummary(std::size_t memberCount, SpaceSet::Others others)
{
    std::string text = spaceCount(memberCount) + " \u00B7 focusing ";
    switch (others) {
    case SpaceSet::Others::Keep:
        return text + "leaves the others alone";
    case SpaceSet::Others::Mute:
        return text + "mutes the others";
    case SpaceSet::Others::Quit:
        return text + "quits the others";
    }
    return text;
}

std::string bannerDetail(const SetFocus& focus, std::size_t stillMuted,
                         const platform::CalendarSettings& calendar)
{
    std::string text = "Since " + shortTime(focus.since, calendar);
    text += focus.source == SetFocus::Source::FocusMode ? ", turned on by Do Not Disturb." : ".";
    // With 0 still muted the sentence is left out; 1 gives "1 other Space is muted" and 3 gives "3
    // other Spaces are muted".
    if (stillMuted >= 1)
        text += " " + std::to_string(stillMuted) + " other Space" + (stillMuted == 1 ? " is" : "s are") +
                " muted until you stop.";
    return text;
}

std::string link(const AppState& state, const SpaceSet& set)
{
    const std::string bySlug = slug(set.name);
    const auto found = state.findSet(bySlug);
    // The readable slug is used only if looking it up leads back to this very Set. When two Sets
    // share a slug, the one findSet does not return gets its id in the link, so the link cannot
    // open the wrong Set.
    return "ombrivel://set/" + (found && found->id == set.id ? bySlug : set.id.toString());
}

} // namespace ovl::setTexts
