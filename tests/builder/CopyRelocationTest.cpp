#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "FolderSnapshot.h"
#include "GTestSupport.h"

#include "builder/CopyRelocation.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/AppRegistration.h"
#include "platform/DesktopEntry.h"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// The home an earlier version left: copies in ~/Applications/Ombrivel, each
// registered with the desktop there.
class CopyRelocationTest : public test::IsolatedTest {
protected:
    void SetUp() override { m_env.setVariable("OVL_ROOT", std::nullopt); }

    fs::path earlier() const { return m_env.home() / "Applications/Ombrivel"; }

    struct Copy {
        std::string name;
        Uuid id;
        std::string bundleID() const { return "com.quillfen.Ombrivel.space." + id.toString().substr(0, 8); }
    };

    fs::path write(const Copy& copy, const fs::path& folder) const
    {
        test::FixtureBundle bundle;
        bundle.bundleName = copy.name;
        bundle.bundleID = copy.bundleID();
        bundle.extraKeys["OVLSpaceID"] = platform::PropertyValue(copy.id.toString());
        bundle.resources["data"] = std::string(50000, 'd');
        fs::create_directories(folder);
        return bundle.write(folder);
    }

    fs::path writeRegistered(const Copy& copy, const fs::path& folder) const
    {
        const fs::path bundle = write(copy, folder);
        EXPECT_EQ(platform::registerApplication(bundle), 0);
        // The desktop's database is refreshed in the background, in the home the
        // cases compare before and after.
        platform::waitForDesktopDatabase();
        return bundle;
    }

    std::set<std::string> names(const fs::path& folder) const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

    // The program the desktop starts for the copy, as the started program sees itself.
    std::string startedProgram(const Copy& copy) const
    {
        const auto entry = platform::DesktopEntry::load(platform::desktopEntryFileFor(copy.bundleID()));
        EXPECT_TRUE(entry);
        if (!entry)
            return {};
        const auto command = platform::DesktopEntry::execArguments(*entry->value("Desktop Entry", "Exec"));
        const auto result = test::runCommand(command);
        return result.output.substr(0, result.output.find('\n'));
    }

    const Copy m_work{"Slack \u00B7 Work", *Uuid::parse("11111111-0000-0000-0000-000000000001")};
    const Copy m_home{"Notes \u00B7 Home", *Uuid::parse("22222222-0000-0000-0000-000000000002")};
    const Copy m_mail{"Mail \u00B7 Work", *Uuid::parse("33333333-0000-0000-0000-000000000003")};
    const Copy m_chat{"Chat \u00B7 Work", *Uuid::parse("44444444-0000-0000-0000-000000000004")};
    const Copy m_newer{"Slack \u00B7 Work", *Uuid::parse("55555555-0000-0000-0000-000000000005")};
};

