#include "SecretServiceDaemon.h"

#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace ovl::test {

bool sessionBusHasOwner(const std::string& name)
{
    auto result =
        runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    return result.status == 0 && result.output.find("boolean true") != std::string::npos;
}

bool waitForSessionBusName(const std::string& name, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (sessionBusHasOwner(name))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

SecretServiceDaemon::SecretServiceDaemon(const fs::path& folder)
{
    const fs::path data = folder / "data";
    const fs::path runtime = folder / "runtime";
    fs::create_directories(data);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // With --unlock the daemon reads the login keyring's password from standard input
    // and creates that keyring when there is none; it becomes the default collection.
    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "printf %s ombrivel-test | exec gnome-keyring-daemon --foreground --unlock "
                                 "--components=secrets"},
        std::map<std::string, std::string>{{"XDG_DATA_HOME", data.string()},
                                           {"XDG_RUNTIME_DIR", runtime.string()}});
    if (!waitForSessionBusName("org.freedesktop.secrets", std::chrono::seconds(10)))
        throw std::runtime_error("gnome-keyring-daemon did not start: " + m_daemon->output());
    // The login keyring is written once the password has been read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(data / "keyrings/login.keyring") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

SecretServiceDaemon::~SecretServiceDaemon()
{
    m_daemon.reset();
    // The bus frees the name a moment after the daemon is gone; the next daemon must
    // not mistake the old owner for itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sessionBusHasOwner("org.freedesktop.secrets") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace ovl::test
