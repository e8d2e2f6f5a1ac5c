#pragma once

// What Ombrivel and the lock cover inside each copy must agree on about entering a
// secret: how a drag over the pattern pad becomes the pattern's text, and how long a
// wrong secret makes the next try wait.

#include <array>
#include <string>
#include <vector>

namespace ovl {

// The pattern pad: nine dots in rows of three, numbered 0 to 8 from the top left; a
// drag adds the dots it passes. The text of a pattern is the secret itself.
class PatternPath {
public:
    // The finger at (x, y) on a pad `width` wide; adds a dot it touches (and the dot
    // halfway to it from the last one when both lie on a line through it).
    bool track(double x, double y, double width);
    // The code drawn so far ("0-1-2"), and an empty path afterwards.
    std::string finish();
    const std::vector<int>& dots() const { return m_dots; }
    void clear() { m_dots.clear(); }

    static std::array<double, 2> centerOf(int dot, double width);

private:
    void add(int dot);
    std::vector<int> m_dots;
};

// The wait, in seconds, that starts after a wrong secret when `failuresBefore` wrong
// secrets were counted before it: none for the first four, then 30 s doubling up to 900 s.
double retryDelayAfter(long long failuresBefore);
// "Too many tries. Try again in N seconds.", N rounded up.
std::string tooManyTriesText(double secondsLeft);

} // namespace ovl
