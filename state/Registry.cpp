#include "state/Registry.h"

#include "model/Folders.h"
#include "model/lock/Json.h"

namespace ovl {

namespace {

// The registry keeps whole seconds: two Spaces opened within one second read back
// as opened at the same time.
Date wholeSeconds(Date date)
{
    return std::chrono::floor<std::chrono::seconds>(date);
}

std::optional<Date> wholeSeconds(const std::optional<Date>& date)
{
    return date ? std::optional<Date>(wholeSeconds(*date)) : std::nullopt;
}

Space stored(Space space)
{
    space.createdAt = wholeSeconds(space.createdAt);
    space.lastOpenedAt = wholeSeconds(space.lastOpenedAt);
    space.mutedUntil = wholeSeconds(space.mutedUntil);
    if (space.build)
        space.build->builtAt = wholeSeconds(space.build->builtAt);
    return space;
}

} // namespace

std::filesystem::path registryFile()
{
    return supportRootURL() / "spaces.json";
}

std::string encodeRegistry(const Registry& registry)
{
    Json document = Json::object();
    document["version"] = registry.version;
    Json spaces = Json::array();
    for (const auto& space : registry.spaces)
        spaces.push_back(stored(space).toJson());
    document["spaces"] = std::move(spaces);
    Json sets = Json::array();
    for (auto set : registry.sets) {
        set.createdAt = wholeSeconds(set.createdAt);
        sets.push_back(set.toJson());
    }
    document["sets"] = std::move(sets);
    if (registry.focus) {
        SetFocus focus = *registry.focus;
        focus.since = wholeSeconds(focus.since);
        document["focus"] = focus.toJson();
    }
    return withSortedKeys(document).dump(2);
}

Registry decodeRegistry(std::string_view text)
{
    const Json document = Json::parse(text);
    const JsonObjectReader reader(document, {}, "Registry");
    Registry registry;
    registry.version = reader.integer("version");
    registry.spaces =
        decodeArray(reader.require("spaces"), reader.pathTo("spaces"),
                    [](const Json& value, const CodingPath& path) { return Space::fromJson(value, path); });
    if (const Json* sets = reader.find("sets"))
        registry.sets =
            decodeArray(*sets, reader.pathTo("sets"), [](const Json& value, const CodingPath& path) {
                return SpaceSet::fromJson(value, path);
            });
    if (const Json* focus = reader.find("focus"))
        registry.focus = SetFocus::fromJson(*focus, reader.pathTo("focus"));
    return registry;
}

} // namespace ovl
