#pragma once

#include "model/Space.h"
#include "model/SpaceSet.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// What spaces.json holds: every Space and Set in stored order and the Set focused
// on. Build states, storage reports and other run-time facts are never stored.
struct Registry {
    std::int64_t version = 1;
    std::vector<Space> spaces;
    std::vector<SpaceSet> sets;
    std::optional<SetFocus> focus;

    bool operator==(const Registry&) const = default;
};

// spaces.json in the support folder.
std::filesystem::path registryFile();

// The file's text: pretty-printed, keys sorted at every level, every date in whole
// seconds; "focus" only when a Set is focused on, "sets" always.
std::string encodeRegistry(const Registry& registry);

// Reads the file's text. "version" (any integer) and "spaces" are required; absent
// or null "sets" and "focus" read as none. Throws DecodingError or
// nlohmann::json::exception when the text is not such a registry.
Registry decodeRegistry(std::string_view text);

} // namespace ovl
