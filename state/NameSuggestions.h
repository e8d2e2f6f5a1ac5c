#pragma once

#include "model/Space.h"

#include <string>
#include <vector>

namespace ovl {

// A name and colour offered for a new Space of an app.
struct NameSuggestion {
    std::string name;
    std::string colorHex;

    bool operator==(const NameSuggestion&) const = default;
};

// The six names the New Space sheet offers, each with its colour.
const std::vector<NameSuggestion>& nameSuggestions();

// The first suggestion whose name and colour no Space of the app uses yet; else the
// first free name with its own colour; else "Space" (or "Space 2", "Space 3", …) in
// the first free preset colour. Names and colours compare without regard to case.
NameSuggestion suggestNameAndColor(const std::string& bundleID, const std::vector<Space>& spaces);

} // namespace ovl
