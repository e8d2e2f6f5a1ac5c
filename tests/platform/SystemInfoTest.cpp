#include "platform/SystemInfo.h"
#include "GTestSupport.h"
#include "platform/Environment.h"
#include "platform/SystemSettings.h"

#include <sys/stat.h>

using namespace ovl::platform;

using SystemInfoTest = ovl::test::IsolatedTest;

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
        auto file = m_env.writeFile("os-release", c.contents);
        EXPECT_EQ(operatingSystemVersionID(file), c.version) << c.contents;
    }
    EXPECT_EQ(operatingSystemVersionID(m_env.root() / "missing"), std::nullopt);
    // This machine names its version.
    EXPECT_TRUE(operatingSystemVersionID());
}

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

TEST_F(SystemInfoTest, HardwareModelIsTheFirmwaresProductName)
{
    EXPECT_EQ(hardwareModelName(m_env.writeFile("a", "ThinkPad X1 Carbon Gen 9\n")),
              "ThinkPad X1 Carbon Gen 9");
    EXPECT_EQ(hardwareModelName(m_env.writeFile("b", std::string("Model\0tail", 10))), "Model");
    EXPECT_EQ(hardwareModelName(m_env.writeFile("c", "\n")), std::nullopt);
    EXPECT_EQ(hardwareModelName(m_env.root() / "missing"), std::nullopt);
}

TEST_F(SystemInfoTest, ProgramsAreFoundOnPathOnly)
{
    auto program = m_env.writeFile("bin/tool", "#!/bin/sh\n");
    m_env.writeFile("other/plain", "not executable");
    ::chmod(program.c_str(), 0755);
    m_env.setVariable("PATH", ":relative:" + (m_env.root() / "other").string() + ":" +
                                  (m_env.root() / "bin").string());
    EXPECT_EQ(findProgramOnPath("tool"), program);
    EXPECT_EQ(findProgramOnPath("plain"), std::nullopt);
    EXPECT_EQ(findProgramOnPath("bin/tool"), std::nullopt);
    EXPECT_EQ(findProgramOnPath(""), std::nullopt);
}
