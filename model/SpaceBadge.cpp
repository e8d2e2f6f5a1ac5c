/*
 * Stores a badge as a JSON object with a single key that names its kind and holds a payload
 * object, and reads that form back. Only an emoji badge has something in its payload: {"emoji":
 * {"_0": "..."}} against {"letter": {}}.
 */
#include "model/SpaceBadge.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"
#include "model/lock/RawValue.h"

namespace ovl {

namespace {
// Indexed by the number of the Kind, so the order here must follow the enumerators.
constexpr std::array<std::string_view, 3> kKindTexts = {"letter", "emoji", "none"};
}

std::string_view SpaceBadge::rawValue(Kind kind)
{
    return kKindTexts[std::size_t(kind)];
}

std::optional<SpaceBadge::Kind> SpaceBadge::kindFromRawValue(std::string_view text)
{
    return enumFromRawValue<Kind>(kKindTexts, text);
}

Json SpaceBadge::toJson() const
{
    Json payload = Json::object();
    if (kind == Kind::Emoji)
        payload["_0"] = emojiText;
    Json out = Json::object();
    out[std::string(rawValue(kind))] = std::move(payload);
    return out;
}

SpaceBadge SpaceBadge::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "SpaceBadge");
    std::optional<Kind> found;
    int count = 0;
    for (Kind kind : kAllKinds) {
        if (value.contains(std::string(rawValue(kind)))) {
            found = kind;
            ++count;
        }
    }
    // Only keys that name a kind are counted; none and more than one both fail. Past this point
    // found is set and its key is present.
    if (count != 1)
        throw DecodingError(DecodingError::Kind::TypeMismatch, path,
                            "Invalid number of keys found, expected one.");
    const std::string key(rawValue(*found));
    const Json& payload = value.at(key);
    JsonObjectReader payloadReader(payload, reader.pathTo(key), "SpaceBadge");
    if (*found == Kind::Emoji)
        return emoji(payloadReader.text("_0"));
    return SpaceBadge{*found, {}};
}

std::size_t hashValue(const SpaceBadge& badge)
{
    Hasher hasher;
    hasher.add(int(badge.kind));
    // The text counts for emoji badges alone, as in toJson, so leftover text on another kind does
    // not alter the hash.
    if (badge.kind == SpaceBadge::Kind::Emoji)
        hasher.add(badge.emojiText);
    return hasher.value();
}

} // namespace ovl
