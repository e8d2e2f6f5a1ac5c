#pragma once

// The lock settings Ombrivel writes into the Space's lock.json, as the copy reads them:
// through a cache of one second, so a change reaches a running copy within about a
// second without the file being read on every question.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string_view>

namespace ovl::shim {

// The Boolean reading of a key of lock.json, or the default when the key is absent,
// the file is unreadable or the value has no Boolean reading.
bool OVLLockSetting(std::string_view key, bool defaultValue);

// lock.json through the cache; nothing when it is missing, unreadable or not an object.
std::shared_ptr<const nlohmann::json> OVLLockSettings();
// The Boolean reading of a JSON value: a Boolean, a number, or a text read the way
// property-list readers take it.
std::optional<bool> booleanReading(const nlohmann::json& value);

// Parsing only, for the reader above and its tests: the Boolean reading of `key` in
// the JSON text, nothing when there is none.
std::optional<bool> lockSettingFromText(std::string_view json, std::string_view key);

} // namespace ovl::shim
