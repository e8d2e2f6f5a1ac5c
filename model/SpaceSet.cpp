/*
 * Converts Sets and the current focus to and from JSON, works out what a focus does to the Spaces
 * outside its Set, and groups Spaces with equal names into proposals for new Sets. The planning
 * functions only return lists of ids and change no Space; acting on them is left to the caller. A
 * focus carries the ids it muted, which are later checked against the current Spaces to find those
 * still to unmute. The hashes cover the same fields as the defaulted equality.
 */
#include "model/SpaceSet.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"
#include "model/lock/RawValue.h"
#include "model/lock/UnicodeText.h"

#include <algorithm>
#include <unordered_set>

namespace ovl {

namespace {

// Both tables are indexed by enumerator value, so their order must match the enumerators in the
// header. The texts are also the stored form: changing one makes records already written with it
// unreadable.
constexpr std::array<std::string_view, 3> kOthersTexts = {"keep", "mute", "quit"};
constexpr std::array<std::string_view, 2> kSourceTexts = {"manual", "focusMode"};

Json encodeIDs(const std::vector<Uuid>& ids)
{
    Json out = Json::array();
    for (const Uuid& id : ids)
        out.push_back(id.toString());
    return out;
}

// Trims blanks and tabs only; line breaks stay part of the name.
std::string trimBlanksAndTabs(const std::string& text)
{
    const auto begin = text.find_first_not_of(" \t");
    // Text of blanks alone ends here; the length computed below needs at least one other
    // character.
    if (begin == std::string::npos)
        return {};
    // For " a b" plus a tab, begin is 1 and the last kept character is at 3, so 3 characters
    // remain: "a b".
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

} // namespace

std::string_view SpaceSet::rawValue(Others others)
{
    return kOthersTexts[std::size_t(others)];
}

std::optional<SpaceSet::Others> SpaceSet::othersFromRawValue(std::string_view text)
{
    return enumFromRawValue<Others>(kOthersTexts, text);
}

std::string_view SetFocus::rawValue(Source source)
{
    return kSourceTexts[std::size_t(source)];
}

std::optional<SetFocus::Source> SetFocus::sourceFromRawValue(std::string_view text)
{
    return enumFromRawValue<Source>(kSourceTexts, text);
}

Json SpaceSet::toJson() const
{
    Json out = Json::object();
    out["id"] = id.toString();
    out["name"] = name;
    out["emoji"] = emoji;
    out["colorHex"] = colorHex;
    out["spaceIDs"] = encodeIDs(spaceIDs);
    // The key is left out when there is no hot key, and fromJson takes a missing or null key as
    // none.
    if (hotKey)
        out["hotKey"] = hotKey->toJson();
    out["others"] = rawValue(others);
    out["sortIndex"] = sortIndex;
    out["createdAt"] = encodeDate(createdAt);
    return out;
}

// The first field that is missing or malformed throws a DecodingError carrying its path, so no
// partly filled Set is returned. Only the hot key may be absent.
SpaceSet SpaceSet::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "SpaceSet");
    SpaceSet set;
    set.id = reader.uuid("id");
    set.name = reader.text("name");
    set.emoji = reader.text("emoji");
    set.colorHex = reader.text("colorHex");
    set.spaceIDs = decodeArray(reader.require("spaceIDs"), reader.pathTo("spaceIDs"), decodeUuid);
    if (const Json* hotKey = reader.find("hotKey"))
        set.hotKey = KeyCombo::fromJson(*hotKey, reader.pathTo("hotKey"));
    set.others =
        decodeRawValue<Others>(reader.require("others"), reader.pathTo("others"), kOthersTexts, "Others");
    set.sortIndex = reader.integer("sortIndex");
    set.createdAt = reader.date("createdAt");
    return set;
}

Json SetFocus::toJson() const
{
    Json out = Json::object();
    out["setID"] = setID.toString();
    out["source"] = rawValue(source);
    out["since"] = encodeDate(since);
    out["mutedIDs"] = encodeIDs(mutedIDs);
    return out;
}

