#include "platform/EventLoopWatchdog.h"

#include "platform/Environment.h"

#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBeat = std::chrono::milliseconds(20);
constexpr int kMaxFrames = 64;

// Filled by the signal handler on the watched thread; one sample at a time.
void* g_frames[kMaxFrames];
std::atomic<int> g_frameCount{-1};

int sampleSignal()
{
    return SIGRTMIN + 5;
}

void takeSample(int)
{
    const int saved = errno;
    g_frameCount.store(::backtrace(g_frames, kMaxFrames), std::memory_order_release);
    errno = saved;
}

// Nanoseconds the thread has spent waiting for a processor, from the scheduler's
// own count; 0 where the kernel keeps none.
std::int64_t waitedForProcessor(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    std::int64_t running = 0, waiting = 0;
    stat >> running >> waiting;
    return waiting;
}

// The frame's module and offset in it, and its symbol where the module exports one.
// The loader names the program itself as it was started, maybe by a relative path.
std::string frameText(void* address, const std::string& program)
{
    Dl_info info{};
    char line[1024];
    if (::dladdr(address, &info) == 0 || !info.dli_fname) {
        std::snprintf(line, sizeof line, "  %p", address);
        return line;
    }
    const char* module = info.dli_fname[0] == '/' ? info.dli_fname : program.c_str();
    const auto offset =
        static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase));
    std::snprintf(line, sizeof line, "  %s+0x%lx %s", module, offset, info.dli_sname ? info.dli_sname : "");
    return line;
}

} // namespace

struct EventLoopWatchdog::State {
    fs::path reportFile;
    std::chrono::milliseconds limit;
    std::string program = fs::read_symlink("/proc/self/exe").string();
    pid_t threadID = ::gettid();
    pthread_t thread = ::pthread_self();
    QTimer beat;
    Clock::time_point lastBeat = Clock::now();
    std::int64_t lastWaited = 0;
    std::atomic<std::int64_t> lastBeatTicks{Clock::now().time_since_epoch().count()};
    std::atomic<bool> stopping{false};
    std::thread watcher;
    bool running = false;

    void onBeat()
    {
        const auto now = Clock::now();
        const std::int64_t waited = waitedForProcessor(threadID);
        // What ran before the loop first turned is the program's start, not a stall.
        const bool counts = std::exchange(running, true);
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(
            now - lastBeat - kBeat - std::chrono::nanoseconds(waited - lastWaited));
        if (counts && held > limit)
            report(held, std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::nanoseconds(waited - lastWaited)));
        g_frameCount.store(-1, std::memory_order_release);
        lastBeat = now;
        lastWaited = waited;
        lastBeatTicks.store(now.time_since_epoch().count(), std::memory_order_release);
    }

    void report(std::chrono::milliseconds held, std::chrono::milliseconds waited)
    {
        std::ostringstream text;
        text << "stall " << held.count() << " ms (and " << waited.count() << " ms waiting for a processor)\n";
        const int frames = g_frameCount.load(std::memory_order_acquire);
        for (int i = 0; i < frames; ++i)
            text << frameText(g_frames[i], program) << "\n";
        std::ofstream(reportFile, std::ios::app) << text.str() << std::flush;
    }

    // On a thread of its own: while the watched loop is held, one sample of where.
    void watch()
    {
        std::int64_t sampledBeat = 0;
        while (!stopping.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::int64_t beatTicks = lastBeatTicks.load(std::memory_order_acquire);
            const auto since = Clock::now() - Clock::time_point(Clock::duration(beatTicks));
            if (since > kBeat + limit / 2 && sampledBeat != beatTicks) {
                sampledBeat = beatTicks;
                ::pthread_kill(thread, sampleSignal());
            }
        }
    }
};

EventLoopWatchdog::EventLoopWatchdog(fs::path reportFile, int limitMilliseconds, QObject* parent)
    : QObject(parent), m_state(std::make_unique<State>())
{
    m_state->reportFile = std::move(reportFile);
    m_state->limit = std::chrono::milliseconds(limitMilliseconds);
    m_state->lastWaited = waitedForProcessor(m_state->threadID);
    // The first backtrace loads the unwinder, which is no work for a signal handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    struct sigaction action {};
    action.sa_handler = takeSample;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(sampleSignal(), &action, nullptr);

    m_state->beat.setTimerType(Qt::PreciseTimer);
    m_state->beat.setInterval(kBeat);
    connect(&m_state->beat, &QTimer::timeout, this, [this] { m_state->onBeat(); });
    m_state->beat.start();
    m_state->watcher = std::thread([this] { m_state->watch(); });
}

EventLoopWatchdog::~EventLoopWatchdog()
{
    m_state->stopping.store(true);
    m_state->watcher.join();
}

std::unique_ptr<EventLoopWatchdog> EventLoopWatchdog::fromEnvironment()
{
    const auto file = environmentValue(kReportVariable);
    if (!file || file->empty())
        return nullptr;
    return std::make_unique<EventLoopWatchdog>(*file, 100);
}

} // namespace ovl::platform
