// Start-up of the program with registries of 100 and 1,000 Spaces, against a minimal
// Qt Widgets app started in the same rounds: the time from the start to the main
// window being shown; the peak resident memory of the start-up (the kernel's
// high-water mark) over its first 10 seconds, and longer while the program is still
// busy (a loaded machine stretches the work that follows the window); the resident
// memory once it is idle; and the processor time until then. Needs a display
// (bench/run.sh brings Xvfb). The aims: the window within 1.5 times the minimal app's
// time at 100 Spaces and within twice its time at 1,000, and a peak below 150 MB. The
// window times and their ratios are printed with the fastest and slowest round.
// Usage: bench_startup [working folder]; OVL_BENCH_RUNS sets the rounds (default 5).

#include "BenchSpaces.h"
#include "Figures.h"
#include "WorkingFolder.h"

#include "platform/AtomicFile.h"
#include "state/Registry.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ovl;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kObserved = std::chrono::seconds(10);
constexpr auto kLongestStart = std::chrono::seconds(40);
constexpr auto kWindowDeadline = std::chrono::seconds(20);
// Idle: less processor time than this share of one core over the last second.
constexpr double kIdleShare = 0.03;

// A field of /proc/<pid>/status in kB; 0 when it cannot be read.
long statusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == field && status >> word)
            return std::atol(word.c_str());
    return 0;
}

// User and system seconds the process has spent so far, all its threads together.
double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    // From the state (field 3) on; utime and stime are fields 14 and 15.
    for (int i = 3; i < 14 && fields >> field; ++i) {
    }
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// Looks for a shown window of a process by its title, through an X connection of its own.
class WindowFinder {
public:
    WindowFinder() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
    }
    ~WindowFinder() { xcb_disconnect(m_connection); }
    WindowFinder(const WindowFinder&) = delete;
    WindowFinder& operator=(const WindowFinder&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // Whether a viewable window of `pid` carries `title`, alone or after the name of the
    // page it shows ("All Spaces – Ombrivel"); window managers put the app's window one
    // or two levels below the root.
    bool isShown(pid_t pid, const std::string& title) { return search(m_root, pid, title, 3); }

private:
    template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

    xcb_atom_t atom(const char* name)
    {
        Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        Owned<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, name, type, 0, 256), nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           std::size_t(xcb_get_property_value_length(reply.get())));
    }

    bool matches(xcb_window_t window, pid_t pid, const std::string& title)
    {
        Owned<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window),
                                            nullptr),
            &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
        const std::string owner = property(window, m_pidAtom, XCB_ATOM_CARDINAL);
        std::uint32_t ownerPid = 0;
        if (owner.size() != sizeof ownerPid)
            return false;
        std::memcpy(&ownerPid, owner.data(), sizeof ownerPid);
        return ownerPid == std::uint32_t(pid) &&
               (namesApp(property(window, m_nameAtom, XCB_GET_PROPERTY_TYPE_ANY), title) ||
                namesApp(property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY), title));
    }

    static bool namesApp(const std::string& windowTitle, const std::string& app)
    {
        return windowTitle == app || windowTitle.ends_with(" \u2013 " + app);
    }

    bool search(xcb_window_t parent, pid_t pid, const std::string& title, int depth)
    {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr), &std::free);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (matches(children[i], pid, title) || (depth > 1 && search(children[i], pid, title, depth - 1)))
                return true;
        }
        return false;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_nameAtom = XCB_ATOM_NONE;
};

struct Start {
    double windowSeconds = 0;
    double peakMegabytes = 0;
    double settledMegabytes = 0;
    double processorSeconds = 0;
    double settledSeconds = 0; // when it was first seen idle after the first 10 s
};

pid_t spawn(const std::string& program)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// One start of `program`, watched for the first 10 seconds.
std::optional<Start> watchStart(WindowFinder& windows, const std::string& program, const std::string& title)
{
    const auto started = Clock::now();
    const pid_t pid = spawn(program);
    std::optional<double> shownAfter;
    while (!shownAfter && Clock::now() - started < kWindowDeadline) {
        if (windows.isShown(pid, title))
            shownAfter = std::chrono::duration<double>(Clock::now() - started).count();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!shownAfter) {
        stop(pid);
        return std::nullopt;
    }
    std::this_thread::sleep_until(started + kObserved - std::chrono::seconds(1));
    for (double before = processorSeconds(pid); Clock::now() - started < kLongestStart;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = processorSeconds(pid);
        if (now - before < kIdleShare)
            break;
        before = now;
    }
    Start start;
    start.settledSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    start.windowSeconds = *shownAfter;
    start.peakMegabytes = double(statusKilobytes(pid, "VmHWM:")) / 1024;
    start.settledMegabytes = double(statusKilobytes(pid, "VmRSS:")) / 1024;
    start.processorSeconds = processorSeconds(pid);
    stop(pid);
    return start;
}

