/*
 * Checks which file named by APPIMAGE is offered for the trash, and that moving to the trash takes
 * a single regular file and refuses the rest. The first test needs root to make files of different
 * owners, then asks the question in a child process without privileges. The second looks at the
 * trash folder and at what is left in place afterwards.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "platform/FileError.h"
#include "platform/Trash.h"

#include <pwd.h>
#include <unistd.h>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

class TrashTest : public test::IsolatedTest {
protected:
    // Which of the candidates APPIMAGE may name the child, running as an ordinary
    // user, is offered: one bit per candidate, in order.
    int offeredWithoutPrivileges(const std::vector<std::string>& candidates)
    {
        // The child runs as another user and has to be able to reach the files below the test's
        // root.
        test::openToOthers(m_env.root().string());
        return test::runWithoutPrivileges([&] {
            int offered = 0;
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                ::setenv("APPIMAGE", candidates[i].c_str(), 1);
                const auto file = platform::trashableProgramFile();
                // Only the very path that was asked about counts; an offer of some other file
                // leaves the bit clear.
                if (file && *file == candidates[i])
                    offered |= 1 << i;
            }
            return offered;
        });
    }

    // Changes the owner of a link itself and not of its target. If the system has no user
    // "nobody", the customary number 65534 is used. A failed ASSERT_EQ leaves only this helper, so
    // the calling test goes on.
    static void giveToNobody(const fs::path& path)
    {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_EQ(::lchown(path.c_str(), nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534),
                  0);
    }
};

TEST_F(TrashTest, OnlyAProgramFileOfTheUsersInTheHomeFolderIsOffered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs root";
    const fs::path program = m_env.writeFile(m_env.home() / "Apps" / "Ombrivel.AppImage", "program");
    const fs::path outside = m_env.writeFile("elsewhere/Ombrivel.AppImage", "program");
    const fs::path folder = m_env.makeFolder(m_env.home() / "Ombrivel");
    const fs::path link = m_env.home() / "Linked.AppImage";
    fs::create_symlink(program, link);
    // Not in the list handed over below, so it stays root's and is refused for its owner alone.
    const fs::path someoneElses = m_env.writeFile(m_env.home() / "Root.AppImage", "program");
    for (const fs::path& path : {program, outside, folder, link})
        giveToNobody(path);

    ::setenv("APPIMAGE", program.c_str(), 1);
    EXPECT_EQ(platform::trashableProgramFile(), std::nullopt) << "never offered to root";
    ::unsetenv("APPIMAGE");

    const int offered =
        offeredWithoutPrivileges({program.string(), outside.string(), folder.string(), link.string(),
                                  someoneElses.string(), "home/Apps/Ombrivel.AppImage", ""});
    // Bit 0 is the program file. Were the link, fourth in the list, offered as well, the result
    // would be 1 + 8 = 9.
    EXPECT_EQ(offered, 1) << "only the program file itself";
}

TEST_F(TrashTest, MovesOneFileAndNothingElse)
{
    const fs::path program = m_env.writeFile(m_env.home() / "Apps" / "Ombrivel.AppImage", "program");
    platform::moveFileToTrash(program);
    EXPECT_FALSE(fs::exists(program));
    EXPECT_EQ(test::readFile(m_env.dataHome() / "Trash" / "files" / "Ombrivel.AppImage"), "program");
    EXPECT_TRUE(fs::exists(m_env.dataHome() / "Trash" / "info" / "Ombrivel.AppImage.trashinfo"));

    const fs::path target = m_env.writeFile(m_env.home() / "target", "kept");
    const fs::path link = m_env.home() / "link";
    fs::create_symlink(target, link);
    const fs::path folder = m_env.makeFolder(m_env.home() / "Folder");
    // The link is refused although it points to a regular file. Each kind of refusal has its own
    // error code.
    const std::vector<std::pair<fs::path, int>> refused = {
        {link, EPERM}, {folder, EISDIR}, {m_env.home() / "missing", ENOENT}};
    for (const auto& [path, code] : refused) {
        try {
            platform::moveFileToTrash(path);
            // Reached only if nothing was thrown. It records the failure and lets the loop try the
            // remaining paths.
            ADD_FAILURE() << path << " was moved";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.code(), code) << path;
        }
    }
    // Refusing must leave everything in place: the link, the file it points to and the folder.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readFile(target), "kept");
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