SetFocus SetFocus::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "SetFocus");
    SetFocus focus;
    focus.setID = reader.uuid("setID");
    focus.source =
        decodeRawValue<Source>(reader.require("source"), reader.pathTo("source"), kSourceTexts, "Source");
    focus.since = reader.date("since");
    focus.mutedIDs = decodeArray(reader.require("mutedIDs"), reader.pathTo("mutedIDs"), decodeUuid);
    return focus;
}

// Walks the Spaces in the order given and skips members of the Set. Since `others` is one choice
// for the whole Set, at most one of the two lists is filled, and with Keep both stay empty.
SpaceSet::FocusPlan SpaceSet::focusPlan(const std::vector<Space>& spaces,
                                        const std::function<bool(std::string_view)>& isRunning,
                                        Date now) const
{
    FocusPlan plan;
    for (const Space& space : spaces) {
        if (std::find(spaceIDs.begin(), spaceIDs.end(), space.id) != spaceIDs.end())
            continue;
        switch (others) {
        case Others::Keep:
            break;
        case Others::Mute:
            // A mute that ends exactly at `now` counts as over. A Space muted beyond `now` stays
            // out of the list, so the plan does not claim a mute that was already there.
            if (!space.mutedUntil || *space.mutedUntil <= now)
                plan.toMute.push_back(space.id);
            break;
        case Others::Quit:
            if (isRunning(space.copyBundleID()))
                plan.toQuit.push_back(space.id);
            break;
        }
    }
    return plan;
}

std::vector<Uuid> SetFocus::stillMutedIDs(const std::vector<Space>& spaces) const
{
    std::vector<Uuid> still;
    for (const Uuid& id : mutedIDs) {
        auto it = std::find_if(spaces.begin(), spaces.end(), [&](const Space& s) { return s.id == id; });
        // A deleted Space is dropped here, and so is one whose mute was lifted or given another
        // end since, because only the exact "until further notice" date matches.
        if (it != spaces.end() && it->mutedUntil == kDistantFuture)
            still.push_back(id);
    }
    return still;
}

std::vector<SuggestedSet> suggestedSets(const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets)
{
    std::unordered_set<std::string> setNames;
    for (const SpaceSet& set : sets)
        setNames.insert(unicode::lowerCasedForCurrentLocale(set.name));

    std::vector<const Space*> ordered;
    for (const Space& space : spaces)
        ordered.push_back(&space);
    // Sorting pointers leaves the caller's list untouched and copies no Space. The stable sort
    // keeps Spaces with equal sortIndex in their given order, which makes the result repeatable.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Space* a, const Space* b) { return a->sortIndex < b->sortIndex; });

    // The two lists run in parallel: keys[i] is the compared form of the name of groups[i], so
    // they must grow together.
    std::vector<std::string> keys;
    std::vector<SuggestedSet> groups;
    for (const Space* space : ordered) {
        const std::string key = unicode::lowerCasedForCurrentLocale(trimBlanksAndTabs(space->name));
        if (key.empty() || setNames.contains(key))
            continue;
        auto it = std::find(keys.begin(), keys.end(), key);
        if (it == keys.end()) {
            keys.push_back(key);
            // The first Space in sort order gives the group its name as written. "Work", "work "
            // and "Home" give one group called "Work" with two ids, and "Home" is dropped below
            // for having only one.
            groups.push_back({space->name, {space->id}});
        } else {
            groups[std::size_t(it - keys.begin())].spaceIDs.push_back(space->id);
        }
    }
    std::erase_if(groups, [](const SuggestedSet& group) { return group.spaceIDs.size() < 2; });
    return groups;
}

std::size_t hashValue(const SpaceSet& s)
{
    Hasher hasher;
    hasher.add(s.id).add(s.name).add(s.emoji).add(s.colorHex);
    for (const Uuid& id : s.spaceIDs)
        hasher.add(id);
    return hasher.addOptional(s.hotKey)
        .add(SpaceSet::rawValue(s.others))
        .add(s.sortIndex)
        .add(s.createdAt)
        .value();
}

std::size_t hashValue(const SetFocus& f)
{
    Hasher hasher;
    hasher.add(f.setID).add(SetFocus::rawValue(f.source)).add(f.since);
    for (const Uuid& id : f.mutedIDs)
        hasher.add(id);
    return hasher.value();
}

} // namespace ovl
