#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ovl::test {

// A private world for one test: a fresh temporary folder holding HOME, the XDG base
// folders and OVL_ROOT, set in the process environment for the test's lifetime and
// removed afterwards, with the previous environment restored. The system's data and
// configuration folders (XDG_DATA_DIRS, XDG_CONFIG_DIRS) are stood in for by folders
// of the test that show everything of the machine's but its installed desktop apps
// and its default-app lists, so what a test finds installed is what it installed.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path ovlRoot() const { return m_root / "ovl"; }
    std::filesystem::path configHome() const { return home() / ".config"; }
    std::filesystem::path dataHome() const { return home() / ".local/share"; }
    std::filesystem::path cacheHome() const { return home() / ".cache"; }
    std::filesystem::path stateHome() const { return home() / ".local/state"; }
    // The first of the system data folders: its "applications" folder is where a
    // test installs an app for the whole system.
    std::filesystem::path systemDataFolder() const { return m_system / "data" / "0"; }

    // A folder (with parents) below root(); returns its path.
    std::filesystem::path makeFolder(const std::filesystem::path& relative) const;
    // Writes a file below root(), creating its folder; returns its path.
    std::filesystem::path writeFile(const std::filesystem::path& relative, std::string_view contents) const;

    // Sets or unsets an environment variable until the environment is destroyed.
    void setVariable(const std::string& name, const std::optional<std::string>& value);

private:
    std::filesystem::path m_root;
    // The stand-ins for the system's data and configuration folders.
    std::filesystem::path m_system;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Reads a whole file; throws std::runtime_error when it cannot.
std::string readFile(const std::filesystem::path& path);

// Whether anything, a dangling link included, is at the path.
bool isPresent(const std::filesystem::path& path);

// Whether a test that needs an X display can run. Run by hand without one, it is
// skipped; under the project's test command (OVL_TEST_REQUIRE_DISPLAY set) a missing
// display is a failure, never a skip.
enum class DisplayCheck { Available, Skip, Fail };
DisplayCheck checkDisplay(std::string& reason);

} // namespace ovl::test
