#pragma once

// The library's own thread: what the app's main thread does for the original
// platform's window and lock observers happens here, so the library never runs code
// on the app's threads beyond its interposed entry points. One loop per process,
// waiting on file descriptors (its X and bus connections, wake-ups) and timers.

#include <chrono>
#include <functional>

namespace ovl::shim {

namespace ShimLoop {

using Task = std::function<void()>;

// Starts the thread once; false when it cannot run (then nothing posted ever runs).
bool start();
// Runs the task on the loop's thread; from any thread. Dropped in a forked child.
void post(Task task);
// Loop thread only: runs the task once after the delay.
void after(std::chrono::milliseconds delay, Task task);
// Loop thread only: calls `readable` whenever the descriptor has data.
bool watch(int fd, Task readable);
// Loop thread only, also from the descriptor's own task: stops watching it (before
// it is closed).
void unwatch(int fd);
bool isLoopThread();
// Loop thread only: runs after every turn of the loop. For connections whose library
// reads ahead into a queue of its own, so that nothing waits there for the descriptor
// to become readable again.
void addIdle(Task idle);

} // namespace ShimLoop

} // namespace ovl::shim
