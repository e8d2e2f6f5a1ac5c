/*
 * Checks that property lists in XML, binary and OpenStep form parse into equal values, keep their
 * key order through edits and saves, and are refused when malformed. Most tests work on strings in
 * memory: they parse a sample, change or rewrite it, and parse the output again to compare. The
 * last two go through readInfoPlist and save on a bundle in a temporary folder, where file mode
 * and file errors matter too. Text that cannot be parsed raises PropertyListError, while a file
 * that cannot be read raises FileError.
 */
#include "GTestSupport.h"

#include "platform/FileError.h"
#include "platform/InfoPlist.h"
#include "platform/PropertyListDocument.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;
using platform::PropertyArray;
using platform::PropertyData;
using platform::PropertyDictionary;
using platform::PropertyListDocument;
using platform::PropertyListError;
using platform::PropertyValue;
using Format = PropertyListDocument::Format;

namespace {

// One sample covers the harder parts of the XML form: a string pieced together from a character
// reference, named entities and a CDATA section, base64 broken across lines, empty elements in
// both spellings and a hexadecimal integer. The keys are deliberately not in alphabetical order,
// so sorting them would show.
const std::string kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- kept in this order on purpose -->
<dict>
	<key>Zeta</key>
	<string>Caf&#xE9; &amp; &lt;more&gt; <![CDATA[<raw>]]></string>
	<key>Alpha</key>
	<integer>-42</integer>
	<key>Mid</key>
	<array>
		<true/>
		<false></false>
		<real>2.5</real>
		<data>AAEC
		/w==</data>
		<date>2001-01-01T00:01:00Z</date>
		<dict/>
		<string/>
	</array>
	<key>Hex</key>
	<integer>0x1F</integer>
</dict>
</plist>
)";

// Being a raw literal, it hands the backslash escapes to the parser untouched. It ends at the
// closing brace with no line break, which the truncation test needs: each shorter prefix is then
// incomplete.
const std::string kOpenStep = R"(// an old-style list
{
    CFBundleIdentifier = com.example.old;
    "CFBundle Name" = "Old \"App\"\n\U00e9";
    /* nested */
    CFBundleURLTypes = ( { CFBundleURLSchemes = (old, 'older'); } );
    Bytes = <0fbd 77>;
    Last = x
})";

TEST(PropertyListDocumentTest, ReadsXmlInFileOrderWithEveryValueType)
{
    const auto doc = PropertyListDocument::parse(kXml);
    EXPECT_EQ(doc.format(), Format::Xml);
    // The comparison is sensitive to order, so it fails if the dictionary sorts or hashes its
    // keys.
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"Zeta", "Alpha", "Mid", "Hex"}));
    EXPECT_EQ(doc.stringValue("Zeta"), "Caf\u00e9 & <more> <raw>");
    EXPECT_EQ(doc.value("Alpha"), PropertyValue(-42));
    // 0x1F is 1 × 16 + 15, which gives 31.
    EXPECT_EQ(doc.value("Hex"), PropertyValue(31));
    // A value of another type yields nothing; the integer is not turned into text.
    EXPECT_EQ(doc.stringValue("Alpha"), std::nullopt);
    EXPECT_FALSE(doc.value("Missing").has_value());

    using namespace std::chrono;
    // The expected array follows the sample item by item. The base64 text AAEC/w== decodes to the
    // bytes 0, 1, 2, 255 once its line break and tab are skipped, and 00:01:00 on the first of
    // January is that day plus one minute. The last two items show that <dict/> and <string/> are
    // empty values, not absent ones.
    const PropertyValue expected(
        PropertyArray{PropertyValue(true), PropertyValue(false), PropertyValue(2.5),
                      PropertyValue(PropertyData{0, 1, 2, 255}),
                      PropertyValue(platform::PropertyDate(sys_days{2001y / January / 1} + 1min)),
                      PropertyValue(PropertyDictionary{}), PropertyValue("")});
    EXPECT_EQ(doc.value("Mid"), expected);
}

