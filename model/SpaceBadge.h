#pragma once

#include "model/lock/JsonFwd.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovl {

// The mark drawn on a copy's Dock icon: the first letter of the Space's name, an
// emoji, or nothing. Stored as an object with one key naming the case.
struct SpaceBadge {
    enum class Kind { Letter, Emoji, None };
    static constexpr std::array<Kind, 3> kAllKinds = {Kind::Letter, Kind::Emoji, Kind::None};
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(std::string_view text);

    static SpaceBadge letter() { return SpaceBadge{Kind::Letter, {}}; }
    static SpaceBadge emoji(std::string text) { return SpaceBadge{Kind::Emoji, std::move(text)}; }
    static SpaceBadge none() { return SpaceBadge{Kind::None, {}}; }

    Kind kind = Kind::Letter;
    std::string emojiText; // only for Kind::Emoji

    bool operator==(const SpaceBadge& other) const
    {
        return kind == other.kind && (kind != Kind::Emoji || emojiText == other.emojiText);
    }

    Json toJson() const;
    static SpaceBadge fromJson(const Json& value, const CodingPath& path = {});
};

std::size_t hashValue(const SpaceBadge& badge);

} // namespace ovl

template <> struct std::hash<ovl::SpaceBadge> {
    std::size_t operator()(const ovl::SpaceBadge& badge) const noexcept { return ovl::hashValue(badge); }
};
