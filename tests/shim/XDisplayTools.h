#pragma once

// What tests of the runtime library read from the X server they run under: window
// properties (xprop), where a window is (xwininfo), the colours on screen (a
// screenshot through ImageMagick's import), and input sent with xdotool.

#include "ChildProcess.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovl::test {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::string describe(const Rgb& color);

// The probe's windows are white; SpaceCopy gives its Space the colour 3B8FD9.
inline constexpr Rgb kWhite = {255, 255, 255};
inline constexpr Rgb kSpaceColor = {0x3B, 0x8F, 0xD9};
Rgb rgbFromHex(std::uint32_t hex);

struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0; // on the root window
};

// The whole screen at one moment.
class Screenshot {
public:
    Screenshot();
    Rgb at(int x, int y) const;
    // The share (0…1) of the pixels of the box, inset by `inset`, that have this colour.
    double shareOf(const WindowBox& box, Rgb color, int inset = 0) const;
    bool valid() const { return m_width > 0; }

private:
    int m_width = 0, m_height = 0;
    std::string m_pixels; // RGB, row by row
};

// A text property of a window as xprop prints it (UTF-8), nothing when unset.
std::optional<std::string> windowText(std::uint32_t window, const std::string& property);
std::optional<WindowBox> windowBox(std::uint32_t window);
// The windows directly inside a window, with their boxes relative to it (xwininfo).
struct ChildWindow {
    std::uint32_t id = 0;
    WindowBox box;
};
std::vector<ChildWindow> childWindows(std::uint32_t window);
// The root window of the display.
std::uint32_t rootWindow();
// Runs xdotool with the arguments; its exit status.
int xdotool(const std::vector<std::string>& arguments);
// Waits until the window manager of a just started session maps windows: it opens a
// throwaway window of the X probe until one is shown. Openbox sometimes leaves the very
// first window of a session unmapped.
void waitForWindowManager(const std::string& probe);

} // namespace ovl::test
