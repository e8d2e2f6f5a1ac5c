/*
 * Checks the functions that describe the machine and the session against inputs made in the test's
 * own folder and environment: os-release files, firmware folders, session variables and a private
 * PATH. Most tests run a table of cases through one function and print the input of a case that
 * fails. A missing version, name, model or program is expected as nullopt, while an unknown
 * desktop or display server is an empty string.
 */
#include "platform/SystemInfo.h"
#include "GTestSupport.h"
#include "platform/Environment.h"
#include "platform/SystemSettings.h"

#include <sys/stat.h>
#include <sys/utsname.h>

using namespace ovl::platform;

using SystemInfoTest = ovl::test::IsolatedTest;

// The value may be bare, in double quotes or in single quotes, and a backslash escape inside
// double quotes is resolved, so 1\"2 reads as 1"2. An empty value counts as none.
TEST_F(SystemInfoTest, OperatingSystemVersionComesFromOsRelease)
{
    const struct {
        const char* contents;
        std::optional<std::string> version;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", "12"},
        {"VERSION_ID=22.04\n", "22.04"},
        {"VERSION_ID='3.19.1'\n", "3.19.1"},
        {"VERSION_ID=\"1\\\"2\"\n", "1\"2"},
        {"ID=arch\nBUILD_ID=rolling\n", std::nullopt},
        {"VERSION_ID=\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases share one path, so an answer remembered from an earlier call would fail the
        // next case.
        auto file = m_env.writeFile("os-release", c.contents);
        EXPECT_EQ(operatingSystemVersionID(file), c.version) << c.contents;
    }
    EXPECT_EQ(operatingSystemVersionID(m_env.root() / "missing"), std::nullopt);
    // This machine names its version.
    EXPECT_TRUE(operatingSystemVersionID());
}

// An empty PRETTY_NAME falls through to NAME, and a key has to match whole: PRETTY_NAME_EXTRA is
// not taken for PRETTY_NAME. ID is no substitute for either.
TEST_F(SystemInfoTest, OperatingSystemNameIsThePrettyNameElseTheName)
{
    const struct {
        const char* contents;
        std::optional<std::string> name;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nPRETTY_NAME=\n", "Fedora"},
        {"PRETTY_NAME_EXTRA=x\nNAME='Arch Linux'\n", "Arch Linux"},
        {"ID=alpine\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(operatingSystemName(m_env.writeFile("os-release", c.contents)), c.name) << c.contents;
    EXPECT_EQ(operatingSystemName(m_env.root() / "missing"), std::nullopt);
}

// The maker goes before the product unless the product already starts with it, whatever the case
// of the letters: "dell inc." and "Dell Inc. XPS" give "Dell Inc. XPS". A maker without a product
// gives no model.
TEST_F(SystemInfoTest, HardwareModelIsTheFirmwaresMakerAndProductName)
{
    // The string built with length 10 keeps its NUL and the four letters after it; the model has
    // to end at the NUL.
    const struct {
        std::optional<std::string> vendor;
        std::optional<std::string> product;
        std::optional<std::string> model;
    } cases[] = {
        {"LENOVO\n", "ThinkPad X1 Carbon Gen 9\n", "LENOVO ThinkPad X1 Carbon Gen 9"},
        {std::nullopt, "ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
        {"Dell Inc.\n", "Dell Inc. XPS 13 9310\n", "Dell Inc. XPS 13 9310"},
        {"dell inc.", "Dell Inc. XPS", "Dell Inc. XPS"},
        {"\n", std::string("Model\0tail", 10), "Model"},
        {"QEMU\n", "\n", std::nullopt},
        {"QEMU\n", std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a new folder, so a file written for an earlier case cannot stand in for
        // one that this case leaves out.
        const auto folder = m_env.makeFolder("dmi" + std::to_string(n++));
        if (c.vendor)
            m_env.writeFile(folder / "sys_vendor", *c.vendor);
        if (c.product)
            m_env.writeFile(folder / "product_name", *c.product);
        EXPECT_EQ(hardwareModelName(folder), c.model)
            << c.vendor.value_or("-") << " " << c.product.value_or("-");
    }
    EXPECT_EQ(hardwareModelName(m_env.root() / "missing"), std::nullopt);
}

TEST_F(SystemInfoTest, KernelIsNamedAsUnameNamesIt)
{
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(kernelName(), std::string(names.sysname) + " " + names.release);
}

TEST_F(SystemInfoTest, DesktopSessionComesFromTheSessionEnvironment)
{
    using V = std::optional<std::string>;
    const struct {
        V currentDesktop, sessionType, waylandDisplay, display;
        std::string desktop, server;
    } cases[] = {
        {"GNOME", "wayland", "wayland-0", ":0", "GNOME", "Wayland"},
        {"KDE", "x11", std::nullopt, ":0", "KDE", "X11"},
        // The session type wins over a display a nested program could reach.
        {"XFCE", "x11", "wayland-0", ":0", "XFCE", "X11"},
        // Without a usable session type, the display a program would reach says it.
        {"ubuntu:GNOME", std::nullopt, "wayland-0", ":0", "ubuntu:GNOME", "Wayland"},
        {std::nullopt, "tty", "", ":1", "", "X11"},
        {std::nullopt, "unspecified", std::nullopt, std::nullopt, "", ""},
    };
    // All four variables are set for every case, so neither the case before nor the session
    // running the tests has a say. An empty WAYLAND_DISPLAY counts as none: with "tty" and DISPLAY
    // ":1" the answer is X11.
    for (const auto& c : cases) {
        m_env.setVariable("XDG_CURRENT_DESKTOP", c.currentDesktop);
        m_env.setVariable("XDG_SESSION_TYPE", c.sessionType);
        m_env.setVariable("WAYLAND_DISPLAY", c.waylandDisplay);
        m_env.setVariable("DISPLAY", c.display);
        const SessionDisplay session = desktopSession();
        EXPECT_EQ(session.desktop, c.desktop) << c.currentDesktop.value_or("-");
        EXPECT_EQ(session.displayServer, c.server) << c.sessionType.value_or("-");
    }
}

TEST_F(SystemInfoTest, ProgramsAreFoundOnPathOnly)
{
    auto program = m_env.writeFile("bin/tool", "#!/bin/sh\n");
    m_env.writeFile("other/plain", "not executable");
    ::chmod(program.c_str(), 0755);
    // The empty and the relative entry come first and must not stop the search. The folder with
    // the plain file shows that a file without the execute bit is passed over.
    m_env.setVariable("PATH", ":relative:" + (m_env.root() / "other").string() + ":" +
                                  (m_env.root() / "bin").string());
    EXPECT_EQ(findProgramOnPath("tool"), program);
    EXPECT_EQ(findProgramOnPath("plain"), std::nullopt);
    // A name with a slash is not looked up, although bin/tool exists below the test's root. An
    // empty name joined to an entry would give the folder itself.
    EXPECT_EQ(findProgramOnPath("bin/tool"), std::nullopt);
    EXPECT_EQ(findProgramOnPath(""), std::nullopt);
}
