/*
 * Bundles are written to the test's folder and read back: the plist through the platform's own
 * parser, the executable by running it, the icon by its header and size. This checks the fixture
 * itself, which other tests build on.
 */
#include "FixtureBundle.h"
#include "GTestSupport.h"

#include <cstdlib>

namespace fs = std::filesystem;
using namespace ovl;
using platform::PropertyValue;

namespace {

class FixtureBundleTest : public test::IsolatedTest {};

TEST_F(FixtureBundleTest, WritesInfoPlistInEitherFormat)
{
    for (auto format : {test::FixtureBundle::PlistFormat::Xml, test::FixtureBundle::PlistFormat::Binary}) {
        test::FixtureBundle bundle;
        // A name for each format keeps the second bundle from being written over the first.
        bundle.bundleName = format == test::FixtureBundle::PlistFormat::Xml ? "Xml" : "Bin";
        bundle.format = format;
        bundle.urlSchemes = {"slack", "slack-dev"};
        bundle.frameworks = {"Electron Framework.framework"};
        const fs::path app = bundle.write(m_env.root());

        const std::string bytes = test::readFile(app / "Contents/Info.plist");
        // Binary property lists begin with "bplist00", so this shows that the format asked for is
        // the one on disk. The checks below are the same for both.
        EXPECT_EQ(bytes.starts_with("bplist00"), format == test::FixtureBundle::PlistFormat::Binary);
        auto info = platform::parsePropertyList(bytes);
        // An ASSERT leaves the test here, before the empty result would be dereferenced.
        ASSERT_TRUE(info.has_value());
        const auto& dict = *info->as<platform::PropertyDictionary>();
        EXPECT_EQ(dict.at("CFBundleIdentifier"), PropertyValue("com.example.sample"));
        EXPECT_EQ(dict.at("CFBundleExecutable"), PropertyValue("sample"));
        const auto& types = *dict.at("CFBundleURLTypes").as<platform::PropertyArray>();
        const auto& schemes = *types.at(0)
                                   .as<platform::PropertyDictionary>()
                                   ->at("CFBundleURLSchemes")
                                   .as<platform::PropertyArray>();
        EXPECT_EQ(schemes.size(), 2u);
        EXPECT_TRUE(fs::is_directory(app / "Contents/Frameworks/Electron Framework.framework"));
    }
}

TEST_F(FixtureBundleTest, ExecutableRunsAndOptionalKeysCanBeLeftOut)
{
    test::FixtureBundle bundle;
    // The script gets "ok" as $1 and the output path as $2, so the file shows that the arguments
    // arrived.
    bundle.scriptBody = "echo \"ran $1\" > \"$2\"\n";
    bundle.iconName = "AppIcon";
    bundle.iconPng = "\x89PNG fake";
    const fs::path app = bundle.write(m_env.root());
    const fs::path out = m_env.root() / "out.txt";
    // The single quotes keep a path with spaces together as one word for the shell.
    const std::string cmd = "'" + (app / "Contents/MacOS/sample").string() + "' ok '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(test::readFile(out), "ran ok\n");
    const std::string icns = test::readFile(app / "Contents/Resources/AppIcon.icns");
    EXPECT_EQ(icns.substr(0, 4), "icns");
    // Two 8-byte headers, the container's and the entry's, come before the image. The fake image
    // has 9 bytes, as \x89 is one, so the file has 25.
    EXPECT_EQ(icns.size(), 8u + 8u + bundle.iconPng.size());

    test::FixtureBundle bare;
    bare.bundleName = "Bare";
    bare.bundleID.clear();
    bare.executable.clear();
    const fs::path bareApp = bare.write(m_env.root());
    // The dictionary is copied, because the parsed value it lives in is a temporary that ends with
    // this statement.
    const auto dict = *platform::parsePropertyList(test::readFile(bareApp / "Contents/Info.plist"))
                           ->as<platform::PropertyDictionary>();
    EXPECT_EQ(dict.count("CFBundleIdentifier"), 0u);
    EXPECT_EQ(dict.count("CFBundleExecutable"), 0u);
}

} // namespace
