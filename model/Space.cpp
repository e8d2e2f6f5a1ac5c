/*
 * Converts a whole Space to JSON and back, derives its short identifiers and names, and hashes it.
 * Nested values such as the badge, the source and the options convert themselves, each reading
 * under a path extended by its own key, so a decoding error can tell where it arose. The
 * identifiers depend on the id alone, so renaming a Space leaves them as they are.
 */
#include "model/Space.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"
#include "model/lock/RawValue.h"

#include <cctype>

namespace ovl {

Json Space::toJson() const
{
    Json out = Json::object();
    out["id"] = id.toString();
    out["name"] = name;
    out["colorHex"] = colorHex;
    out["badge"] = badge.toJson();
    out["showsRing"] = showsRing;
    out["source"] = source.toJson();
    out["engine"] = rawValue(engine);
    out["options"] = options.toJson();
    out["launchAtLogin"] = launchAtLogin;
    // Optional values that are not set leave their key out instead of writing null; fromJson takes
    // a missing key as not set, so the value survives the round trip.
    if (hotKey)
        out["hotKey"] = hotKey->toJson();
    if (mutedUntil)
        out["mutedUntil"] = encodeDate(*mutedUntil);
    out["createdAt"] = encodeDate(createdAt);
    if (lastOpenedAt)
        out["lastOpenedAt"] = encodeDate(*lastOpenedAt);
    out["sortIndex"] = sortIndex;
    out["folderName"] = folderName;
    out["cliSlug"] = cliSlug;
    if (build)
        out["build"] = build->toJson();
    out["needsRebuild"] = needsRebuild;
    if (lock)
        out["lock"] = lock->toJson();
    return out;
}

Space Space::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "Space");
    Space space;
    space.id = reader.uuid("id");
    space.name = reader.text("name");
    space.colorHex = reader.text("colorHex");
    space.badge = SpaceBadge::fromJson(reader.require("badge"), reader.pathTo("badge"));
    space.showsRing = reader.boolean("showsRing");
    space.source = SourceApp::fromJson(reader.require("source"), reader.pathTo("source"));
    space.engine = decodeRawValue<AppEngine>(reader.require("engine"), reader.pathTo("engine"),
                                             kAppEngineTexts, "AppEngine");
    // The options object itself is required, though the switches inside it may be missing and then
    // take their absent-key defaults.
    space.options = IsolationOptions::fromJson(reader.require("options"), reader.pathTo("options"));
    space.launchAtLogin = reader.boolean("launchAtLogin");
    if (const Json* hotKey = reader.find("hotKey"))
        space.hotKey = KeyCombo::fromJson(*hotKey, reader.pathTo("hotKey"));
    space.mutedUntil = reader.optionalDate("mutedUntil");
    space.createdAt = reader.date("createdAt");
    space.lastOpenedAt = reader.optionalDate("lastOpenedAt");
    space.sortIndex = reader.integer("sortIndex");
    space.folderName = reader.text("folderName");
    space.cliSlug = reader.text("cliSlug");
    if (const Json* build = reader.find("build"))
        space.build = BuildInfo::fromJson(*build, reader.pathTo("build"));
    space.needsRebuild = reader.boolean("needsRebuild");
    if (const Json* lock = reader.find("lock"))
        space.lock = SpaceLock::fromJson(*lock, reader.pathTo("lock"));
    return space;
}

std::string Space::shortIDOf(const Uuid& id)
{
    // Collects the first eight characters other than dashes, in lower case: an id text beginning
    // "3F2A91C0-7B1E" gives "3f2a91c0".
    std::string text;
    for (char c : id.toString()) {
        if (c == '-')
            continue;
        // The cast matters because std::tolower is undefined for negative char values.
        text += char(std::tolower(static_cast<unsigned char>(c)));
        if (text.size() == 8)
            break;
    }
    return text;
}

std::string Space::copyBundleIDOf(const Uuid& id)
{
    // The short id becomes part of the bundle identifier, so a change to its length or case would
    // give existing copies a different one.
    return std::string(kCopyBundleIDPrefix) + "." + shortIDOf(id);
}

std::string Space::displayName() const
{
    return source.name + " \u00B7 " + name;
}

std::size_t hashValue(const Space& s)
{
    // Takes in the same fields that the defaulted comparison looks at, so equal Spaces hash alike.
    // The engine goes in as its stored text, which keeps the hash independent of the enumerator's
    // number.
    return Hasher()
        .add(s.id)
        .add(s.name)
        .add(s.colorHex)
        .add(s.badge)
        .add(s.showsRing)
        .add(s.source)
        .add(rawValue(s.engine))
        .add(s.options)
        .add(s.launchAtLogin)
        .addOptional(s.hotKey)
        .addOptional(s.mutedUntil)
        .add(s.createdAt)
        .addOptional(s.lastOpenedAt)
        .add(s.sortIndex)
        .add(s.folderName)
        .add(s.cliSlug)
        .addOptional(s.build)
        .add(s.needsRebuild)
        .addOptional(s.lock)
        .value();
}

} // namespace ovl
