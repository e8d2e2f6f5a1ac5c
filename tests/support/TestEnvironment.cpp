#include "TestEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace ovl::test {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> currentValue(const std::string& name)
{
    if (!qEnvironmentVariableIsSet(name.c_str()))
        return std::nullopt;
    return qgetenv(name.c_str()).toStdString();
}

// Through Qt's environment lock: Qt's own threads (QtTest's watchdog, the bus
// thread) read variables while a test sets them, and a bare setenv can move the
// environment from under such a reader.
void applyValue(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        qputenv(name.c_str(), QByteArray::fromStdString(*value));
    else
        qunsetenv(name.c_str());
}

// A test may leave read-only folders behind (permission tests); make them
// removable before removing the tree.
void makeWritable(const fs::path& root)
{
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         it != end; it.increment(error)) {
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
}

// The folders of a search path such as XDG_DATA_DIRS, or `fallback` when it is unset
// or empty, as the XDG rules read it.
std::vector<fs::path> searchPath(const char* variable, const char* fallback)
{
    const QByteArray value = qgetenv(variable);
    std::vector<fs::path> folders;
    std::istringstream list(value.isEmpty() ? std::string(fallback) : value.toStdString());
    for (std::string folder; std::getline(list, folder, ':');)
        if (fs::path(folder).is_absolute())
            folders.emplace_back(folder);
    return folders;
}

// Stands in for each folder of a system search path: a folder of links to what it
// holds, less the entries named in `leftOut`. Answers the new search path.
std::string mirrorWithout(const std::vector<fs::path>& system, const fs::path& mirrors,
                          const std::vector<std::string>& leftOut)
{
    std::string path;
    // One mirror at least, so a test has a system folder of its own to write into.
    const std::size_t count = std::max<std::size_t>(system.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path mirror = mirrors / std::to_string(i);
        fs::create_directories(mirror);
        path += (path.empty() ? "" : ":") + mirror.string();
        if (i >= system.size())
            continue;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(system[i], error)) {
            const std::string name = entry.path().filename().string();
            const bool left = std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& suffix) {
                return name.size() >= suffix.size() &&
                       name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            });
            if (!left)
                fs::create_directory_symlink(entry.path(), mirror / name, error);
        }
    }
    return path;
}

// A new folder under the system's temporary folder, its name beginning with `prefix`.
fs::path makeTemporaryFolder(const std::string& prefix)
{
    const fs::path base = fs::temp_directory_path();
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder under " + base.string());
    return pattern;
}

} // namespace

TestEnvironment::TestEnvironment()
{
    m_root = makeTemporaryFolder("ovl-test-");
    // Beside the root, not in it: tests look at everything the root holds.
    m_system = makeTemporaryFolder("ovl-test-system-");
    fs::create_directories(configHome());
    fs::create_directories(dataHome());
    fs::create_directories(cacheHome());
    fs::create_directories(stateHome());
    fs::create_directories(ovlRoot());
    setVariable("HOME", home().string());
    setVariable("XDG_CONFIG_HOME", configHome().string());
    setVariable("XDG_DATA_HOME", dataHome().string());
    setVariable("XDG_CACHE_HOME", cacheHome().string());
    setVariable("XDG_STATE_HOME", stateHome().string());
    setVariable("OVL_ROOT", ovlRoot().string());
    // Desktop apps are found through the data folders' "applications" folders (where
    // the desktops also keep their default-app lists, as in the configuration folders);
    // the rest of the system's data (file types, icons, GLib schemas) stays in reach.
    setVariable("XDG_DATA_DIRS", mirrorWithout(searchPath("XDG_DATA_DIRS", "/usr/local/share:/usr/share"),
                                               m_system / "data", {"applications"}));
    setVariable("XDG_CONFIG_DIRS", mirrorWithout(searchPath("XDG_CONFIG_DIRS", "/etc/xdg"),
                                                 m_system / "config", {"mimeapps.list"}));
    fs::create_directories(systemDataFolder() / "applications");
}

TestEnvironment::~TestEnvironment()
{
    for (const auto& [name, value] : m_saved)
        applyValue(name, value);
    if (std::getenv("OVL_KEEP_TEST_FILES"))
        return;
    makeWritable(m_root);
    std::error_code error;
    fs::remove_all(m_root, error);
    fs::remove_all(m_system, error);
}

void TestEnvironment::setVariable(const std::string& name, const std::optional<std::string>& value)
{
    m_saved.try_emplace(name, currentValue(name));
    applyValue(name, value);
}

fs::path TestEnvironment::makeFolder(const fs::path& relative) const
{
    fs::path path = m_root / relative;
    fs::create_directories(path);
    return path;
}

fs::path TestEnvironment::writeFile(const fs::path& relative, std::string_view contents) const
{
    fs::path path = m_root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

bool isPresent(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

DisplayCheck checkDisplay(std::string& reason)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return DisplayCheck::Available;
    if (std::getenv("OVL_TEST_REQUIRE_DISPLAY")) {
        reason = "the test command promised an X display, but DISPLAY is not set";
        return DisplayCheck::Fail;
    }
    reason = "no X display: run it through the project's test command, which starts Xvfb";
    return DisplayCheck::Skip;
}

} // namespace ovl::test
