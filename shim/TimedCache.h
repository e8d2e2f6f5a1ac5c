#pragma once

// A value read from a file that Ombrivel rewrites, kept for a short while so that the
// app's many calls cost one read per period. Safe to use from any thread; two callers
// never read at the same time.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace ovl::shim {

template <typename Value> class TimedCache {
public:
    explicit constexpr TimedCache(std::chrono::steady_clock::duration period) : m_period(period) {}

    // The cached value while it is younger than the period, else the value `read` gives now.
    template <typename Read> Value get(Read read)
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        if (m_checkedAt && now - *m_checkedAt < m_period)
            return m_value;
        m_checkedAt = now;
        m_value = Value();
        m_value = read();
        return m_value;
    }

private:
    std::chrono::steady_clock::duration m_period;
    std::mutex m_mutex;
    std::optional<std::chrono::steady_clock::time_point> m_checkedAt;
    Value m_value{};
};

// The first `limit` bytes of a file; nothing when it cannot be opened or read.
std::optional<std::string> readFileStart(const char* path, std::size_t limit);

} // namespace ovl::shim
