#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace ovl::platform {

// Runs `work` on `count` threads at once, the calling thread one of them, and returns
// once every one has returned. `work` shares its part out itself and throws nothing.
template <class Work> void runSideBySide(std::size_t count, const Work& work)
{
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < count; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
}

} // namespace ovl::platform