struct Series {
    const char* name;
    int spaces; // 0 for the minimal app
    std::vector<double> window, peak, settled, processor, settledAfter, windowRatio;

    void add(const Start& start)
    {
        window.push_back(start.windowSeconds);
        peak.push_back(start.peakMegabytes);
        settled.push_back(start.settledMegabytes);
        processor.push_back(start.processorSeconds);
        settledAfter.push_back(start.settledSeconds);
    }
};

void writeRegistry(const std::vector<Space>& spaces)
{
    Registry registry;
    registry.spaces = spaces;
    std::filesystem::create_directories(registryFile().parent_path());
    platform::writeFileAtomically(registryFile(), encodeRegistry(registry));
}

} // namespace

int main(int argc, char* argv[])
{
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_startup: skipped, needs a display (bench/run.sh brings one)\n");
        return 0;
    }
    WindowFinder windows;
    if (!windows.connected()) {
        std::printf("bench_startup: skipped, cannot reach the display\n");
        return 0;
    }
    const auto folder = bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    bench::keepEverythingIn(*folder);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    std::vector<Series> series = {{"minimal Qt Widgets app", 0, {}, {}, {}, {}, {}, {}},
                                  {"100 Spaces", 100, {}, {}, {}, {}, {}, {}},
                                  {"1,000 Spaces", 1000, {}, {}, {}, {}, {}, {}}};
    // The same Spaces in every round, as a user's registry is from one start to the next:
    // what the first start lays out for them (their lock files) is in place for the rest.
    std::vector<std::vector<Space>> registries;
    for (const Series& s : series)
        registries.push_back(bench::makeSpaces(s.spaces));
    const int rounds = bench::runCount(5);
    // One round first that is not counted: it lays out what a first start makes once.
    for (int round = -1; round < rounds; ++round) {
        std::vector<std::optional<Start>> starts(series.size());
        for (std::size_t k = 0; k < series.size(); ++k) {
            const std::size_t which = (std::size_t(round + 1) + k) % series.size();
            const Series& s = series[which];
            if (s.spaces > 0)
                writeRegistry(registries[which]);
            starts[which] = s.spaces > 0 ? watchStart(windows, OVL_PROGRAM, "Ombrivel")
                                         : watchStart(windows, OVL_MINIMAL_APP, "Minimal");
            if (!starts[which]) {
                std::printf("bench_startup: %s showed no window within 20 s\n", s.name);
                std::filesystem::remove_all(*folder);
                return 1;
            }
        }
        if (round < 0)
            continue;
        for (std::size_t k = 0; k < series.size(); ++k) {
            series[k].add(*starts[k]);
            series[k].windowRatio.push_back(starts[k]->windowSeconds / starts[0]->windowSeconds);
        }
    }
    std::filesystem::remove_all(*folder);

    std::printf("bench_startup: medians of %d rounds; peak = the most resident memory from the start until "
                "idle (10 s at least), settled = resident then, cpu = processor seconds until then\n",
                rounds);
    for (const Series& s : series) {
        const auto [fastest, slowest] = std::minmax_element(s.window.begin(), s.window.end());
        std::printf("startup, %s: window after %.3f s (%.3f-%.3f)", s.name, bench::median(s.window), *fastest,
                    *slowest);
        if (s.spaces > 0) {
            const auto [lowest, highest] = std::minmax_element(s.windowRatio.begin(), s.windowRatio.end());
            std::printf(" (ratio %.2f to the minimal app, rounds %.2f-%.2f; aim <= %s)",
                        bench::median(s.windowRatio), *lowest, *highest, s.spaces == 100 ? "1.5" : "2");
        }
        std::printf(", peak %.1f MB%s, settled %.1f MB, cpu %.2f s, idle after %.0f s\n",
                    bench::median(s.peak), s.spaces > 0 ? " (aim < 150 MB)" : "", bench::median(s.settled),
                    bench::median(s.processor), bench::median(s.settledAfter));
    }
    return 0;
}
