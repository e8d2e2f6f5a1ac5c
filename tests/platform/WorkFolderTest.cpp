#include "ChildProcess.h"
#include "GTestSupport.h"

#include "platform/WorkFolder.h"

#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class WorkFolderTest : public test::IsolatedTest {};

TEST_F(WorkFolderTest, WorkOfARunningOperationStaysAndThatOfAKilledOneGoes)
{
    const fs::path folder = m_env.root() / "Support/Import";
    const fs::path work = folder / "ABCD1234/Top/Data";
    // An operation in another process, cut off as by a power loss or kill -9.
    test::ForkedProcess restore([&] {
        const platform::WorkFolderClaim claim(folder);
        fs::create_directories(work);
        for (;;)
            ::pause();
    });
    ASSERT_TRUE(test::eventually([&] { return fs::is_directory(work); }, std::chrono::seconds(30)));
    EXPECT_FALSE(platform::clearUnclaimedWorkFolder(folder));
    EXPECT_TRUE(fs::is_directory(work)) << "a running operation keeps its work";

    restore.kill();
    EXPECT_TRUE(platform::clearUnclaimedWorkFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder)) << "the folder itself stays";
    EXPECT_TRUE(fs::is_empty(folder)) << "what the killed operation left goes";

    // A claim of this process counts as much as one of another; a missing folder is clear.
    {
        const platform::WorkFolderClaim claim(folder);
        m_env.writeFile("Support/Import/EF567890/space.json", "{}");
        EXPECT_FALSE(platform::clearUnclaimedWorkFolder(folder));
    }
    EXPECT_TRUE(platform::clearUnclaimedWorkFolder(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(platform::clearUnclaimedWorkFolder(m_env.root() / "Support/Building"));
}

} // namespace
