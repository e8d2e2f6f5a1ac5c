/*
 * Builds a sample app bundle, seals it, changes it on disk and compares what the check then
 * reports with the changes made. makeApp lays out the bundle in the test's own folder,
 * platform::sealBundle records its contents, and platform::verifyBundleSeal compares the files
 * with that record. Where file modes matter, sealingFailsUnprivileged seals from a run without
 * privileges. The last test also passes the hashes gathered by a clone on to the sealing.
 */
#include "FixtureBundle.h"
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "platform/Clone.h"
#include "platform/CodeSeal.h"
#include "platform/FileError.h"
#include "platform/FileHashes.h"

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class CodeSealTest : public test::IsolatedTest {
protected:
    // The bundle holds a framework, a nested app, a resource in a subfolder and a symbolic link,
    // so one seal has to cope with each of them.
    fs::path makeApp()
    {
        test::FixtureBundle bundle;
        bundle.frameworks = {"Electron Framework.framework"};
        bundle.resources = {{"app.asar", "archive"}, {"en.lproj/Strings", "hello"}};
        const fs::path app = bundle.write(m_env.root());
        test::FixtureBundle helper;
        helper.bundleName = "Sample Helper";
        helper.write(app / "Contents/Frameworks");
        // The target counts from the link's own folder: Contents/MacOS/../Resources/app.asar is
        // the archive written above.
        fs::create_symlink("../Resources/app.asar", app / "Contents/MacOS/link");
        return app;
    }

    // Whether sealing, done by a user who may not read every file, fails for that.
    static bool sealingFailsUnprivileged(const fs::path& app)
    {
        // The callback's number tells the outcomes apart: 0 for a FileError with EACCES, 2 for
        // another code, 1 when sealing went through. Only 0 counts, so a failure for some other
        // reason does not pass the test.
        return test::runWithoutPrivileges([&] {
                   try {
                       platform::sealBundle(app);
                   } catch (const platform::FileError& error) {
                       return error.code() == EACCES ? 0 : 2;
                   }
                   return 1;
               }) == 0;
    }
};

TEST_F(CodeSealTest, FreshSealVerifiesAndResealingReplacesIt)
{
    const fs::path app = makeApp();
    // A bundle without a seal is an ordinary answer here, not an exception.
    EXPECT_FALSE(platform::verifyBundleSeal(app).sealed);
    platform::sealBundle(app);
    EXPECT_TRUE(fs::is_regular_file(app / "Contents/_CodeSignature/CodeResources"));
    auto check = platform::verifyBundleSeal(app);
    // front() on an empty vector is undefined, and the message is built from whatever the check
    // returned, hence the test for empty.
    EXPECT_TRUE(check.valid()) << (check.problems.empty() ? "" : check.problems.front());

    // writeFile is given paths below the test's root while app starts with that root, so the root
    // is taken off first.
    m_env.writeFile(fs::relative(app / "Contents/Resources/new", m_env.root()), "x");
    EXPECT_FALSE(platform::verifyBundleSeal(app).valid());
    platform::sealBundle(app);
    EXPECT_TRUE(platform::verifyBundleSeal(app).valid());
}

TEST_F(CodeSealTest, EveryKindOfChangeIsReported)
{
    const fs::path app = makeApp();
    platform::sealBundle(app);

    m_env.writeFile(fs::relative(app / "Contents/Resources/app.asar", m_env.root()), "tampered");
    m_env.writeFile(fs::relative(app / "Contents/Frameworks/extra.so", m_env.root()), "new");
    fs::remove(app / "Contents/Resources/en.lproj/Strings");
    // create_symlink fails if the name exists, so the old link has to go before one with another
    // target takes its place.
    fs::remove(app / "Contents/MacOS/link");
    fs::create_symlink("/bin/sh", app / "Contents/MacOS/link");

    auto problems = platform::verifyBundleSeal(app).problems;
    // Sorting frees the comparison from the order in which the check walks the bundle.
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "added: Contents/Frameworks/extra.so",
                            "missing: Contents/Resources/en.lproj/Strings",
                            "modified: Contents/MacOS/link",
                            "modified: Contents/Resources/app.asar",
                        }));
}

TEST_F(CodeSealTest, NestedAppAndInfoPlistAreCovered)
{
    const fs::path app = makeApp();
    platform::sealBundle(app);
    m_env.writeFile(
        fs::relative(app / "Contents/Frameworks/Sample Helper.app/Contents/MacOS/sample", m_env.root()),
        "#!/bin/sh\necho changed\n");
    m_env.writeFile(fs::relative(app / "Contents/Info.plist", m_env.root()), "<plist/>");
    auto problems = platform::verifyBundleSeal(app).problems;
    // Two files changed and two lines expected: the script inside the helper must not be reported
    // a second time for the helper as a whole.
    EXPECT_EQ(problems.size(), 2u);
}

