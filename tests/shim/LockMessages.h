#pragma once

// The lock messages of the session bus as Ombrivel sends and hears them, for tests of
// running copies: a signal sent as Ombrivel sends it, and the copies' lockState reports
// as a bus monitor sees them.

#include "ChildProcess.h"

#include <string>
#include <vector>

namespace ovl::test {

// Sends com.quillfen.Ombrivel.<member> with its one string argument, as Ombrivel does.
void sendLockSignal(const std::string& member, const std::string& object);

// What copies report of their locks on the session bus, as a monitor sees it.
class LockStateReports {
public:
    LockStateReports();

    // The string argument of each lockState signal, in order.
    std::vector<std::string> operator()() const;
    std::string output() const { return m_monitor.output(); }

private:
    ChildProcess m_monitor;
};

} // namespace ovl::test