TEST_F(CopyRelocationTest, AnEarlierLayoutMovesOnceWithItsRegistrationsAndAnInterruptedMoveResumes)
{
    const fs::path folder = applicationsFolderURL();
    ASSERT_EQ(folder, m_env.dataHome() / "Ombrivel/Applications");
    // Work: as the earlier version left it, its name taken in the new folder by
    // another Space's copy that this version built.
    writeRegistered(m_work, earlier());
    writeRegistered(m_newer, folder);
    // Home: moved by a start that was cut off before it re-registered the copy.
    fs::rename(writeRegistered(m_home, earlier()), folder / "Notes \u00B7 Home.app");
    // Mail: copied whole across file systems, the original not yet removed.
    fs::copy(writeRegistered(m_mail, earlier()), folder / "Mail \u00B7 Work.app",
             fs::copy_options::recursive);
    // Chat: cut off while being copied across file systems.
    writeRegistered(m_chat, earlier());
    m_env.writeFile(folder / ".Chat \u00B7 Work.app.moving/Contents/Info.plist", "<plist");
    // What is not a copy stays.
    m_env.writeFile(earlier() / "notes.txt", "mine");
    test::FixtureBundle other;
    other.bundleName = "Other";
    other.write(earlier());

    CopyRelocation::moveEarlierCopies();
    // The copies are started below once the background refresh the move asked for has
    // ended, so nothing else of this process is starting programs meanwhile.
    platform::waitForDesktopDatabase();

    EXPECT_EQ(names(folder), (std::set<std::string>{"Slack \u00B7 Work.app", "Slack \u00B7 Work 2.app",
                                                    "Notes \u00B7 Home.app", "Mail \u00B7 Work.app",
                                                    "Chat \u00B7 Work.app"}));
    EXPECT_EQ(names(earlier()), (std::set<std::string>{"notes.txt", "Other.app"}));
    const std::vector<std::pair<Copy, fs::path>> moved = {{m_work, folder / "Slack \u00B7 Work 2.app"},
                                                          {m_home, folder / "Notes \u00B7 Home.app"},
                                                          {m_mail, folder / "Mail \u00B7 Work.app"},
                                                          {m_chat, folder / "Chat \u00B7 Work.app"},
                                                          {m_newer, folder / "Slack \u00B7 Work.app"}};
    for (const auto& [copy, place] : moved) {
        EXPECT_TRUE(SpaceBuilder::isCopyOfSpace(place, copy.id)) << place;
        EXPECT_EQ(test::readFile(place / "Contents/Resources/data"), std::string(50000, 'd')) << place;
        EXPECT_EQ(platform::registeredBundlePath(platform::desktopEntryFileFor(copy.bundleID())), place);
        EXPECT_EQ(startedProgram(copy), (place / "Contents/MacOS/sample").string())
            << "the desktop starts it there";
    }
    EXPECT_EQ(CopyRelocation::movedCopy(earlier() / "Slack \u00B7 Work.app", m_work.id),
              folder / "Slack \u00B7 Work 2.app");
    EXPECT_EQ(CopyRelocation::movedCopy(earlier() / "Notes \u00B7 Home.app", m_home.id),
              folder / "Notes \u00B7 Home.app");
    EXPECT_EQ(CopyRelocation::movedCopy(folder / "Notes \u00B7 Home.app", m_home.id), std::nullopt);
    EXPECT_EQ(CopyRelocation::movedCopy(earlier() / "Gone.app", m_home.id), folder / "Notes \u00B7 Home.app");
    EXPECT_EQ(CopyRelocation::movedCopy(earlier() / "Other.app", m_home.id), std::nullopt) << "still there";

    // A second start changes nothing.
    platform::waitForDesktopDatabase();
    const test::FolderSnapshot after(m_env.home());
    CopyRelocation::moveEarlierCopies();
    platform::waitForDesktopDatabase();
    EXPECT_EQ(test::FolderSnapshot(m_env.home()), after);

    // Once nothing of the user's is left in them, the earlier folders go.
    fs::remove(earlier() / "notes.txt");
    fs::remove_all(earlier() / "Other.app");
    CopyRelocation::moveEarlierCopies();
    EXPECT_FALSE(fs::exists(m_env.home() / "Applications"));
}

TEST_F(CopyRelocationTest, WithOvlRootOrWithoutAnEarlierFolderNothingMoves)
{
    writeRegistered(m_work, earlier());
    m_env.writeFile(m_env.home() / "Applications/Mine.app/file", "mine");
    m_env.setVariable("OVL_ROOT", (m_env.root() / "root").string());
    const test::FolderSnapshot before(m_env.home());
    CopyRelocation::moveEarlierCopies();
    platform::waitForDesktopDatabase();
    EXPECT_EQ(test::FolderSnapshot(m_env.home()), before);
    EXPECT_EQ(CopyRelocation::movedCopy(earlier() / "Slack \u00B7 Work.app", m_work.id), std::nullopt);

    m_env.setVariable("OVL_ROOT", std::nullopt);
    fs::remove_all(m_env.home() / "Applications");
    CopyRelocation::moveEarlierCopies();
    EXPECT_FALSE(fs::exists(applicationsFolderURL())) << "no folder made for nothing";
}

} // namespace
