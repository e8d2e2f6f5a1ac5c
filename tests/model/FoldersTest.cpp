/*
 * Checks where the program keeps its folders and how names typed by a user become file names. The
 * location tests run on a fixture whose environment they change through m_env, setting OVL_ROOT,
 * XDG_DATA_HOME or HOME before asking for a path. Folder creation is tried on the real file system
 * below the fixture's root. The name tests need no environment: they go through tables of input
 * and expected output, then probe the length limits, which count characters in one place and bytes
 * in another.
 */
#include "GTestSupport.h"

#include "model/Folders.h"
#include "model/lock/UnicodeText.h"
#include "model/Space.h"
#include "platform/FileError.h"

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class FoldersTest : public test::IsolatedTest {};

// The folder name is fixed and not built from the arguments. The folder path of a space ends in
// this stored name, while the path of its app is put together from the app's name and the space's
// name.
Space spaceNamed(const std::string& appName, const std::string& name)
{
    Space space;
    space.name = name;
    space.source.name = appName;
    space.folderName = "Slack-Work";
    return space;
}

TEST_F(FoldersTest, RootsFollowAnAbsoluteOvlRoot)
{
    m_env.setVariable("OVL_ROOT", "/tmp/x");
    EXPECT_EQ(rootOverrideURL(), fs::path("/tmp/x"));
    EXPECT_EQ(applicationsFolderURL(), "/tmp/x/Applications");
    EXPECT_EQ(supportRootURL(), "/tmp/x/Support");
    EXPECT_EQ(commandLineRootURL(), "/tmp/x/ombrix");
    EXPECT_EQ(legacyApplicationsFolderURL(), std::nullopt) << "copies never lay elsewhere under OVL_ROOT";
    EXPECT_EQ(spaceFolderURL(spaceNamed("Slack", "Work")), "/tmp/x/Support/Spaces/Slack-Work");
    EXPECT_EQ(installedAppURL(spaceNamed("Slack", "Work")), "/tmp/x/Applications/Slack \u00B7 Work.app");
}

TEST_F(FoldersTest, WithoutUsableOvlRootTheUsersFoldersAreUsed)
{
    // Unset, empty, relative, and a tilde, which is not expanded and so counts as relative too.
    // None of them may move the folders.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/root"), std::optional<std::string>("~/root")}) {
        m_env.setVariable("OVL_ROOT", value);
        EXPECT_FALSE(rootOverrideURL()) << value.value_or("(unset)");
        EXPECT_EQ(applicationsFolderURL(), m_env.dataHome() / "Ombrivel/Applications");
        EXPECT_EQ(legacyApplicationsFolderURL(), m_env.home() / "Applications/Ombrivel");
        EXPECT_EQ(supportRootURL(), m_env.dataHome() / "Ombrivel");
        EXPECT_EQ(commandLineRootURL(), m_env.home() / ".ombrix");
    }
    // OVL_ROOT still holds "~/root" from the last pass of the loop, so the data folder decides
    // here.
    m_env.setVariable("XDG_DATA_HOME", (m_env.root() / "data").string());
    EXPECT_EQ(supportRootURL(), m_env.root() / "data/Ombrivel") << "read afresh at every call";
    EXPECT_EQ(applicationsFolderURL(), m_env.root() / "data/Ombrivel/Applications");
}

TEST_F(FoldersTest, PathsUnderTheHomeFolderAreShownWithATilde)
{
    const std::string home = m_env.home().string();
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {home, "~"},
        {home + "/.ombrix", "~/.ombrix"},
        {home + "/.local/share/Ombrivel/Spaces", "~/.local/share/Ombrivel/Spaces"},
        // A sibling whose name starts like the home folder is not inside it.
        {home + "-other/x", home + "-other/x"},
        {"/opt/Ombrivel", "/opt/Ombrivel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeRelativePath(c.path), c.shown) << c.path;
    m_env.setVariable("HOME", home + "/");
    EXPECT_EQ(homeRelativePath(home + "/.ombrix"), "~/.ombrix") << "a home folder written with a slash";
    // Below a home of "/" each absolute path would count as inside it, and "/etc" would be shown
    // as "~/etc".
    m_env.setVariable("HOME", "/");
    EXPECT_EQ(homeRelativePath("/etc"), "/etc") << "a home folder at the root names nothing";
}

TEST_F(FoldersTest, CreateFolder)
{
    // None of a, b and c exists yet, so the missing parents have to be made as well.
    const fs::path folder = m_env.root() / "a/b/c";
    createFolder(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_NO_THROW(createFolder(folder)) << "an existing folder is success";
    const fs::path file = m_env.writeFile("plain", "x");
    // FAIL() ends the test if nothing is thrown. The error must carry the system's own code:
    // ENOTDIR, because "plain" is a file and cannot hold "sub".
    try {
        createFolder(file / "sub");
        FAIL() << "a folder below a file cannot exist";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), ENOTDIR);
    }
    createPrivateFolder(m_env.root() / "secret");
    // The comparison is exact: read, write and search for the owner, and no bit for group or
    // others.
    EXPECT_EQ(fs::status(m_env.root() / "secret").permissions(), fs::perms::owner_all);
}

