#include "SpaceCopy.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramFiles.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace ovl::test {

namespace {

CommandResult finish(ChildProcess& child)
{
    CommandResult result;
    if (auto status = child.wait(std::chrono::seconds(30)))
        result.status = *status;
    result.output = child.output();
    return result;
}

} // namespace

SpaceCopy::SpaceCopy(const fs::path& root, std::string id, std::string spaceName)
    : spaceID(std::move(id)), name(std::move(spaceName))
{
    m_spaceFolder = root / "Spaces" / ("Probe-" + name);
    m_frameworks = root / "Applications" / ("Probe \u00b7 " + name + ".app") / "Contents" / "Frameworks";
    fs::create_directories(m_spaceFolder / "Home");
    fs::create_directories(m_frameworks);
    fs::copy_file(platform::runtimeLibraryFile(), m_frameworks / "libOVLShim.dylib",
                  fs::copy_options::overwrite_existing);
    setMutedUntil("");
}

void SpaceCopy::setMutedUntil(const std::string& contents) const
{
    platform::writeFileAtomically(muteFile(), contents);
}

void SpaceCopy::setLock(const std::string& json) const
{
    platform::writeFileAtomically(lockFile(), json);
}

std::map<std::string, std::string> SpaceCopy::environment(const fs::path& program) const
{
    const fs::path home = m_spaceFolder / "Home";
    std::map<std::string, std::string> env = {
        {"OVL_SPACE_NAME", name},
        {"OVL_SPACE_COLOR", colorHex},
        {"OVL_SPACE_ROOT", m_spaceFolder.string()},
        {"OVL_MUTE_FILE", muteFile().string()},
        {"OVL_TITLEBAR", "0"},
        {"OVL_SPACE_HOME", home.string()},
        {"OVL_EXEC", executableNamed.value_or(program.string())},
        {"LD_PRELOAD", "libOVLShim.dylib"},
        {"LD_LIBRARY_PATH", m_frameworks.string()},
    };
    if (!spaceID.empty())
        env["OVL_SPACE_ID"] = spaceID;
    if (native) {
        env["HOME"] = home.string();
        env["XDG_CONFIG_HOME"] = (home / ".config").string();
        env["XDG_DATA_HOME"] = (home / ".local/share").string();
        env["XDG_CACHE_HOME"] = (home / ".cache").string();
        env["XDG_STATE_HOME"] = (home / ".local/state").string();
        env["GSETTINGS_BACKEND"] = "keyfile";
        env["OVL_GROUPS"] = "1";
        env["OVL_KEYCHAIN"] = separateKeychain ? "1" : "0";
    }
    for (const auto& [variable, value] : extraEnvironment)
        env[variable] = value;
    return env;
}

std::unique_ptr<ChildProcess> SpaceCopy::start(const fs::path& program, std::vector<std::string> args) const
{
    args.insert(args.begin(), program.string());
    return std::make_unique<ChildProcess>(std::move(args), environment(program));
}

CommandResult SpaceCopy::run(const fs::path& program, std::vector<std::string> args) const
{
    auto child = start(program, std::move(args));
    return finish(*child);
}

} // namespace ovl::test
