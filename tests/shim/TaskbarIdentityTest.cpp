#include "GTestSupport.h"
#include "ProbeWindows.h"
#include "SpaceCopy.h"
#include "XDisplayTools.h"

#include "platform/AppRegistration.h"
#include "platform/DesktopEntry.h"

#include <cairo/cairo.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace ovl;
using namespace ovl::test;

namespace {

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG image of one colour, as the icon composer writes them into the copy's icon.
std::string filledPng(int side, double red, double green, double blue, double alpha = 1)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, red, green, blue, alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendTo, &png);
    cairo_surface_destroy(surface);
    return png;
}

std::string icnsEntry(const std::string& type, const std::string& data)
{
    const auto length = std::uint32_t(data.size() + 8);
    std::string bytes = type;
    for (int shift : {24, 16, 8, 0})
        bytes.push_back(char((length >> shift) & 0xff));
    return bytes + data;
}

// The numbers of a CARDINAL property as xprop prints them.
std::vector<std::uint64_t> windowNumbers(std::uint32_t window, const std::string& property)
{
    std::ostringstream id;
    id << "0x" << std::hex << window;
    // Every value as a number, not the picture xprop draws of an icon.
    const auto result = runCommand({"xprop", "-id", id.str(), "-f", property, "32c", " = $0+\n", property});
    std::vector<std::uint64_t> numbers;
    const auto equals = result.output.find('=');
    if (result.status != 0 || equals == std::string::npos)
        return numbers;
    std::istringstream in(result.output.substr(equals + 1));
    for (std::string word; std::getline(in, word, ',');) {
        char* end = nullptr;
        const std::uint64_t number = std::strtoull(word.c_str(), &end, 10);
        if (end == word.c_str())
            return {}; // not a list of numbers
        numbers.push_back(number);
    }
    return numbers;
}

class TaskbarIdentityTest : public IsolatedTest {
protected:
    static void SetUpTestSuite()
    {
        if (getenv("DISPLAY"))
            waitForWindowManager(OVL_XCB_PROBE);
    }
};

