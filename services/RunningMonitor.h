#pragma once

#include "model/lock/Uuid.h"
#include "platform/SpaceProcesses.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ovl {

namespace platform {
class ProcessWorkspace;
}

// The one place that knows which Spaces run: the live processes of each copy, the
// copies the user has just asked to start or to quit, and how much memory each
// running copy uses. Every map and set is keyed by the copy's bundle identifier.
//
// Each field has a change signal. Assigning a whole new value signals only when it
// differs from the stored one; inserting into or removing from `launching` and
// `stopping`, and removing an entry from `memory`, always signal. Main thread only.
class RunningMonitor : public QObject {
    Q_OBJECT

public:
    using RunningApplication = platform::SpaceProcess;
    using RunningMap = std::map<std::string, std::vector<RunningApplication>>;
    using MemoryMap = std::map<std::string, std::uint64_t>;
    using BundlePaths = std::map<std::string, std::filesystem::path>;
    using Callback = std::function<void(const std::string& bundleID)>;
    // Whether a process that carries a Space id is a copy of one of this install's
    // Spaces. Any process on the machine may carry such an id: another install's
    // copies, or a program started from a copy's shell.
    using CopyTest = std::function<bool(const RunningApplication&)>;
    // Measures the copies named in the map; measureFootprints unless replaced.
    using Measure = std::function<MemoryMap(const BundlePaths&)>;

    struct Timing {
        std::chrono::milliseconds launchMark = std::chrono::seconds(20);
        std::chrono::milliseconds stopMark = std::chrono::seconds(15);
        std::chrono::milliseconds memoryInterval = std::chrono::seconds(4);
    };

    // Follows the workspace's launch and termination notices and knows at once the
    // copies already running. The workspace must outlive the monitor.
    explicit RunningMonitor(platform::ProcessWorkspace& workspace, QObject* parent = nullptr);
    RunningMonitor(platform::ProcessWorkspace& workspace, Timing timing, QObject* parent = nullptr);
    ~RunningMonitor() override;

    // The live processes of each running copy, in the workspace's order; a copy has
    // an entry only while at least one of its processes runs.
    const RunningMap& running() const { return m_running; }
    // The summed memory of each sampled running copy.
    const MemoryMap& memory() const { return m_memory; }
    const std::set<std::string>& launching() const { return m_launching; }
    const std::set<std::string>& stopping() const { return m_stopping; }

    bool isRunning(const Uuid& spaceID) const;
    // Running, or started and not seen running yet: its files are in use either way.
    bool isRunningOrLaunching(const Uuid& spaceID) const;
    std::vector<RunningApplication> runningApps(const Uuid& spaceID) const;
    // Nothing when the copy has not been sampled.
    std::optional<std::uint64_t> footprint(const Uuid& spaceID) const;

    // Marks the copy as starting (quitting) for a while; the mark also ends when the
    // copy's process starts (its last process ends). Marking again does not extend it.
    void markLaunching(const Uuid& spaceID);
    void markStopping(const Uuid& spaceID);
    // Ends the starting mark: the process started for the copy has ended already.
    void endLaunching(const Uuid& spaceID);

    // Rebuilds `running` from the workspace; signals only when the processes differ.
    void refresh();

    // Only processes that pass the test count as copies from now on; without a test,
    // every process that carries a Space id does. Refreshes at once.
    void setCopyTest(CopyTest test);

    // Called after any process of a copy has started.
    void setOnLaunch(Callback callback) { m_onLaunch = std::move(callback); }
    // Called when the last process of a copy has ended.
    void setOnTerminate(Callback callback) { m_onTerminate = std::move(callback); }

    // Memory sampling. The paths of the copies that may be sampled are always kept;
    // `on` starts sampling now and then at every interval, off stops it. Turning it
    // on while on only replaces the paths, for the next sample.
    void setMemoryWatching(bool on, BundlePaths bundlePaths);
    bool isWatchingMemory() const { return m_memoryTimer != nullptr; }
    // Takes one sample in the background and applies it when a shown figure changes.
    // Samples may finish out of order: one begun before the last applied figures is
    // dropped, so a slow sample never brings an older figure back, and a figure of a
    // copy that has ended since is left out.
    void sampleMemory();
    // Replaces how samples are measured (tests); called on a worker thread.
    void setMeasure(Measure measure) { m_measure = std::move(measure); }
    // The memory of every running copy named in the map, in bytes: the proportional
    // set size of its process family. Copies found without a measurable process have
    // no entry. Uses nothing of the monitor; any thread.
    static MemoryMap measureFootprints(const BundlePaths& bundlePaths);

signals:
    void runningChanged();
    void memoryChanged();
    void launchingChanged();
    void stoppingChanged();

private:
    // The bundle identifier of the copy the process is, from the Space id its
    // launcher exported; nothing when it is no copy of this install.
    std::optional<std::string> copyBundleID(const RunningApplication& application) const;
    void didLaunch(const RunningApplication& application);
    void didTerminate(const RunningApplication& application);
    void mark(std::set<std::string>& marks, void (RunningMonitor::*changed)(), const Uuid& spaceID,
              std::chrono::milliseconds duration);
    void unmark(std::set<std::string>& marks, void (RunningMonitor::*changed)(), const std::string& bundleID);
    void applySample(std::uint64_t number, const MemoryMap& sample);

    platform::ProcessWorkspace& m_workspace;
    Timing m_timing;
    RunningMap m_running;
    MemoryMap m_memory;
    std::set<std::string> m_launching;
    std::set<std::string> m_stopping;
    CopyTest m_copyTest;
    Callback m_onTerminate;
    Callback m_onLaunch;
    std::unique_ptr<QTimer> m_memoryTimer;
    BundlePaths m_bundlePaths;
    Measure m_measure = &RunningMonitor::measureFootprints;
    // Samples are numbered as they begin; one numbered m_appliedSample or lower is
    // older than the figures shown.
    std::uint64_t m_samplesBegun = 0;
    std::uint64_t m_appliedSample = 0;
};

} // namespace ovl