TEST(NameRulesTest, Slug)
{
    // Accents are folded to plain letters, and a run of anything else that is no letter or digit
    // becomes one "-", with none left at either end. "  Work!! 2  " thus gives "work-2".
    // Characters without a plain form, such as "日", only separate; if nothing remains, the result
    // is "space".
    const std::pair<const char*, const char*> cases[] = {
        {"Client Work", "client-work"},
        {"  Work!! 2  ", "work-2"},
        {"Café", "cafe"},
        {"---", "space"},
        {"日本", "space"},
        {"a--b", "a-b"},
        {"Work-", "work"},
        {"ÉCOLE Ünï", "ecole-uni"},
        {"", "space"},
        {"a日b", "a-b"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(slug(input), expected) << input;
}

TEST(NameRulesTest, SlugsOfAnyNameStayFileNames)
{
    EXPECT_EQ(slug(std::string(100000, 'w')), std::string(120, 'w'));
    // Cut where a separator came next: no "-" is left at the end.
    std::string cutBeforeWord(119, 'a');
    // The full slug would be 119 letters, "-" and "b", 121 characters in all. Cutting at 120
    // leaves the "-" last, and it is dropped too, which gives 119.
    cutBeforeWord += " b";
    EXPECT_EQ(slug(cutBeforeWord), std::string(119, 'a'));
}

TEST(NameRulesTest, PlainFolderNames)
{
    // A plain name is a single path component: not empty, not "." or "..", without slash, line
    // break or NUL, and at most 255 bytes long. The NUL case passes its length, as the literal
    // would otherwise end after "a".
    const std::pair<std::string, bool> cases[] = {
        {"Slack-Work", true},
        {"Work", true},
        {std::string(255, 'x'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"../../elsewhere", false},
        {"/tmp/x", false},
        {"a/b", false},
        {"a\nb", false},
        {std::string(256, 'x'), false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(isPlainFolderName(name), plain) << name;
}

TEST(NameRulesTest, SafeFileName)
{
    // Slash, colon and semicolon become "-", line breaks and tabs become blanks, while other
    // control characters, direction marks and broken UTF-8 bytes vanish. Outer blanks are trimmed
    // before leading dots and not again afterwards, which is why ". x" keeps its blank. An empty
    // result becomes "Space".
    const std::pair<const char*, const char*> cases[] = {
        {"Slack \u00B7 a/b:c", "Slack \u00B7 a-b-c"},
        {"Work; Play", "Work- Play"},
        {"  .hidden  ", "hidden"},
        {"...", "Space"},
        {"   ", "Space"},
        {". x", " x"},
        {"\n..a\t", "a"},
        {"line\nbreak\ttab", "line break tab"},
        {"Wo\x01rk\x7f\xc2\x9b", "Work"},
        {"\u202Egnp.exe\u200E\u2067x", "gnp.exex"},
        {"\u202E\u2066", "Space"},
        {"bad \xff\xc0\xaf utf-8", "bad  utf-8"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(safeFileName(input), expected) << input;
}

TEST(NameRulesTest, SafeFileNameCutsAtGraphemesWithinTheFileNameLimit)
{
    std::string ascii;
    for (int i = 0; i < 200; ++i)
        ascii += char('a' + i % 26);
    EXPECT_EQ(safeFileName(ascii), ascii.substr(0, 120));

    // A family emoji is one character of several scalars: it is kept or cut whole.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // 18 bytes
    // The family is the 120th character, so it just fits and "tail" is cut off, although the
    // result takes 137 bytes.
    const std::string name = std::string(119, 'x') + family + "tail";
    EXPECT_EQ(safeFileName(name), std::string(119, 'x') + family);
    EXPECT_EQ(unicode::graphemeCount(safeFileName(name)), 120u);

    // 120 CJK characters take 360 bytes; the name with ".app" must still fit 255.
    std::string cjk;
    for (int i = 0; i < 130; ++i)
        cjk += "\u65E5";
    const std::string cut = safeFileName(cjk);
    // Here bytes set the limit, not characters: 83 * 3 is 249, and with ".app" 253. An 84th
    // character would make 256, one too many.
    EXPECT_EQ(cut.size(), 249u) << "83 whole characters of three bytes";
    EXPECT_LE((cut + ".app").size(), 255u);

    std::string families;
    for (int i = 0; i < 20; ++i)
        families += family;
    const std::string familyCut = safeFileName(families);
    // Twenty families are far below 120 characters but take 360 bytes. Thirteen need 234; a
    // fourteenth would bring 252, and ".app" would push that to 256.
    EXPECT_EQ(familyCut.size(), 13 * family.size()) << "never a part of a character";
}

} // namespace
