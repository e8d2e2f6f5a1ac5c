#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

namespace ovl::platform {

// Watches the event loop of the thread that makes it and reports every time that loop
// was held for longer than `limit`, so the interface never freezes unnoticed. A report
// is appended to `reportFile` as one "stall <ms> ms" line and, below it, the frames
// the thread was in while held, each as "  <module>+0x<offset> <symbol>" (module
// offsets, for a symboliser). Time the thread only waited for a processor, as on a
// busy machine, does not count.
//
// A test aid: Ombrivel makes one only when OVL_EVENT_LOOP_STALL_REPORT names the file,
// which only tests set.
class EventLoopWatchdog : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kReportVariable = "OVL_EVENT_LOOP_STALL_REPORT";

    EventLoopWatchdog(std::filesystem::path reportFile, int limitMilliseconds, QObject* parent = nullptr);
    ~EventLoopWatchdog() override;

    // One for the calling thread when the environment names a report file; else none.
    static std::unique_ptr<EventLoopWatchdog> fromEnvironment();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ovl::platform
