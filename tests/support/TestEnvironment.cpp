#include "TestEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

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

} // namespace

TestEnvironment::TestEnvironment()
{
    fs::path base = fs::temp_directory_path();
    std::string pattern = (base / "ovl-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder under " + base.string());
    m_root = pattern;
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
