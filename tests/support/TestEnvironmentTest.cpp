/*
 * Checks that a TestEnvironment redirects the process environment while it lives, then restores
 * the variables and removes its tree when destroyed.
 */
#include "GTestSupport.h"

#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(TestEnvironmentTest, IsolatesHomeAndRestoresEverythingAfterwards)
{
    // getenv returns null for an unset HOME, and a std::string cannot be built from null, so unset
    // is read as empty.
    const std::string homeBefore = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("OVL_ROOT", "/previous", 1);
    fs::path root;
    {
        ovl::test::TestEnvironment env;
        root = env.root();
        EXPECT_EQ(std::getenv("HOME"), env.home().string());
        EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), env.configHome().string());
        EXPECT_EQ(std::getenv("XDG_DATA_HOME"), env.dataHome().string());
        EXPECT_EQ(std::getenv("XDG_CACHE_HOME"), env.cacheHome().string());
        EXPECT_EQ(std::getenv("OVL_ROOT"), env.ovlRoot().string());
        EXPECT_TRUE(fs::path(std::getenv("OVL_ROOT")).is_absolute());
        env.setVariable("OVL_API_URL", "http://127.0.0.1:1");
        // A read-only folder left by a test must not keep the tree from going.
        const fs::path locked = env.makeFolder("locked/deeper");
        // Written before the chmod calls, since mode 0500 stops an ordinary user from adding
        // entries to a folder.
        env.writeFile("locked/deeper/file", "x");
        ::chmod(locked.c_str(), 0500);
        ::chmod(locked.parent_path().c_str(), 0500);
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", homeBefore);
    EXPECT_STREQ(std::getenv("OVL_ROOT"), "/previous");
    // It had no value when env saved it, so restoring means unsetting.
    EXPECT_EQ(std::getenv("OVL_API_URL"), nullptr);
    ::unsetenv("OVL_ROOT");
}
