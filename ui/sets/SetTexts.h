#pragma once

#include "model/SpaceSet.h"
#include "platform/CalendarDates.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ovl {

class AppState;

// The words the Set views show, decided without a window.
namespace setTexts {

// "1 Space", "0 Spaces", "3 Spaces".
std::string spaceCount(std::size_t count);
// The display names of the Spaces joined by ", ".
std::string spaceNames(const std::vector<Space>& spaces);

// How many of the Spaces have their copy running.
std::size_t openCount(const AppState& state, const std::vector<Space>& spaces);

// The Set bar's status line: members, how many run, and the focus or what a focus does.
std::string barStatus(const AppState& state, const SpaceSet& set,
                      const platform::CalendarSettings& calendar = {});
// The Focus button's tooltip: "Open this Set and mute the other Spaces".
std::string focusButtonHelp(SpaceSet::Others others);
// The Sets page card's summary: "3 Spaces · focusing mutes the others".
std::string cardSummary(std::size_t memberCount, SpaceSet::Others others);
// The focus banner's detail. It counts the Spaces the focus muted that are still
// muted by it: a Space the user unmuted or deleted meanwhile is no longer quiet.
std::string bannerDetail(const SetFocus& focus, std::size_t stillMuted,
                         const platform::CalendarSettings& calendar = {});

// The Set's link: its slug when that slug finds this very Set, else its UUID text,
// since another Set earlier in the list may share the slug.
std::string link(const AppState& state, const SpaceSet& set);

} // namespace setTexts
} // namespace ovl
