/*
 * Runs codesign, ditto and lsregister through SystemTools::standard() and checks the few kinds of
 * call they accept in the test setup. The tests look at exit statuses and at the effect on disk,
 * such as a seal that verifies or an archive that unpacks. In these cases status 1 means that the
 * work failed, and 2 that the arguments were not accepted.
 */
#include "GTestSupport.h"

#include "builder/SystemTools.h"
#include "platform/CodeSeal.h"

using namespace ovl;
using ovl::test::readFile;
namespace fs = std::filesystem;

namespace {

class ToolStandInTest : public ovl::test::IsolatedTest {};

TEST_F(ToolStandInTest, CodesignStandInSealsAdHocAndRefusesAnythingElse)
{
    const SystemTools tools = SystemTools::standard();
    // makeFolder returns the deepest folder, MacOS, so two steps up give A.app.
    const fs::path bundle = m_env.makeFolder("A.app/Contents/MacOS").parent_path().parent_path();
    m_env.writeFile("A.app/Contents/MacOS/a", "program");

    const auto sealed = tools.runSynchronously(
        SystemTool::codesign, {"--force", "--deep", "--sign", "-", "--timestamp=none", bundle});
    EXPECT_EQ(sealed.status, 0);
    EXPECT_EQ(sealed.combinedOutput(), "");
    EXPECT_TRUE(platform::verifyBundleSeal(bundle).valid());
    // Both texts are seven bytes long, so the file's size alone could not give the change away.
    m_env.writeFile("A.app/Contents/MacOS/a", "changed");
    EXPECT_FALSE(platform::verifyBundleSeal(bundle).valid());

    const auto identity =
        tools.runSynchronously(SystemTool::codesign, {"--force", "--sign", "Developer ID", bundle.string()});
    EXPECT_EQ(identity.status, 1);
    EXPECT_EQ(Shell::Failure("codesign", identity).errorDescription(),
              "codesign failed: Developer ID: no identity found");
    EXPECT_EQ(tools.runSynchronously(SystemTool::codesign, {"--force", bundle.string()}).status, 2);
    EXPECT_EQ(tools.runSynchronously(SystemTool::codesign, {"--verify", bundle.string()}).status, 2);

    // A bundle that cannot be sealed fails with the reason as the last line.
    const auto missing = tools.runSynchronously(
        SystemTool::codesign, {"--force", "--sign", "-", (m_env.root() / "gone.app").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.error.empty());
}

TEST_F(ToolStandInTest, DittoStandInZipsWithItsParentAndUnpacks)
{
    const SystemTools tools = SystemTools::standard();
    m_env.writeFile("Space/Data/file.txt", "data");
    const fs::path archive = m_env.root() / "backup.zip";
    EXPECT_EQ(tools
                  .runSynchronously(SystemTool::ditto, {"-c", "-k", "--sequesterRsrc", "--keepParent",
                                                        (m_env.root() / "Space").string(), archive.string()})
                  .status,
              0);
    // Neither Restored nor new exists yet, so unpacking has to make both. --keepParent stored the
    // Space folder itself, which is why the file comes back under Space/Data.
    const fs::path unpacked = m_env.root() / "Restored/new";
    EXPECT_EQ(
        tools.runSynchronously(SystemTool::ditto, {"-x", "-k", archive.string(), unpacked.string()}).status,
        0);
    EXPECT_EQ(readFile(unpacked / "Space/Data/file.txt"), "data");

    const auto damaged = tools.runSynchronously(
        SystemTool::ditto, {"-x", "-k", m_env.writeFile("bad.zip", "not a zip").string(), unpacked.string()});
    EXPECT_EQ(damaged.status, 1);
    // The first "ditto" comes from Shell::Failure, the second from the tool's own error line.
    EXPECT_TRUE(Shell::Failure("ditto", damaged).errorDescription().starts_with("ditto failed: ditto: "));
    EXPECT_EQ(tools.runSynchronously(SystemTool::ditto, {"-x", archive.string()}).status, 2);
}

TEST_F(ToolStandInTest, LsregisterStandInTakesOnlyUnregistering)
{
    const SystemTools tools = SystemTools::standard();
    // X.app was never made: unregistering a bundle that is already gone counts as success.
    EXPECT_EQ(
        tools.runSynchronously(SystemTool::lsregister, {"-u", (m_env.root() / "X.app").string()}).status, 0);
    EXPECT_EQ(tools.runSynchronously(SystemTool::lsregister, {"-f", "X.app"}).status, 2);
    EXPECT_FALSE(tools.isAvailable(SystemTool::iconutil));
}

} // namespace