// Each copy's windows carry a class of their own, the one its desktop entry names, and
// its badged icon, so that taskbars show the copy apart from the original and from
// other Spaces; where the toolkit names an application, it names the copy's entry.
TEST_F(TaskbarIdentityTest, ACopysWindowsCarryItsEntrysClassAndIcon)
{
    OVL_REQUIRE_DISPLAY();
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    SpaceCopy other("7C9E6679-7425-40DE-944B-E07FC1F90AE7", "Home");
    const fs::path bundle = copy.launcherFolder().parent_path().parent_path();
    fs::create_directories(bundle / "Contents/Resources");
    std::ofstream(bundle / "Contents/Resources/OmbrivelIcon.icns", std::ios::binary)
        << "icns"
        << std::string(4, '\0') + icnsEntry("ic11", filledPng(32, 0x3B / 255.0, 0x8F / 255.0, 0xD9 / 255.0))
        << icnsEntry("ic12", filledPng(64, 0, 1, 0, 0.5));
    std::ofstream(bundle / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>CFBundleIdentifier</key><string>" << copy.space.copyBundleID() << "</string>"
        << "<key>CFBundleDisplayName</key><string>Probe \u00b7 Work</string>"
        << "<key>CFBundleExecutable</key><string>OVLLauncher</string></dict></plist>\n";
    ASSERT_EQ(platform::registerApplication(bundle), 0);
    const auto entry = platform::DesktopEntry::load(platform::desktopEntryFileFor(copy.space.copyBundleID()));
    ASSERT_TRUE(entry);
    const auto wmClass = entry->value("Desktop Entry", "StartupWMClass");
    ASSERT_EQ(wmClass, copy.space.copyBundleID());

    auto original =
        std::make_unique<ChildProcess>(std::vector<std::string>{OVL_XCB_PROBE, "normal:300x200:Plain"});
    auto probe =
        copy.start(OVL_XCB_PROBE, {"normal:300x200:Notes", "dialog:300x200:Find", "menu:200x150:Menu"});
    auto second = other.start(OVL_XCB_PROBE, {"normal:300x200:Notes"});
    const auto windows = windowsOf(*probe, 3);
    const auto originals = windowsOf(*original, 1);
    const auto others = windowsOf(*second, 1);
    ASSERT_EQ(windows.size(), 3u) << probe->output();
    ASSERT_EQ(originals.size(), 1u) << original->output();
    ASSERT_EQ(others.size(), 1u) << second->output();

    const std::string classOf = *wmClass + "\", \"" + *wmClass;
    for (const std::uint32_t window : {windows[0], windows[1]}) {
        EXPECT_TRUE(eventually([&] { return windowText(window, "WM_CLASS") == classOf; }))
            << windowText(window, "WM_CLASS").value_or("(none)");
        for (const char* idProperty : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"})
            EXPECT_TRUE(eventually([&] { return windowText(window, idProperty) == *wmClass; }))
                << idProperty << ": " << windowText(window, idProperty).value_or("(none)");
        // Both images of the icon file, each its size followed by its pixels: the Space
        // colour, then a half-transparent green whose colour stays whole (not multiplied
        // by its alpha, as X wants it).
        std::vector<std::uint64_t> icon;
        EXPECT_TRUE(eventually([&] { return (icon = windowNumbers(window, "_NET_WM_ICON")).size() > 3; }));
        ASSERT_EQ(icon.size(), 2 + 32 * 32 + 2 + 64 * 64u);
        EXPECT_EQ(icon[0], 32u);
        EXPECT_EQ(icon[1], 32u);
        EXPECT_EQ(icon[2], 0xff3b8fd9u);
        EXPECT_EQ(icon[2 + 32 * 32], 64u);
        const std::uint64_t translucent = icon[2 + 32 * 32 + 2];
        EXPECT_EQ(translucent & 0xffffff, 0x00ff00u) << std::hex << translucent;
        EXPECT_NEAR(double(translucent >> 24), 128, 1) << std::hex << translucent;
    }
    EXPECT_EQ(windowText(windows[2], "WM_CLASS"), "probe\", \"Probe") << "a menu is no window of the taskbar";
    EXPECT_EQ(windowText(originals[0], "WM_CLASS"), "probe\", \"Probe") << "the original keeps its own";
    EXPECT_EQ(windowNumbers(originals[0], "_NET_WM_ICON"), (std::vector<std::uint64_t>{1, 1, 0xff000000u}));
    EXPECT_EQ(windowText(originals[0], "_GTK_APPLICATION_ID"), "com.example.Probe");
    const std::string otherClass = other.space.copyBundleID();
    EXPECT_TRUE(eventually([&] {
        return windowText(others[0], "WM_CLASS") == otherClass + "\", \"" + otherClass;
    })) << "another Space, a class of its own: "
        << windowText(others[0], "WM_CLASS").value_or("(none)");
    EXPECT_EQ(windowNumbers(others[0], "_NET_WM_ICON"), (std::vector<std::uint64_t>{1, 1, 0xff000000u}))
        << "a copy without an icon file keeps the app's";
}

// The threads of a running process.
std::size_t threadsOf(pid_t pid)
{
    std::error_code error;
    const fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    return error ? 0 : std::size_t(std::distance(tasks, fs::directory_iterator()));
}

// Whether a running process has mapped the library's body (beyond the part every
// program of a copy preloads).
bool mapsLibraryBody(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libOVLShimBody") != std::string::npos)
            return true;
    return false;
}

// The library watches a copy's windows from its own thread and X connection, started
// when the app shows a window: a program of the copy that only asks the server
// something (as short-lived tools do) gets neither, nor the library's body, while one
// with a window does.
TEST_F(TaskbarIdentityTest, OnlyAProgramThatShowsAWindowStartsTheLibrarysWatch)
{
    OVL_REQUIRE_DISPLAY();
    SpaceCopy copy("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    auto tool = copy.start(OVL_XCB_PROBE, {});
    ASSERT_TRUE(eventually([&] { return tool->output().find("ready") != std::string::npos; }))
        << tool->output();
    // The probe has read events and waits for more: a watch would have started by now.
    EXPECT_EQ(threadsOf(tool->pid()), 1u) << "a program without windows runs no thread of the library's";
    EXPECT_FALSE(mapsLibraryBody(tool->pid()));

    auto shown = copy.start(OVL_XCB_PROBE, {"normal:300x200:Notes"});
    ASSERT_EQ(windowsOf(*shown, 1).size(), 1u) << shown->output();
    EXPECT_TRUE(eventually([&] { return threadsOf(shown->pid()) > 1; }))
        << "the window's program is watched: " << threadsOf(shown->pid()) << " threads";
    EXPECT_TRUE(mapsLibraryBody(shown->pid()));
    EXPECT_EQ(threadsOf(tool->pid()), 1u);
}

} // namespace
