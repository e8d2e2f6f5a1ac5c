#pragma once

#include "model/KeyCombo.h"
#include "model/lock/Date.h"
#include "model/lock/JsonFwd.h"
#include "model/lock/Uuid.h"
#include "model/Space.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// A group of Spaces opened, quit, muted and focused on together.
struct SpaceSet {
    // What a focus on the Set does to the Spaces outside it.
    enum class Others { Keep, Mute, Quit };
    static constexpr std::array<Others, 3> kAllOthers = {Others::Keep, Others::Mute, Others::Quit};
    static std::string_view rawValue(Others others);
    static std::optional<Others> othersFromRawValue(std::string_view text);

    Uuid id;
    std::string name;
    std::string emoji;
    std::string colorHex;
    std::vector<Uuid> spaceIDs;
    std::optional<KeyCombo> hotKey;
    Others others = Others::Keep;
    std::int64_t sortIndex = 0;
    Date createdAt;

    bool operator==(const SpaceSet&) const = default;

    Json toJson() const;
    static SpaceSet fromJson(const Json& value, const CodingPath& path = {});

    struct FocusPlan {
        std::vector<Uuid> toMute;
        std::vector<Uuid> toQuit;
        bool operator==(const FocusPlan&) const = default;
    };
    // Which Spaces outside the Set a focus on it mutes and which it quits, in
    // registry order. `isRunning` answers whether a copy bundle identifier runs.
    FocusPlan focusPlan(const std::vector<Space>& spaces,
                        const std::function<bool(std::string_view)>& isRunning, Date now) const;
};

// The Set currently focused on.
struct SetFocus {
    enum class Source { Manual, FocusMode };
    static std::string_view rawValue(Source source);
    static std::optional<Source> sourceFromRawValue(std::string_view text);

    Uuid setID;
    Source source = Source::Manual;
    Date since;
    std::vector<Uuid> mutedIDs;

    bool operator==(const SetFocus&) const = default;

    Json toJson() const;
    static SetFocus fromJson(const Json& value, const CodingPath& path = {});

    // The Spaces this focus muted that still exist and are still muted until
    // further notice, in the order they were muted: those to unmute when it ends.
    std::vector<Uuid> stillMutedIDs(const std::vector<Space>& spaces) const;
};

struct SuggestedSet {
    std::string name;
    std::vector<Uuid> spaceIDs;
    bool operator==(const SuggestedSet&) const = default;
};
// Sets worth making: Spaces sharing a name (ignoring letter case and surrounding
// blanks) that no Set is named after yet.
std::vector<SuggestedSet> suggestedSets(const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets);

std::size_t hashValue(const SpaceSet& set);
std::size_t hashValue(const SetFocus& focus);

} // namespace ovl

template <> struct std::hash<ovl::SpaceSet> {
    std::size_t operator()(const ovl::SpaceSet& s) const noexcept { return ovl::hashValue(s); }
};
template <> struct std::hash<ovl::SetFocus> {
    std::size_t operator()(const ovl::SetFocus& f) const noexcept { return ovl::hashValue(f); }
};
