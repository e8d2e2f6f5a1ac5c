/*
 * Talks to the session bus through command-line tools: one call of dbus-send for each signal, and
 * a dbus-monitor process whose printed text is parsed for the reports.
 */
#include "LockMessages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ovl::test {

void sendLockSignal(const std::string& member, const std::string& object)
{
    const auto sent = runCommand({"dbus-send", "--session", "--type=signal", "/com/quillfen/Ombrivel",
                                  "com.quillfen.Ombrivel." + member, "string:" + object});
    EXPECT_EQ(sent.status, 0) << sent.output;
}

LockStateReports::LockStateReports()
    : m_monitor(
          {"dbus-monitor", "--session", "type='signal',interface='com.quillfen.Ombrivel',member='lockState'"})
{
    // The monitor shows the bus's own signals to it once it listens.
    eventually([&] { return !m_monitor.output().empty(); });
}

std::vector<std::string> LockStateReports::operator()() const
{
    std::vector<std::string> found;
    std::istringstream in(m_monitor.output());
    bool inLockState = false;
    for (std::string line; std::getline(in, line);) {
        // A header line starts in column zero and decides whether the argument lines after it
        // count. In an argument line, 8 is the length of `string "`, and the text runs to the last
        // quote.
        if (line.rfind("signal ", 0) == 0)
            inLockState = line.find("member=lockState") != std::string::npos;
        else if (auto at = line.find("string \""); inLockState && at != std::string::npos)
            found.push_back(line.substr(at + 8, line.rfind('"') - at - 8));
    }
    return found;
}

} // namespace ovl::test