TEST_F(CodeSealTest, DamagedSealCountsAsNoSeal)
{
    const fs::path app = makeApp();
    // The seal file exists but cannot be understood, which must read as unsealed rather than
    // throw.
    m_env.writeFile(fs::relative(app / "Contents/_CodeSignature/CodeResources", m_env.root()), "garbage");
    EXPECT_FALSE(platform::verifyBundleSeal(app).sealed);
}

TEST_F(CodeSealTest, APlainFileIsLeftAlone)
{
    const fs::path library = m_env.writeFile("libOVLShim.so", "ELF");
    platform::sealBundle(library);
    EXPECT_EQ(test::readFile(library), "ELF");
    // Two folders and the library itself: a _CodeSignature folder beside the file would make it
    // four.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_env.root()), fs::directory_iterator()), 3)
        << "home, ovl, lib";
}

TEST_F(CodeSealTest, UnreadableFileFailsTheSeal)
{
    const fs::path app = makeApp();
    // The modes are set after this call so that it cannot widen them again. Contents is opened for
    // writing so that the seal could be stored, which leaves the 0600 archive as the reason for
    // EACCES.
    test::openToOthers(m_env.root().string());
    ::chmod((app / "Contents/Resources/app.asar").c_str(), 0600);
    ::chmod((app / "Contents").c_str(), 0777);
    EXPECT_TRUE(sealingFailsUnprivileged(app));
}

// A large bundle is hashed by several workers at once: the seal must still name
// every file, and one unreadable file among many must still fail it.
TEST_F(CodeSealTest, LargeBundlesAreSealedWholeAndFailWhole)
{
    const fs::path app = makeApp();
    for (int i = 0; i < 400; ++i)
        m_env.writeFile(fs::path("Sample.app/Contents/Resources/many") / std::to_string(i),
                        std::to_string(i));
    platform::sealBundle(app);
    EXPECT_TRUE(platform::verifyBundleSeal(app).valid());
    m_env.writeFile("Sample.app/Contents/Resources/many/399", "changed");
    // Comparing the whole list also shows that the other 399 numbered files still match.
    EXPECT_EQ(platform::verifyBundleSeal(app).problems,
              std::vector<std::string>{"modified: Contents/Resources/many/399"});

    test::openToOthers(m_env.root().string());
    ::chmod((app / "Contents/Resources/many/200").c_str(), 0600);
    ::chmod((app / "Contents").c_str(), 0777);
    EXPECT_TRUE(sealingFailsUnprivileged(app));
}

} // namespace

// A copy hashes its files as it makes them; sealing the copy takes those hashes for
// files left as they were and reads every file changed since.
TEST_F(CodeSealTest, HashesTakenWhileCopyingStandOnlyForUnchangedFiles)
{
    const fs::path copy = m_env.root() / "Copy.app";
    platform::FileHashes hashes;
    platform::cloneItem(makeApp(), copy, &hashes);
    // is_regular_file() follows links, so Contents/MacOS/link would count as the archive it points
    // to; the second condition drops it.
    const auto regularFiles =
        std::count_if(fs::recursive_directory_iterator(copy), {}, [](const fs::directory_entry& entry) {
            return entry.is_regular_file() && !entry.is_symlink();
        });
    EXPECT_EQ(hashes.size(), static_cast<std::size_t>(regularFiles));

    // The clone hashed this file before the write. Were that hash still used, the seal would
    // describe the old contents and the check below would fail.
    m_env.writeFile("Copy.app/Contents/Resources/app.asar", "tampered");
    platform::sealBundle(copy, &hashes);
    EXPECT_TRUE(platform::verifyBundleSeal(copy).valid());

    // A kept hash is trusted while its file looks the same: a wrong one shows.
    struct stat info {};
    ASSERT_EQ(::lstat((copy / "Contents/Resources/en.lproj/Strings").c_str(), &info), 0);
    // This puts a made-up hash of 32 bytes in place of the right one, under the file's current
    // lstat data, so the file still looks unchanged to the sealing.
    hashes.add(info, platform::FileHashes::Hash(32, 0));
    platform::sealBundle(copy, &hashes);
    // The check is given no hashes and so goes by the files themselves, which is how the made-up
    // one comes to light.
    EXPECT_EQ(platform::verifyBundleSeal(copy).problems,
              std::vector<std::string>{"modified: Contents/Resources/en.lproj/Strings"});
}
