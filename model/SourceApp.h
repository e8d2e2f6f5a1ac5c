/*
 * Declares the value that describes the app a Space was made from, with its JSON form, comparison
 * and hash.
 */
#pragma once

#include "model/lock/JsonFwd.h"

#include <functional>
#include <string>

namespace ovl {

// The original app a Space copies.
struct SourceApp {
    std::string bundleID;
    std::string name;
    std::string path;
    std::string version;

    bool operator==(const SourceApp&) const = default;

    Json toJson() const;
    static SourceApp fromJson(const Json& value, const CodingPath& path = {});
};

std::size_t hashValue(const SourceApp& source);

} // namespace ovl

// Lets the value serve as a key in the standard unordered containers.
template <> struct std::hash<ovl::SourceApp> {
    std::size_t operator()(const ovl::SourceApp& s) const noexcept { return ovl::hashValue(s); }
};
