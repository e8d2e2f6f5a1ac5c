/*
 * Turns a drag over the nine-dot pad into a pattern's text and works out the wait after wrong
 * secrets. Calls of track append dots to the path in order and without repeats; finish joins them
 * into text and empties the path for the next drag. The two retry functions keep no state, so
 * counting failures is the caller's part.
 */
#include "model/lock/LockAttempts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ovl {

double retryDelayAfter(long long failuresBefore)
{
    if (failuresBefore < 4)
        return 0;
    // With 4 earlier failures the wait is 30 s, with 8 it is 480, and with 9 the 960 is cut to
    // 900. The limit of 10 keeps the shift in range for huge counts.
    const long long doublings = std::min<long long>(failuresBefore - 4, 10);
    return std::min(30.0 * double(1LL << doublings), 900.0);
}

std::string tooManyTriesText(double secondsLeft)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Too many tries. Try again in %.0f seconds.",
                  std::ceil(secondsLeft));
    return buffer;
}

std::array<double, 2> PatternPath::centerOf(int dot, double width)
{
    return {(dot % 3 + 0.5) * width / 3, (dot / 3 + 0.5) * width / 3};
}

void PatternPath::add(int dot)
{
    if (std::find(m_dots.begin(), m_dots.end(), dot) == m_dots.end())
        m_dots.push_back(dot);
}

bool PatternPath::track(double x, double y, double width)
{
    const std::size_t before = m_dots.size();
    for (int dot = 0; dot < 9; ++dot) {
        if (std::find(m_dots.begin(), m_dots.end(), dot) != m_dots.end())
            continue;
        const auto [cx, cy] = centerOf(dot, width);
        // Compared squared: std::hypot alone would tie the runtime library to libm.
        const double radius = 0.3 * width / 3, dx = cx - x, dy = cy - y;
        if (radius <= 0 || dx * dx + dy * dy >= radius * radius)
            continue;
        if (!m_dots.empty()) {
            const int last = m_dots.back();
            const int rows = last / 3 + dot / 3;
            const int columns = last % 3 + dot % 3;
            // Both sums are even exactly when a dot lies halfway: 0 and 8 give 2 and 2, so middle
            // is 4, while 0 and 4 give odd sums. The middle goes in before the dot itself, and add
            // ignores it if already passed.
            if (rows % 2 == 0 && columns % 2 == 0) {
                const int middle = (rows / 2) * 3 + columns / 2;
                if (middle != last && middle != dot)
                    add(middle);
            }
        }
        add(dot);
    }
    return m_dots.size() != before;
}

std::string PatternPath::finish()
{
    std::string code;
    for (int dot : m_dots) {
        if (!code.empty())
            code += '-';
        code += std::to_string(dot);
    }
    m_dots.clear();
    return code;
}

} // namespace ovl
