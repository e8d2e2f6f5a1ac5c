/*
 * Stores the description of a Space's original app as a JSON object of four texts, reads it back
 * and hashes it.
 */
#include "model/SourceApp.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"

namespace ovl {

Json SourceApp::toJson() const
{
    Json out = Json::object();
    out["bundleID"] = bundleID;
    out["name"] = name;
    out["path"] = path;
    out["version"] = version;
    return out;
}

SourceApp SourceApp::fromJson(const Json& value, const CodingPath& codingPath)
{
    JsonObjectReader reader(value, codingPath, "SourceApp");
    // Filled by position: the order must follow the members' declaration, and since all are
    // strings the compiler would accept a swap.
    return SourceApp{reader.text("bundleID"), reader.text("name"), reader.text("path"),
                     reader.text("version")};
}

std::size_t hashValue(const SourceApp& s)
{
    return Hasher().add(s.bundleID).add(s.name).add(s.path).add(s.version).value();
}

} // namespace ovl
