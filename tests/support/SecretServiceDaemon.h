#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <memory>

namespace ovl::test {

// A real Secret Service for one test: gnome-keyring's secrets component on the test's
// private session bus, with a fresh login keyring, unlocked, kept under `folder`.
// Stopped when the object goes away. Throws std::runtime_error when it cannot start.
class SecretServiceDaemon {
public:
    explicit SecretServiceDaemon(const std::filesystem::path& folder);
    ~SecretServiceDaemon();
    SecretServiceDaemon(const SecretServiceDaemon&) = delete;
    SecretServiceDaemon& operator=(const SecretServiceDaemon&) = delete;

private:
    std::unique_ptr<ChildProcess> m_daemon;
};

// Whether a name is owned on the session bus now.
bool sessionBusHasOwner(const std::string& name);

// Waits up to `timeout` for a name to be owned on the session bus.
bool waitForSessionBusName(const std::string& name, std::chrono::milliseconds timeout);

} // namespace ovl::test