TEST(PropertyListDocumentTest, EditsKeepKeyOrderAndTheFormatRead)
{
    auto doc = PropertyListDocument::parse(kXml);
    // Replacing a value leaves its key in second place, although the type changes from integer to
    // string. Removing Mid closes the gap, and a new key goes to the end.
    doc.setValue("Alpha", PropertyValue("replaced"));
    doc.removeValue("Mid");
    doc.setValue("New", PropertyValue(true));
    const auto again = PropertyListDocument::parse(doc.serialized());
    EXPECT_EQ(again.format(), Format::Xml);
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"Zeta", "Alpha", "Hex", "New"}));
    EXPECT_EQ(again.stringValue("Alpha"), "replaced");

    const auto xml = PropertyListDocument::parse(kXml);
    // Copies the values key by key into an empty document, since the format is fixed here by the
    // constructor rather than by what was parsed.
    PropertyListDocument asBinary(Format::Binary);
    for (const auto& key : xml.keys())
        asBinary.setValue(key, *xml.value(key));
    const std::string bytes = asBinary.serialized();
    ASSERT_TRUE(bytes.starts_with("bplist00"));
    auto reread = PropertyListDocument::parse(bytes);
    EXPECT_EQ(reread.format(), Format::Binary);
    // Compared apart from the dictionaries, so that the order is checked whether or not their
    // equality takes it into account.
    EXPECT_EQ(reread.keys(), xml.keys());
    EXPECT_EQ(reread.dictionary(), xml.dictionary());
    // An edit must not turn a binary document into XML.
    reread.setValue("Zeta", PropertyValue("z"));
    EXPECT_TRUE(reread.serialized().starts_with("bplist00"));
}

TEST(PropertyListDocumentTest, ReadsOpenStepAndWritesItBackAsXml)
{
    const auto doc = PropertyListDocument::parse(kOpenStep);
    EXPECT_EQ(doc.format(), Format::OpenStep);
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"CFBundleIdentifier", "CFBundle Name", "CFBundleURLTypes",
                                                    "Bytes", "Last"}));
    EXPECT_EQ(doc.stringValue("CFBundle Name"), "Old \"App\"\n\u00e9");
    // The blank between the digit groups is ignored: 0fbd 77 makes three bytes.
    EXPECT_EQ(doc.value("Bytes"), PropertyValue(PropertyData{0x0f, 0xbd, 0x77}));
    // The unquoted word and the single-quoted one both have to arrive as plain strings.
    const PropertyValue schemes(PropertyArray{PropertyValue(
        PropertyDictionary{{"CFBundleURLSchemes",
                            PropertyValue(PropertyArray{PropertyValue("old"), PropertyValue("older")})}})});
    EXPECT_EQ(doc.value("CFBundleURLTypes"), schemes);

    // OpenStep is a format for reading only; serializing such a document produces XML, so parsing
    // the result reports Xml while the contents stay equal.
    const std::string written = doc.serialized();
    EXPECT_NE(written.find("<plist"), std::string::npos);
    const auto again = PropertyListDocument::parse(written);
    EXPECT_EQ(again.format(), Format::Xml);
    EXPECT_EQ(again.dictionary(), doc.dictionary());
}

// A half-written file must never pass for a shorter but valid one. Each sample is first parsed
// whole, because a sample broken from the start would make all the refusals below meaningless.
TEST(PropertyListDocumentTest, EveryTruncationOfAWellFormedFileIsRefused)
{
    PropertyListDocument binaryDoc(Format::Binary);
    binaryDoc.setValue("CFBundleIdentifier", PropertyValue("com.example.cut"));
    binaryDoc.setValue("Numbers", PropertyValue(PropertyArray{PropertyValue(1), PropertyValue(2)}));
    const std::string binary = binaryDoc.serialized();
    for (const std::string* whole : {&kXml, &kOpenStep, &binary}) {
        ASSERT_NO_THROW(PropertyListDocument::parse(*whole));
        // The XML text ends in a line break after </plist>; cutting only that is harmless.
        const size_t complete = whole == &kXml ? whole->size() - 1 : whole->size();
        // Starts at length 0, the empty file, and stops one byte short of the complete text; for
        // the XML sample the longest prefix therefore ends in "</plist".
        for (size_t length = 0; length < complete; ++length)
            EXPECT_THROW(PropertyListDocument::parse(whole->substr(0, length)), PropertyListError)
                << "a prefix of " << length << " bytes was accepted";
    }
}

