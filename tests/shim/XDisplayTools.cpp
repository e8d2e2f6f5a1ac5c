/*
 * Talks to the X server by running xprop, xwininfo, import and xdotool as child processes and
 * parsing what they print. Window ids travel as hexadecimal text made by hexId. A query that fails
 * yields an empty optional, an empty list, id 0 or a screenshot of size zero instead of an error,
 * so callers have to check. Each call sees a single moment, which is why tests repeat it inside
 * eventually.
 */
#include "XDisplayTools.h"

#include "ChildProcess.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace ovl::test {

namespace {

std::string hexId(std::uint32_t window)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// xprop's quoted value: backslash escapes undone.
std::string unquote(const std::string& quoted)
{
    std::string out;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size())
            ++i;
        out += quoted[i];
    }
    return out;
}

} // namespace

std::string describe(const Rgb& color)
{
    char text[16];
    // A pixel outside the screenshot has -1 in each part, which prints as FFFFFFFF; snprintf then
    // cuts the text to fit the buffer.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
    return text;
}

Rgb rgbFromHex(std::uint32_t hex)
{
    // For example 0x3B8FD9 gives 59, 143, 217.
    return {int((hex >> 16) & 0xff), int((hex >> 8) & 0xff), int(hex & 0xff)};
}

Screenshot::Screenshot()
{
    char path[] = "/tmp/ovl-screenshot-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    close(fd);
    const auto result =
        runCommand({"/usr/bin/import", "-window", "root", "-depth", "8", std::string("ppm:") + path});
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    if (result.status == 0 && in >> magic >> m_width >> m_height >> maximum && magic == "P6" &&
        maximum == 255) {
        // Exactly one whitespace byte separates the header from the pixels. Left unread, it would
        // shift every colour by one byte.
        in.get();
        m_pixels.resize(std::size_t(m_width) * m_height * 3);
        in.read(m_pixels.data(), std::streamsize(m_pixels.size()));
        if (!in)
            m_width = m_height = 0;
    } else {
        // A header read halfway may have set a size already. Zeroing it makes at() turn down every
        // position instead of indexing an empty buffer.
        m_width = m_height = 0;
    }
    unlink(path);
}

Rgb Screenshot::at(int x, int y) const
{
    // No real pixel has negative parts, so a position off the screen equals none of the expected
    // colours.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {-1, -1, -1};
    const std::size_t i = (std::size_t(y) * m_width + x) * 3;
    // Where char is signed, 0xD9 would come out as -39 without the cast.
    return {static_cast<unsigned char>(m_pixels[i]), static_cast<unsigned char>(m_pixels[i + 1]),
            static_cast<unsigned char>(m_pixels[i + 2])};
}

double Screenshot::shareOf(const WindowBox& box, Rgb color, int inset) const
{
    // Pixels of the box that lie off the screen count in the total but do not match a real colour,
    // so they lower the share.
    long total = 0, matching = 0;
    for (int y = box.y + inset; y < box.y + box.height - inset; ++y)
        for (int x = box.x + inset; x < box.x + box.width - inset; ++x, ++total)
            matching += at(x, y) == color;
    return total ? double(matching) / double(total) : 0;
}

std::optional<std::string> windowText(std::uint32_t window, const std::string& property)
{
    const auto result = runCommand({"xprop", "-id", hexId(window), property});
    const auto quote = result.output.find('"');
    const auto end = result.output.rfind('"');
    // A property that is unset prints no quotes and gives nothing, while an empty title prints two
    // and gives an empty string.
    if (result.status != 0 || quote == std::string::npos || end == quote)
        return std::nullopt;
    return unquote(result.output.substr(quote + 1, end - quote - 1));
}

std::optional<WindowBox> windowBox(std::uint32_t window)
{
    const auto result = runCommand({"xwininfo", "-id", hexId(window)});
    if (result.status != 0)
        return std::nullopt;
    WindowBox box;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        // Each pattern fits one line of the output and leaves its field alone on the others.
        std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &box.x);
        std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &box.y);
        std::sscanf(line.c_str(), "  Width: %d", &box.width);
        std::sscanf(line.c_str(), "  Height: %d", &box.height);
    }
    return box;
}

std::vector<ChildWindow> childWindows(std::uint32_t window)
{
    const auto result = runCommand({"xwininfo", "-children", "-id", hexId(window)});
    std::vector<ChildWindow> children;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        // "     0x1a00004 (has no name): ()  600x500+0+0  +101+122"
        ChildWindow child;
        // The inner search finds the gap before the last column, "+101+122", and the outer one the
        // gap before "600x500+0+0", whose offsets are relative to the parent. Searching from the
        // end keeps spaces in a title from mattering.
        const auto size = line.rfind("  ", line.rfind("  ") - 1);
        if (std::sscanf(line.c_str(), " 0x%x", &child.id) == 1 && size != std::string::npos &&
            std::sscanf(line.c_str() + size, " %dx%d+%d+%d", &child.box.width, &child.box.height,
                        &child.box.x, &child.box.y) == 4)
            children.push_back(child);
    }
    return children;
}

std::uint32_t rootWindow()
{
    const auto result = runCommand({"xwininfo", "-root"});
    unsigned id = 0;
    const auto at = result.output.find("Window id: 0x");
    if (at != std::string::npos)
        std::sscanf(result.output.c_str() + at, "Window id: 0x%x", &id);
    return id;
}

int xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command).status;
}

void waitForWindowManager(const std::string& probe)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt opens a new window, because one that was left unmapped may stay so. After
        // three attempts the function returns without reporting a failure.
        ChildProcess window({probe, "normal:100x100:Warm-up"});
        unsigned id = 0;
        if (!eventually([&] { return std::sscanf(window.output().c_str(), "window normal 0x%x", &id) == 1; }))
            continue;
        const bool shown = eventually(
            [&] {
                return runCommand({"xwininfo", "-id", hexId(id)}).output.find("IsViewable") !=
                       std::string::npos;
            },
            std::chrono::seconds(2));
        if (shown)
            return;
    }
}

} // namespace ovl::test
