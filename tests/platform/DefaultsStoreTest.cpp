/*
 * Writes property values through DefaultsStore and reads them back, often through a second store
 * on the same file, so that the file and not one object's memory has to carry them. A store is
 * opened by domain, which gives a .plist file in the config folder, or by path with
 * DefaultsStore::atPath. The tests also cover damaged files, a missing folder and a folder that
 * refuses writing.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "platform/DefaultsStore.h"
#include "platform/FileError.h"

#include <plist/plist.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;
using platform::DefaultsStore;
using platform::PropertyValue;

namespace {

class DefaultsStoreTest : public test::IsolatedTest {};

// The values are picked to be easy to lose: 9'000'000'000 does not fit in 32 bits, the date has a
// quarter of a second, the string has non-ASCII letters and characters that XML must escape, and
// the data contains a zero byte.
PropertyValue everyType()
{
    using namespace std::chrono;
    platform::PropertyDictionary nested{{"inner", PropertyValue(std::int64_t{-5})}};
    return PropertyValue(platform::PropertyDictionary{
        {"bool", PropertyValue(true)},
        {"int", PropertyValue(std::int64_t{9'000'000'000})},
        {"negative", PropertyValue(-42)},
        {"real", PropertyValue(2.5)},
        {"string", PropertyValue("Caf\u00e9 \u00b7 Work <&>")},
        {"data", PropertyValue(platform::PropertyData{0, 1, 2, 255})},
        {"date",
         PropertyValue(platform::PropertyDate(sys_days{2026y / December / 16} + 5h + 6min + 7s + 250ms))},
        {"array", PropertyValue(platform::PropertyArray{PropertyValue("a"), PropertyValue(false)})},
        {"dict", PropertyValue(std::move(nested))},
    });
}

TEST_F(DefaultsStoreTest, EveryTypeSurvivesTheFile)
{
    DefaultsStore store("com.quillfen.Ombrivel");
    EXPECT_EQ(store.filePath(), m_env.configHome() / "com.quillfen.Ombrivel.plist");
    // The dictionary is copied here because as() points into a temporary that is gone after this
    // statement.
    const auto all = *everyType().as<platform::PropertyDictionary>();
    for (const auto& [key, value] : all)
        store.setValue(key, value);

    DefaultsStore reread("com.quillfen.Ombrivel");
    for (const auto& [key, value] : all) {
        auto got = reread.value(key);
        ASSERT_TRUE(got.has_value()) << key;
        // The type is compared apart from the value, so a number that came back for a boolean is
        // named as such.
        EXPECT_EQ(got->type(), value.type()) << key;
        EXPECT_TRUE(*got == value) << key;
    }
    struct stat info {};
    ASSERT_EQ(::stat(store.filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(DefaultsStoreTest, TwoStoresOfOneDomainKeepEachOthersKeys)
{
    DefaultsStore a("com.example.d");
    DefaultsStore b("com.example.d");
    // Both stores are open before the first write. If a wrote back only what it knew itself, its
    // write of "third" would drop the "second" that b had stored.
    a.setValue("first", 1);
    b.setValue("second", "two");
    a.setValue("third", true);
    EXPECT_EQ(b.value("first"), PropertyValue(1));
    EXPECT_EQ(a.value("second"), PropertyValue("two"));
    EXPECT_EQ(b.value("third"), PropertyValue(true));
    a.removeValue("first");
    EXPECT_FALSE(b.contains("first"));
    EXPECT_EQ(b.values().size(), 2u);
}

TEST_F(DefaultsStoreTest, DamagedOrForeignFilesReadAsEmpty)
{
    // The last text is a well-formed property list, but its root is an array where a store needs a
    // dictionary.
    for (const std::string& contents : {std::string("not a property list"), std::string(""),
                                        std::string("<?xml version=\"1.0\"?><plist><array/></plist>")}) {
        m_env.writeFile("home/.config/com.example.bad.plist", contents);
        DefaultsStore store("com.example.bad");
        EXPECT_TRUE(store.values().empty()) << contents;
        // Unusable contents must not block writing: the next value starts the file afresh.
        store.setValue("k", "v");
        EXPECT_EQ(DefaultsStore("com.example.bad").value("k"), PropertyValue("v"));
    }
}

TEST_F(DefaultsStoreTest, ReadsABinaryFileWrittenElsewhere)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "OVLLockFailures", plist_new_uint(3));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    // The string copies the bytes before they are freed, and takes the length because binary data
    // may contain zero bytes. Freeing the dictionary also frees the number put into it.
    const fs::path file =
        m_env.writeFile("prefs/com.quillfen.Ombrivel.space.ab12cd34.plist", std::string(bin, length));
    plist_to_bin_free(bin);
    plist_free(dict);

    auto store = DefaultsStore::atPath(file);
    EXPECT_EQ(store.value("OVLLockFailures"), PropertyValue(3));
    store.setValue("OVLLockRetryAt", 12.5);
    // Writing another key must carry over the value that came from the binary file.
    EXPECT_EQ(DefaultsStore::atPath(file).value("OVLLockFailures"), PropertyValue(3));
}

TEST_F(DefaultsStoreTest, MissingConfigFolderIsCreated)
{
    fs::remove_all(m_env.configHome());
    DefaultsStore store("com.example.fresh");
    store.setValue("k", false);
    EXPECT_TRUE(fs::exists(m_env.configHome() / "com.example.fresh.plist"));
}

TEST_F(DefaultsStoreTest, UnwritableFolderFailsWithFileError)
{
    DefaultsStore store("com.example.ro");
    store.setValue("k", 1);
    // The file is left writable for everyone and only the folder is closed, so the EACCES expected
    // below has to come from the folder.
    test::openToOthers(m_env.root().string());
    ::chmod(store.filePath().c_str(), 0666);
    ::chmod(m_env.configHome().c_str(), 0555);
    // As a result, 0 means a FileError with EACCES, 2 one with another code, and 1 that the write
    // went through.
    const int result = test::runWithoutPrivileges([&] {
        try {
            store.setValue("k", 2);
        } catch (const platform::FileError& error) {
            return error.code() == EACCES ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    // The failed write must leave the earlier value readable.
    EXPECT_EQ(store.value("k"), PropertyValue(1));
}

} // namespace
