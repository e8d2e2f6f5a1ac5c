/*
 * Runs tasks on one detached thread that sleeps in epoll_wait until a watched descriptor is
 * readable, a timer falls due or a write to the eventfd wakes it. A turn handles the ready
 * descriptors first, then posted tasks, due timers and idle tasks. The mutex guards only the
 * posted queue; timers, watched descriptors and idle tasks have no lock, so other threads reach
 * them by posting a task that calls after, watch or addIdle. Until start has succeeded, the other
 * functions do nothing or return false.
 */
#include "ShimLoop.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ovl::shim::ShimLoop {

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    Clock::time_point due;
    Task task;
};

struct Loop {
    int epoll = -1;
    int wake = -1;
    std::mutex mutex;
    std::vector<Task> posted;
    std::vector<Timer> timers;   // loop thread only
    std::map<int, Task> watched; // loop thread only
    std::vector<Task> idle;      // loop thread only
    std::thread::id thread;
};

// Never destroyed: the thread runs until the process ends.
Loop* gLoop = nullptr;
std::atomic<bool> gForkedChild{false};

void runPosted(Loop& loop)
{
    // The queue is emptied under the lock but run outside it, so a task may itself call post
    // without deadlock. What it posts waits for the next turn, which its eventfd write starts at
    // once.
    std::vector<Task> tasks;
    {
        std::lock_guard lock(loop.mutex);
        tasks.swap(loop.posted);
    }
    for (auto& task : tasks) {
        try {
            task();
        } catch (...) {
            // A task that fails ends quietly; the loop goes on.
        }
    }
}

void runDueTimers(Loop& loop)
{
    const auto now = Clock::now();
    // Due tasks leave the vector before they run, because a task may call after and so reallocate
    // it. Timers due in the same turn run in the order they were added, not by due time.
    std::vector<Task> due;
    auto split = std::stable_partition(loop.timers.begin(), loop.timers.end(),
                                       [&](const Timer& timer) { return timer.due > now; });
    for (auto it = split; it != loop.timers.end(); ++it)
        due.push_back(std::move(it->task));
    loop.timers.erase(split, loop.timers.end());
    for (auto& task : due) {
        try {
            task();
        } catch (...) {
        }
    }
}

int timeoutMilliseconds(const Loop& loop)
{
    if (loop.timers.empty())
        return -1;
    auto next = std::min_element(loop.timers.begin(), loop.timers.end(), [](const Timer& a, const Timer& b) {
                    return a.due < b.due;
                })->due;
    // Rounded up: 0.4 ms left becomes 1, where 0 would spin until the timer is due. An overdue
    // timer gives 0, and one beyond a minute merely costs an empty turn.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return int(std::clamp<long long>(wait, 0, 60 * 1000));
}

void run(Loop* loop)
{
    loop->thread = std::this_thread::get_id();
    epoll_event events[16];
    for (;;) {
        const int count = epoll_wait(loop->epoll, events, 16, timeoutMilliseconds(*loop));
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == loop->wake) {
                eventfd_t value;
                // Reading resets the counter; otherwise epoll would report the eventfd again at
                // once. Several posts may share one wake-up, since runPosted takes the whole
                // queue.
                eventfd_read(loop->wake, &value);
                continue;
            }
            // Looked up afresh, because an earlier task in this batch may have unwatched the
            // descriptor.
            auto found = loop->watched.find(fd);
            if (found != loop->watched.end()) {
                // A copy: the task may stop watching its descriptor, or watch another.
                const Task task = found->second;
                try {
                    task();
                } catch (...) {
                }
            }
        }
        runPosted(*loop);
        runDueTimers(*loop);
        for (auto& idle : loop->idle) {
            try {
                idle();
            } catch (...) {
            }
        }
    }
}

void forkedChild()
{
    // Fork copies only the calling thread, so the child has no loop. post tests this flag before
    // the mutex, which may have been held at the fork.
    gForkedChild.store(true);
}

} // namespace

bool start()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        auto* loop = new Loop;
        loop->epoll = epoll_create1(EPOLL_CLOEXEC);
        loop->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (loop->epoll < 0 || loop->wake < 0)
            return;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = loop->wake;
        epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->wake, &event);
        pthread_atfork(nullptr, nullptr, forkedChild);
        try {
            std::thread(run, loop).detach();
        } catch (...) {
            return;
        }
        // Set only once the thread exists, so a failed start leaves it null and later calls return
        // the same false.
        gLoop = loop;
        started = true;
    });
    return started;
}

void post(Task task)
{
    Loop* loop = gLoop;
    if (!loop || gForkedChild.load())
        return;
    {
        std::lock_guard lock(loop->mutex);
        loop->posted.push_back(std::move(task));
    }
    eventfd_write(loop->wake, 1);
}

void after(std::chrono::milliseconds delay, Task task)
{
    if (gLoop)
        gLoop->timers.push_back({Clock::now() + delay, std::move(task)});
}

bool watch(int fd, Task readable)
{
    if (!gLoop)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    // Fails for a descriptor already watched, which then keeps its earlier task.
    if (epoll_ctl(gLoop->epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    gLoop->watched[fd] = std::move(readable);
    return true;
}

void unwatch(int fd)
{
    if (!gLoop)
        return;
    epoll_ctl(gLoop->epoll, EPOLL_CTL_DEL, fd, nullptr);
    gLoop->watched.erase(fd);
}

void addIdle(Task idle)
{
    if (gLoop)
        gLoop->idle.push_back(std::move(idle));
}

bool isLoopThread()
{
    return gLoop && std::this_thread::get_id() == gLoop->thread;
}

} // namespace ovl::shim::ShimLoop
