/*
 * Converts a BuildInfo to and from a JSON object and hashes it; toJson and fromJson must agree on
 * the keys.
 */
#include "model/BuildInfo.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"

namespace ovl {

Json BuildInfo::toJson() const
{
    Json out = Json::object();
    out["bundlePath"] = bundlePath;
    out["sourceStamp"] = sourceStamp;
    out["sourceVersion"] = sourceVersion;
    out["builtAt"] = encodeDate(builtAt);
    out["recipe"] = recipe;
    return out;
}

BuildInfo BuildInfo::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "BuildInfo");
    // Filled by position: swapping two of the texts would still compile and mix up the fields.
    return BuildInfo{reader.text("bundlePath"), reader.text("sourceStamp"), reader.text("sourceVersion"),
                     reader.date("builtAt"), reader.integer("recipe")};
}

// Covers the same fields as operator==, so equal values hash alike.
std::size_t hashValue(const BuildInfo& b)
{
    return Hasher()
        .add(b.bundlePath)
        .add(b.sourceStamp)
        .add(b.sourceVersion)
        .add(b.builtAt)
        .add(b.recipe)
        .value();
}

} // namespace ovl