TEST(PropertyListDocumentTest, MalformedOrNonDictionaryInputIsRefused)
{
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The cases run from input with no list at all, through valid lists whose top level is not a
    // dictionary, to faults inside one: bad numbers, a key without a value, an unknown entity or
    // element, mismatched tags and text after the end. In the OpenStep group, <0f1> has three
    // digits and so half a byte too many. The final case has the binary signature followed by 40
    // zero bytes, so the signature alone must not be enough.
    const std::vector<std::string> cases = {
        "",
        "   \n",
        "garbage that is not a list",
        head + "<array><string>a</string></array></plist>",
        head + "<string>just text</string></plist>",
        head + "<dict><key>n</key><integer>zz</integer></dict></plist>",
        head + "<dict><key>n</key><real>1.5x</real></dict></plist>",
        head + "<dict><key>n</key></dict></plist>",
        head + "<dict><string>value without key</string></dict></plist>",
        head + "<dict><key>n</key><string>a &bogus; b</string></dict></plist>",
        head + "<dict><key>n</key><string>a <b>bold</b></string></dict></plist>",
        head + "<dict><key>n</key><data>not*base64</data></dict></plist>",
        head + "<dict><key>n</key><date>yesterday</date></dict></plist>",
        head + "<dict><key>n</key><widget/></dict></plist>",
        head + "<dict></dict></plist><dict></dict>",
        head + "<dict></array></plist>",
        "<plist/>",
        "(a, b)",
        "{ a = b; } trailing",
        "{ a = ; }",
        "{ a = <0f1>; }",
        "{ a = \"unterminated; }",
        std::string("bplist00") + std::string(40, '\0'),
    };
    for (const auto& bytes : cases)
        EXPECT_THROW(PropertyListDocument::parse(bytes), PropertyListError) << bytes;

    // Nests 100,000 arrays that are never closed. The parser has to answer with its own error; one
    // that recursed for each level without a limit could exhaust the stack and crash instead.
    std::string deep = head;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    EXPECT_THROW(PropertyListDocument::parse(deep), PropertyListError);
}

class InfoPlistFileTest : public test::IsolatedTest {};

TEST_F(InfoPlistFileTest, ReadsTheBundleFileAndSavesItAtomicallyKeepingItsMode)
{
    const fs::path bundle = m_env.makeFolder("Apps/Old.app");
    m_env.writeFile("Apps/Old.app/Contents/Info.plist", kOpenStep);
    // Mode 0640 is set explicitly so that the check at the end can notice a save that puts a new
    // file with default permissions in place of the old one.
    fs::permissions(platform::infoPlistFile(bundle), fs::perms(0640));

    auto doc = platform::readInfoPlist(bundle);
    doc.setValue("CFBundleIdentifier", PropertyValue("com.example.changed"));
    doc.save(platform::infoPlistFile(bundle));

    const auto saved = platform::readInfoPlist(bundle);
    // The bundle's file was written in OpenStep form, so saving it changes the format on disk.
    EXPECT_EQ(saved.format(), Format::Xml);
    EXPECT_EQ(saved.stringValue("CFBundleIdentifier"), "com.example.changed");
    // The edited key is still the first, as in the sample.
    EXPECT_EQ(saved.keys().front(), "CFBundleIdentifier");
    EXPECT_EQ(fs::status(platform::infoPlistFile(bundle)).permissions(), fs::perms(0640));
}

TEST_F(InfoPlistFileTest, AMissingFileOrAFolderIsAFileError)
{
    const fs::path bundle = m_env.makeFolder("Apps/Empty.app");
    try {
        platform::readInfoPlist(bundle);
        FAIL() << "a missing Info.plist was read";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    // A folder now takes the place of the file itself: the path exists but cannot be read as a
    // file, and this must surface as a FileError, not as a parse error on empty contents.
    m_env.makeFolder("Apps/Empty.app/Contents/Info.plist");
    EXPECT_THROW(platform::readInfoPlist(bundle), platform::FileError);
}

} // namespace
