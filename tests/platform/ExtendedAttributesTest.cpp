/*
 * Checks the listing and recursive clearing of extended attributes on real files in a temporary
 * folder. Each test sets attributes directly with setxattr, calls
 * clearExtendedAttributesRecursively, then reads the result back with extendedAttributeNames. The
 * two failure tests expect a FileError that carries the system's errno. The file system under the
 * temporary folder has to support attributes in the user namespace.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "platform/ExtendedAttributes.h"
#include "platform/FileError.h"

#include <sys/xattr.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

void tag(const fs::path& path, const char* name)
{
    // Flags of 0 create the attribute or replace one of the same name.
    ASSERT_EQ(::setxattr(path.c_str(), name, "1", 1, 0), 0) << path << ": " << name;
}

class ExtendedAttributesTest : public test::IsolatedTest {};

TEST_F(ExtendedAttributesTest, ClearsEveryLevelOfATree)
{
    const fs::path top = m_env.makeFolder("App.app");
    const fs::path inner = m_env.writeFile("App.app/Contents/MacOS/app", "x");
    // The target is relative to Contents, so the link leads to the inner file.
    fs::create_symlink("MacOS/app", top / "Contents/link");
    tag(top, "user.com.apple.quarantine");
    tag(top / "Contents", "user.a");
    tag(inner, "user.b");
    tag(inner, "user.c");
    ASSERT_EQ(platform::extendedAttributeNames(inner), (std::vector<std::string>{"user.b", "user.c"}));

    platform::clearExtendedAttributesRecursively(top);

    // A cleared tree keeps no name on the folders, the file or the link.
    for (const fs::path& p : {top, top / "Contents", inner, top / "Contents/link"})
        EXPECT_TRUE(platform::extendedAttributeNames(p).empty()) << p;
    EXPECT_EQ(test::readFile(inner), "x") << "contents stay";
}

TEST_F(ExtendedAttributesTest, ClearsASingleFile)
{
    const fs::path file = m_env.writeFile("f", "x");
    tag(file, "user.x");
    platform::clearExtendedAttributesRecursively(file);
    EXPECT_TRUE(platform::extendedAttributeNames(file).empty());
}

TEST_F(ExtendedAttributesTest, MissingPathFails)
{
    try {
        platform::clearExtendedAttributesRecursively(m_env.root() / "absent");
        FAIL();
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
}

TEST_F(ExtendedAttributesTest, FileOfAnotherUserFails)
{
    const fs::path file = m_env.writeFile("theirs/file", "x");
    tag(file, "user.x");
    test::openToOthers(m_env.root().string());
    // The lambda's result tells the outcomes apart: 0 for a refusal by permission, 2 for a
    // FileError with another code, 1 when clearing reported success.
    const int result = test::runWithoutPrivileges([&] {
        try {
            platform::clearExtendedAttributesRecursively(file.parent_path());
        } catch (const platform::FileError& error) {
            return error.code() == EACCES || error.code() == EPERM ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    // The refused call must leave the attribute in place.
    EXPECT_EQ(platform::extendedAttributeNames(file), std::vector<std::string>{"user.x"});
}

} // namespace
