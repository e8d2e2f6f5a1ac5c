/*
 * Loads the lock file as a shared read-only JSON object and answers Boolean questions about its
 * keys. OVLLockSetting asks the cached object, while lockSettingFromText parses the text it is
 * given and bypasses the cache. Both end in booleanReading, so they agree on what counts as true.
 */
#include "LockSettings.h"

#include "ShimState.h"
#include "ShimText.h"
#include "TimedCache.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ovl::shim {

namespace {

using Settings = std::shared_ptr<const nlohmann::json>;

constexpr std::size_t kLargestLockFile = 64 * 1024;

Settings parseSettings(std::string_view text)
{
    if (text.empty())
        return nullptr;
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // ends as null below.
    auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object())
        return nullptr;
    return std::make_shared<const nlohmann::json>(std::move(parsed));
}

std::optional<bool> settingOf(const Settings& settings, std::string_view key)
{
    if (!settings)
        return std::nullopt;
    auto found = settings->find(std::string(key));
    if (found == settings->end())
        return std::nullopt;
    return booleanReading(*found);
}

} // namespace

std::optional<bool> booleanReading(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Any number but zero is true, so 0.5 and -1 are too.
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string())
        return textBooleanReading(value.get_ref<const std::string&>());
    return std::nullopt;
}

// lock.json through a cache of one second.
std::shared_ptr<const nlohmann::json> OVLLockSettings()
{
    // Never destroyed: the app's threads may ask while the process exits.
    static auto* cache = new TimedCache<Settings>(std::chrono::seconds(1));
    return cache->get([]() -> Settings {
        if (!gLockFile || !*gLockFile)
            return nullptr;
        const auto text = readFileStart(gLockFile, kLargestLockFile);
        return text ? parseSettings(*text) : nullptr;
    });
}

std::optional<bool> lockSettingFromText(std::string_view json, std::string_view key)
{
    return settingOf(parseSettings(json), key);
}

bool OVLLockSetting(std::string_view key, bool defaultValue)
{
    try {
        // Whatever is thrown while loading or looking up ends as the default, so callers need no
        // handler.
        return settingOf(OVLLockSettings(), key).value_or(defaultValue);
    } catch (...) {
        return defaultValue;
    }
}

} // namespace ovl::shim
