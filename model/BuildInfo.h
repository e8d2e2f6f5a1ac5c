/*
 * Holds a build's result as a value that can be compared, stored as JSON and used as a key in
 * hashed containers.
 */
#pragma once

#include "model/lock/Date.h"
#include "model/lock/JsonFwd.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ovl {

// The result of a Space's last successful build.
struct BuildInfo {
    std::string bundlePath;
    std::string sourceStamp;
    std::string sourceVersion;
    Date builtAt;
    std::int64_t recipe = 0;

    bool operator==(const BuildInfo&) const = default;

    Json toJson() const;
    static BuildInfo fromJson(const Json& value, const CodingPath& path = {});
};

std::size_t hashValue(const BuildInfo& build);

} // namespace ovl

// Forwards to hashValue; being noexcept, it ends the program if that throws.
template <> struct std::hash<ovl::BuildInfo> {
    std::size_t operator()(const ovl::BuildInfo& b) const noexcept { return ovl::hashValue(b); }
};
