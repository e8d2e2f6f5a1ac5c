/*
 * Keeps a few lock values as one JSON object, in a file or, without a home, in memory. Each read
 * loads and parses the whole object again, and each change loads it, edits its keys and writes it
 * all back, so the other keys survive. Nothing is cached between calls while there is a file.
 */
#include "CopyDefaults.h"

#include "ShimState.h"
#include "TimedCache.h"

#include "platform/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace ovl::shim::CopyDefaults {

namespace {

constexpr std::size_t kLargestFile = 256 * 1024;

// Without any home folder the values live only as long as the process.
nlohmann::json* gUnsaved = nullptr; // library thread only

// Gives an object in every case, so callers can search it without checks: a file that cannot be
// read, is not JSON or holds another kind of value counts as empty.
nlohmann::json load()
{
    const std::string path = filePath();
    if (path.empty())
        return gUnsaved ? *gUnsaved : nlohmann::json::object();
    const auto text = readFileStart(path.c_str(), kLargestFile);
    if (!text)
        return nlohmann::json::object();
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

void save(const nlohmann::json& values)
{
    const std::filesystem::path path = filePath();
    if (path.empty()) {
        if (!gUnsaved)
            gUnsaved = new nlohmann::json;
        *gUnsaved = values;
        return;
    }
    // The overload with an error code keeps a failure here from throwing.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    platform::writeFileAtomicallyWithMode(path, values.dump(), S_IRUSR | S_IWUSR);
}

} // namespace

std::string filePath()
{
    std::filesystem::path folder;
    // The Space's home comes first. The other two must be absolute paths, or they are passed over.
    if (gHome && *gHome) {
        folder = std::filesystem::path(gHome) / "Library" / "Preferences";
    } else if (const char* config = getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        folder = config;
    } else if (const char* home = getenv("HOME"); home && *home == '/') {
        folder = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return (folder / ("com.quillfen.Ombrivel.space." + std::string(gShortID) + ".json")).string();
}

long long lockFailures()
{
    const auto values = load();
    auto found = values.find("OVLLockFailures");
    // The type is checked first because get() throws on a string or an object.
    return found != values.end() && found->is_number() ? found->get<long long>() : 0;
}

double lockRetryAt()
{
    const auto values = load();
    auto found = values.find("OVLLockRetryAt");
    return found != values.end() && found->is_number() ? found->get<double>() : 0;
}

void setLockFailures(long long failures, std::optional<double> retryAt)
{
    auto values = load();
    values["OVLLockFailures"] = failures;
    // Without a new time, one stored earlier stays in force.
    if (retryAt)
        values["OVLLockRetryAt"] = *retryAt;
    save(values);
}

void clearLockFailures()
{
    auto values = load();
    // With neither key present the file is not rewritten, or created.
    if (!values.contains("OVLLockFailures") && !values.contains("OVLLockRetryAt"))
        return;
    values.erase("OVLLockFailures");
    values.erase("OVLLockRetryAt");
    save(values);
}

std::optional<std::string> fingers(std::string_view epoch)
{
    const auto values = load();
    auto found = values.find("OVLLockFingers." + std::string(epoch));
    if (found == values.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

void setFingers(std::string_view epoch, std::string_view base64)
{
    auto values = load();
    values["OVLLockFingers." + std::string(epoch)] = std::string(base64);
    save(values);
}

} // namespace ovl::shim::CopyDefaults
