/*
 * Starts the X probe inside a SpaceCopy and judges the label from outside, through window
 * properties and screenshots. Each test lists the windows the probe should open, takes their ids
 * from windowsOf, and waits with eventually, because tagging and painting happen some time after
 * the windows exist. A label has two parts that are checked apart: the tag at the end of the title
 * and a strip in the Space's colour over the window's top rows. Where something must not happen
 * there is nothing to wait for, so those tests sleep for a fixed time first.
 */
#include "GTestSupport.h"
#include "ProbeWindows.h"
#include "SpaceCopy.h"
#include "XDisplayTools.h"

#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace ovl;
using namespace ovl::test;

namespace {

// The middle dot U+00B7 is also a Latin-1 character, so the same tag can be expected in WM_NAME as
// in _NET_WM_NAME.
const std::string kTag = " \u00b7 Work";

class TitleBarLabelTest : public IsolatedTest {
protected:
    static void SetUpTestSuite()
    {
        // This runs before any SetUp, so OVL_REQUIRE_DISPLAY has not had its say yet; without a
        // display the warm-up would only use up its three attempts.
        if (getenv("DISPLAY"))
            waitForWindowManager(OVL_XCB_PROBE);
    }

    void SetUp() override
    {
        OVL_REQUIRE_DISPLAY();
        copy = std::make_unique<SpaceCopy>("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
        copy->space.options.showInTitleBar = true;
    }

    // Made anew for each test, so a changed name or environment does not reach the next one. It
    // outlives the probes, which are locals of the test bodies.
    std::unique_ptr<SpaceCopy> copy;
};

TEST_F(TitleBarLabelTest, OrdinaryWindowsGetStripAndTagOthersStayPlain)
{
    // Each argument reads kind:WIDTHxHEIGHT:title, and the checks below rely on windows coming in
    // this order. The last one is 150 pixels wide, below the 160 a label needs.
    auto probe =
        copy->start(OVL_XCB_PROBE, {"normal:400x300:Notes", "dialog:300x200:Find", "utility:300x200:Tools",
                                    "sheet:300x200:Save", "menu:200x150:Menu", "normal:150x200:Narrow"});
    auto windows = windowsOf(*probe, 6);
    ASSERT_EQ(windows.size(), 6u) << probe->output();

    ASSERT_TRUE(eventually([&] { return windowText(windows[0], "_NET_WM_NAME") == "Notes" + kTag; }))
        << windowText(windows[0], "_NET_WM_NAME").value_or("(none)") << "\n"
        << probe->output();
    EXPECT_EQ(windowText(windows[0], "WM_NAME"), "Notes" + kTag) << "Latin-1 title tagged too";

    const auto box = windowBox(windows[0]);
    ASSERT_TRUE(box);
    // The window manager shows the windows a moment after they are tagged.
    ASSERT_TRUE(eventually([&] {
        // The last window must be on screen too, since a single screenshot serves all the checks
        // below. Its probe point is at row 10, beneath where a strip would be, so it is white with
        // or without one.
        const auto last = windowBox(windows.back());
        Screenshot shot;
        return last && shot.at(box->x + 1, box->y + 1) == kSpaceColor &&
               shot.at(last->x + 10, last->y + 10) == kWhite;
    }));
    Screenshot shot;
    // For the 400 pixel window these are columns 0, 200 and 399, so a strip that stops short of
    // either edge fails.
    for (int x : {0, box->width / 2, box->width - 1})
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(shot.at(box->x + x, box->y + y), kSpaceColor)
                << describe(shot.at(box->x + x, box->y + y));
    EXPECT_EQ(shot.at(box->x + 10, box->y + 3), kWhite) << "the strip is three pixels high";

    // Dialog, utility panel, sheet, menu and the narrow window keep their own look.
    const std::vector<std::string> plainTitles = {"Find", "Tools", "Save", "Menu", "Narrow"};
    // Title i belongs to windows[i + 1], because windows[0] is the labelled "Notes". Row 1 would
    // show the Space's colour if the window had a strip.
    for (std::size_t i = 0; i < plainTitles.size(); ++i) {
        const auto other = windowBox(windows[i + 1]);
        ASSERT_TRUE(other);
        EXPECT_EQ(shot.at(other->x + 10, other->y + 1), kWhite) << plainTitles[i];
        EXPECT_EQ(windowText(windows[i + 1], "_NET_WM_NAME"), plainTitles[i]);
    }
}

TEST_F(TitleBarLabelTest, ADialogOfNoOtherWindowIsLabelled)
{
    // Such as a setup wizard or a server list shown before the main window: nothing else
    // beside it says which Space it is.
    auto probe = copy->start(OVL_XCB_PROBE, {"alone:300x200:Setup"});
    auto windows = windowsOf(*probe, 1);
    ASSERT_EQ(windows.size(), 1u) << probe->output();
    const std::uint32_t window = windows[0];
    EXPECT_TRUE(eventually([&] { return windowText(window, "_NET_WM_NAME") == "Setup" + kTag; }))
        << windowText(window, "_NET_WM_NAME").value_or("(none)");
    // The box is read again on every try, as the window may still be placed or moved while this
    // waits.
    EXPECT_TRUE(eventually([&] {
        const auto box = windowBox(window);
        return box && Screenshot().at(box->x + 10, box->y + 1) == kSpaceColor;
    }));
}

TEST_F(TitleBarLabelTest, NarrowWindowIsLabelledOnceWideEnough)
{
    auto probe = copy->start(OVL_XCB_PROBE, {"normal:150x200:Narrow"});
    auto windows = windowsOf(*probe, 1);
    ASSERT_EQ(windows.size(), 1u) << probe->output();
    const std::uint32_t window = windows[0];
    // A missing tag gives no event to wait for, so the library gets two seconds in which it could
    // have added one.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(windowText(window, "_NET_WM_NAME"), "Narrow") << "under 160 pixels";

    ASSERT_EQ(xdotool({"windowsize", std::to_string(window), "300", "200"}), 0);
    EXPECT_TRUE(eventually([&] { return windowText(window, "_NET_WM_NAME") == "Narrow" + kTag; }));
    EXPECT_TRUE(eventually([&] {
        const auto box = windowBox(window);
        Screenshot shot;
        // Column 250 lies outside the old width of 150, so the colour there proves that the strip
        // grew with the window. The width check keeps a box from before the resize from counting.
        return box && box->width == 300 && shot.at(box->x + 250, box->y + 1) == kSpaceColor;
    })) << "the strip follows the new width";
}

TEST_F(TitleBarLabelTest, RetitledWindowIsTaggedOnceAgain)
{
    auto probe = copy->start(OVL_XCB_PROBE, {"normal:400x300:Notes"});
    auto windows = windowsOf(*probe, 1);
    ASSERT_EQ(windows.size(), 1u) << probe->output();
    const std::uint32_t window = windows[0];
    ASSERT_TRUE(eventually([&] { return windowText(window, "_NET_WM_NAME") == "Notes" + kTag; }));

    // This replaces the whole title, tag included, so the tag has to be put on a second time.
    ASSERT_EQ(xdotool({"set_window", "--name", "Draft", std::to_string(window)}), 0);
    EXPECT_TRUE(eventually([&] { return windowText(window, "_NET_WM_NAME") == "Draft" + kTag; }));
    // Writing the tag is itself a title change. If the library answered its own write, the title
    // would become "Draft" with two tags, and this pause leaves time for that to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(windowText(window, "_NET_WM_NAME"), "Draft" + kTag) << "never tagged twice";
    EXPECT_EQ(windowText(window, "WM_NAME"), "Draft" + kTag);
}

TEST_F(TitleBarLabelTest, ClicksOnTheStripReachTheApp)
{
    auto probe = copy->start(OVL_XCB_PROBE, {"normal:400x300:Notes"});
    auto windows = windowsOf(*probe, 1);
    ASSERT_EQ(windows.size(), 1u) << probe->output();
    const std::uint32_t window = windows[0];
    ASSERT_TRUE(eventually([&] { return windowText(window, "_NET_WM_NAME") == "Notes" + kTag; }));
    const auto box = windowBox(window);
    ASSERT_TRUE(box);

    // Row 1 is inside the three rows of the strip.
    ASSERT_EQ(xdotool({"mousemove", std::to_string(box->x + 50), std::to_string(box->y + 1), "click", "1"}),
              0);
    char expected[64];
    // The probe's line carries the window's id and the position inside it. Getting back 50 and 1,
    // the offsets clicked, shows that the app's own window received the click with unshifted
    // coordinates.
    std::snprintf(expected, sizeof expected, "button 0x%x 50 1", window);
    EXPECT_TRUE(eventually([&] { return probe->output().find(expected) != std::string::npos; }))
        << probe->output();
}

TEST_F(TitleBarLabelTest, SwitchOffOrEmptyNameLeaveTheirPartOut)
{
    copy->extraEnvironment["OVL_TITLEBAR"] = "true";
    auto off = copy->start(OVL_XCB_PROBE, {"normal:400x300:Plain"});
    auto offWindows = windowsOf(*off, 1);
    ASSERT_EQ(offWindows.size(), 1u) << off->output();

    // The first probe is already running with the variable set; removing it here lets the second
    // one differ only by its empty name.
    copy->extraEnvironment.erase("OVL_TITLEBAR");
    copy->space.name = "";
    auto unnamed = copy->start(OVL_XCB_PROBE, {"normal:400x300:Unnamed"});
    auto unnamedWindows = windowsOf(*unnamed, 1);
    ASSERT_EQ(unnamedWindows.size(), 1u) << unnamed->output();

    ASSERT_TRUE(eventually([&] {
        const auto box = windowBox(unnamedWindows[0]);
        Screenshot shot;
        return box && shot.at(box->x + 10, box->y + 1) == kSpaceColor;
    })) << "an empty name still gives the strip";
    // The strip is already there, so this gives a wrongly added tag time to appear before both
    // titles are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_EQ(windowText(unnamedWindows[0], "_NET_WM_NAME"), "Unnamed");
    EXPECT_EQ(windowText(offWindows[0], "_NET_WM_NAME"), "Plain");
    const auto box = windowBox(offWindows[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ(Screenshot().at(box->x + 10, box->y + 1), kWhite);
}

} // namespace
