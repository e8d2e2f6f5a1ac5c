/*
 * Checks the built-in bundle information and the reading of property lists from files and bytes,
 * where typed lookups answer only for values of the matching type and unusable input gives an
 * empty result.
 */
#include "platform/BundleInfo.h"
#include "GTestSupport.h"

using namespace ovl::platform;

using BundleInfoTest = ovl::test::IsolatedTest;

TEST_F(BundleInfoTest, OmbrivelsOwnInfoIsBuiltIn)
{
    const auto& info = BundleInfo::main();
    EXPECT_EQ(info.stringValue("CFBundleIdentifier"), "com.quillfen.Ombrivel");
    // The expected version is a macro that has to be defined when the test is built.
    EXPECT_EQ(info.stringValue("CFBundleShortVersionString"), OVL_EXPECTED_VERSION);
    EXPECT_TRUE(info.stringValue("CFBundleVersion"));
    for (const char* key : {"OVLWebsiteURL", "OVLAPIURL"}) {
        auto address = info.stringValue(key);
        ASSERT_TRUE(address) << key;
        EXPECT_TRUE(address->starts_with("https://")) << key << " " << *address;
    }
    EXPECT_NE(info.stringValue("OVLSupportEmail").value_or("").find('@'), std::string::npos);
}

TEST_F(BundleInfoTest, OnlyStringsCountAsTexts)
{
    // The version is stored as an integer on purpose: stringValue must answer nothing instead of
    // converting it to "2", while value still returns the number.
    PropertyDictionary values{{"CFBundleShortVersionString", PropertyValue(std::int64_t{2})},
                              {"CFBundleVersion", PropertyValue("42")}};
    auto file = m_env.writeFile("Info.plist", propertyListBinary(PropertyValue(values)));
    auto info = BundleInfo::fromFile(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->stringValue("CFBundleShortVersionString"), std::nullopt);
    EXPECT_EQ(info->value("CFBundleShortVersionString"), PropertyValue(std::int64_t{2}));
    EXPECT_EQ(info->stringValue("CFBundleVersion"), "42");
    EXPECT_EQ(info->stringValue("OVLAPIURL"), std::nullopt);

    // This is a well-formed property list, but its root is an array where a dictionary is needed.
    EXPECT_FALSE(BundleInfo::fromBytes(propertyListXml(PropertyValue(PropertyArray{}))));
    EXPECT_FALSE(BundleInfo::fromBytes("not a property list"));
    EXPECT_FALSE(BundleInfo::fromFile(m_env.root() / "missing.plist"));
}
