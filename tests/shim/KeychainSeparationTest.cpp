/*
 * Stores, looks up, searches and clears keyring secrets from two sides, plainly started programs
 * (the original) and the same programs run inside a SpaceCopy, and compares the printed text to
 * see which items each side reaches. Both sides talk to one keyring that the fixture sets up, and
 * most tests give them the same service and account with different secrets, so the secret in the
 * output tells whose item was found. Steps within a test build on the items left by earlier steps,
 * so their order matters. The last test plants items in an older attribute form and follows their
 * move into the present one.
 */
#include "GTestSupport.h"
#include "SecretServiceDaemon.h"
#include "SpaceCopy.h"

#include <sstream>
#include <string>

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr const char* kProbe = OVL_GLIB_PROBE;
constexpr const char* kQtProbe = OVL_QT_PROBE;
constexpr const char* kService = "Claude Safe Storage";
// What kService becomes in the copy: the suffix holds the first eight digits of the Space's id in
// lower case, so 3F2504E0-… gives #ovl-3f2504e0.
constexpr const char* kSuffixed = "Claude Safe Storage#ovl-3f2504e0";

// Holds the keyring and one copy for each test. Members are built in declaration order and
// destroyed in reverse, so the keyring is there before the copy and outlives it; keep m_keyring
// declared first.
class KeychainSeparationTest : public IsolatedTest {
protected:
    KeychainSeparationTest() : m_keyring(m_env.root() / "keyring"), m_copy(kSpaceID) {}

    static constexpr const char* kSpaceID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

    // Returns the probe's output and drops its exit status, so a probe that fails shows up as text
    // that differs from the expected line.
    std::string copy(std::vector<std::string> args) const
    {
        return m_copy.run(kProbe, std::move(args)).output;
    }
    static std::string original(std::vector<std::string> args)
    {
        // runCommand takes the program as the first element of its list, while SpaceCopy::run
        // takes it apart from the arguments.
        args.insert(args.begin(), kProbe);
        return runCommand(args).output;
    }

    SecretServiceDaemon m_keyring;
    SpaceCopy m_copy;
};

// Both sides hold an item for the same service and account at once, so a leak in either direction
// would change the secret or the item count printed.
TEST_F(KeychainSeparationTest, TheOriginalFindsNoneOfTheCopysSecretsByItsAttributes)
{
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    ASSERT_EQ(copy({"store", kService, "alice", "copy-secret"}), "stored\n");

    // Every way the unchanged app asks: by service and account, by account alone, all.
    EXPECT_EQ(original({"lookup", kService, "alice"}), "found original-secret\n");
    // This asks by account alone. If the copy had changed only the service of its item, the
    // account would still match here and the search below could count two items.
    EXPECT_EQ(original({"lookup-any", "alice"}), "found original-secret\n");
    EXPECT_EQ(original({"search", "alice"}), "item Claude Safe Storage original-secret\nitems 1\n");
    EXPECT_EQ(copy({"lookup", kService, "alice"}), "found copy-secret\n");
    // Asking with the name that already carries the suffix must reach the same item; a second
    // suffix would match nothing and print "none".
    EXPECT_EQ(copy({"lookup", kSuffixed, "alice"}), "found copy-secret\n") << "never suffixed twice";

    // Neither side's removal reaches the other's item.
    ASSERT_EQ(original({"clear-any", "alice"}), "cleared 1\n");
    EXPECT_EQ(copy({"lookup", kService, "alice"}), "found copy-secret\n");
    // The original's item was cleared just above. It is stored again so that the copy's clear has
    // something of the original's it could wrongly remove.
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    ASSERT_EQ(copy({"clear", kService, "alice"}), "cleared 1\n");
    EXPECT_EQ(original({"lookup", kService, "alice"}), "found original-secret\n");
    EXPECT_EQ(copy({"lookup", kService, "alice"}), "none\n");
}

// A program that keeps its secrets under attributes of its own, with no schema, as
// the keyring's command-line client does.
TEST_F(KeychainSeparationTest, SecretsUnderAttributesWithoutASchemaAreSeparatedBothWays)
{
    const std::string tool = "/usr/bin/secret-tool";
    // The secret goes in through standard input, hence the shell and its pipe. printf %s adds no
    // newline, so the lookups can be compared with the bare secret.
    const auto storing = [&](const std::string& secret) {
        return "printf %s " + secret + " | " + tool + " store --label=probe probe orig";
    };
    const std::vector<std::string> lookup{"lookup", "probe", "orig"};
    // The copy's program is started through a shell, as wrappers start apps.
    m_copy.executableNamed = tool;

    ASSERT_EQ(runCommand({"/bin/sh", "-c", storing("original-secret")}).status, 0);
    ASSERT_EQ(m_copy.run("/bin/sh", {"-c", storing("copy-secret")}).status, 0);
    EXPECT_EQ(runCommand({tool, "lookup", "probe", "orig"}).output, "original-secret");
    EXPECT_EQ(m_copy.run(tool, lookup).output, "copy-secret");

    // The ids differ in their first eight digits, so this Space's suffix differs from that of
    // m_copy.
    SpaceCopy other("0A1B2C3D-0000-0000-0000-000000000000", "Home");
    EXPECT_EQ(other.run(tool, lookup).output, "") << "another Space finds nothing";
    ASSERT_EQ(runCommand({tool, "clear", "probe", "orig"}).status, 0);
    EXPECT_EQ(m_copy.run(tool, lookup).output, "copy-secret");
}

// Here the copy stores nothing, so anything it finds or clears would be the original's. The last
// lookup shows that the copy's clear left that item in place.
TEST_F(KeychainSeparationTest, TheCopyNeverSeesTheOriginalsItems)
{
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    EXPECT_EQ(copy({"lookup", kService, "alice"}), "none\n");
    EXPECT_EQ(copy({"lookup-any", "alice"}), "none\n");
    EXPECT_EQ(copy({"search", "alice"}), "items 0\n");
    EXPECT_EQ(copy({"clear-any", "alice"}), "cleared 0\n");
    EXPECT_EQ(original({"lookup", kService, "alice"}), "found original-secret\n");
}

TEST_F(KeychainSeparationTest, SearchesWithoutAServiceSeeOnlyTheCopysItemsCleaned)
{
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    ASSERT_EQ(copy({"store", kService, "alice", "copy-one"}), "stored\n");
    ASSERT_EQ(copy({"store", "Other App", "alice", "copy-two"}), "stored\n");

    // Both items are stored by the copy, yet their services are printed without the suffix: the
    // app gets back the names it stored.
    EXPECT_EQ(copy({"search", "alice"}),
              "item Claude Safe Storage copy-one\nitem Other App copy-two\nitems 2\n");
    EXPECT_EQ(original({"search", "alice"}), "item Claude Safe Storage original-secret\nitems 1\n");
    // A lookup returns one secret, and both of the copy's items match the account, so either
    // answer is right.
    const std::string found = copy({"lookup-any", "alice"});
    EXPECT_TRUE(found == "found copy-one\n" || found == "found copy-two\n") << found;

    // The number is not a count of items: two matched and the search below finds none left, yet
    // the probe prints 1.
    ASSERT_EQ(copy({"clear-any", "alice"}), "cleared 1\n");
    EXPECT_EQ(copy({"search", "alice"}), "items 0\n");
    EXPECT_EQ(original({"search", "alice"}), "item Claude Safe Storage original-secret\nitems 1\n");
}

// Apps that use a SecretService and its items directly get the same separation.
TEST_F(KeychainSeparationTest, TheServiceLevelFunctionsAreSeparatedToo)
{
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    EXPECT_EQ(copy({"service-lookup-any", "alice"}), "none\n");
    EXPECT_EQ(copy({"service-search", "alice"}), "items 0\n");
    ASSERT_EQ(copy({"service-store", kService, "alice", "copy-secret"}), "stored\n");
    EXPECT_EQ(original({"search", "alice"}), "item Claude Safe Storage original-secret\nitems 1\n");
    EXPECT_EQ(copy({"service-lookup-any", "alice"}), "found copy-secret\n");
    EXPECT_EQ(copy({"service-search", "alice"}), "item Claude Safe Storage copy-secret\nitems 1\n");

    // New attributes without the suffix still leave the item with the copy.
    ASSERT_EQ(copy({"service-rename", kService, "alice", "bob"}), "renamed\nitems 1\n");
    // The rename gave the item the account "bob" in place of "alice". Had the new value been
    // stored as passed, this lookup by account alone would find it.
    EXPECT_EQ(original({"lookup-any", "bob"}), "none\n");
    EXPECT_EQ(copy({"lookup", kService, "bob"}), "found copy-secret\n");

    ASSERT_EQ(copy({"service-clear-any", "bob"}), "cleared 1\n");
    EXPECT_EQ(copy({"service-search", "bob"}), "items 0\n");
    EXPECT_EQ(original({"lookup", kService, "alice"}), "found original-secret\n");
}

// A schema with neither a service nor a server keeps its service in its name.
TEST_F(KeychainSeparationTest, SchemasWithoutAServiceAreSeparatedByName)
{
    ASSERT_EQ(original({"store-plain", "alice", "original-secret"}), "stored\n");
    // Looked up before the copy stores its own item, so that a hit could come only from the
    // original's.
    EXPECT_EQ(copy({"lookup-plain", "alice"}), "none\n");
    ASSERT_EQ(copy({"store-plain", "alice", "copy-secret"}), "stored\n");
    EXPECT_EQ(copy({"lookup-plain", "alice"}), "found copy-secret\n");
    EXPECT_EQ(original({"lookup-plain", "alice"}), "found original-secret\n");
}

// Two copies store under the same service and account and each gets its own secret back. The
// original has stored nothing here, so its final lookup would find something only if a copy's item
// were in its sight.
TEST_F(KeychainSeparationTest, EverySpaceHasItsOwnSecrets)
{
    SpaceCopy other("0A1B2C3D-0000-0000-0000-000000000000", "Home");
    ASSERT_EQ(copy({"store", kService, "alice", "work-secret"}), "stored\n");
    EXPECT_EQ(other.run(kProbe, {"lookup", kService, "alice"}).output, "none\n");
    ASSERT_EQ(other.run(kProbe, {"store", kService, "alice", "home-secret"}).output, "stored\n");
    EXPECT_EQ(copy({"lookup", kService, "alice"}), "found work-secret\n");
    EXPECT_EQ(other.run(kProbe, {"lookup-any", "alice"}).output, "found home-secret\n");
    EXPECT_EQ(other.run(kProbe, {"search", "alice"}).output,
              "item Claude Safe Storage home-secret\nitems 1\n");
    EXPECT_EQ(original({"lookup-any", "alice"}), "none\n");
}

// With the option off, the copy must find the original's item both by service and by account
// alone. The option stays off when the engine changes, so the second lookup checks that the engine
// does not bring separation back.
TEST_F(KeychainSeparationTest, CopiesWithoutKeychainSeparationShareTheOriginalsItems)
{
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    m_copy.space.options.separateKeychain = false;
    EXPECT_EQ(copy({"lookup", kService, "alice"}), "found original-secret\n");
    m_copy.space.engine = AppEngine::Electron; // an Electron or Chromium copy
    EXPECT_EQ(copy({"lookup-any", "alice"}), "found original-secret\n");
}

// Keychain helpers of Qt programs open libsecret at run time, outside the global scope.
TEST_F(KeychainSeparationTest, ALibsecretOpenedAtRunTimeIsSeparatedToo)
{
    ASSERT_EQ(original({"store", kService, "alice", "original-secret"}), "stored\n");
    // A symbol looked up through a dlopen handle is searched in that library, not first in the
    // preloaded ones, so preloading alone would not catch these calls. The probe is run directly
    // on m_copy because copy() is tied to kProbe.
    EXPECT_EQ(m_copy.run(kQtProbe, {"lookup", kService, "alice"}).output, "none\n");
    ASSERT_EQ(m_copy.run(kQtProbe, {"store", kService, "alice", "qt-secret"}).output, "stored\n");
    EXPECT_EQ(m_copy.run(kQtProbe, {"lookup", kService, "alice"}).output, "found qt-secret\n");
    EXPECT_EQ(original({"lookup", kService, "alice"}), "found original-secret\n");
    EXPECT_EQ(original({"search", "alice"}), "item Claude Safe Storage original-secret\nitems 1\n");
}

// Copies made before every attribute carried the suffix stored only their service
// suffixed. Their items are found by the copy's first lookup, moved once into the
// present form, and then out of sight of the original and of other Spaces.
TEST_F(KeychainSeparationTest, SecretsStoredInTheEarlierFormAreFoundAndMovedOnce)
{
    const std::string tool = "/usr/bin/secret-tool";
    const std::string suffix = "#ovl-3f2504e0";
    struct Case {
        const char* what;
        std::vector<std::string> earlierAttributes; // as such a copy stored them
        std::vector<std::string> copyLookup;        // the copy's program and its lookup
        std::string found;
        std::vector<std::string> originalLookup; // the unchanged app's lookup
        std::string originalFound;
    };
    // The earlier items left some values plain. In the server case "user" is still "bob", so the
    // original's lookup by user alone would match until the item is moved. The cases share one
    // keyring and nothing is cleared between them, so a new case needs attributes that the others
    // do not match.
    const std::vector<Case> cases{
        {"a schema with a service",
         {"xdg:schema", "com.example.Probe", "service", kSuffixed, "account", "alice"},
         {kProbe, "lookup", kService, "alice"},
         "found earlier-secret\n",
         {kProbe, "lookup-any", "alice"},
         "none\n"},
        {"a schema whose name held the service",
         {"xdg:schema", "com.example.Probe.Plain" + suffix, "account", "alice"},
         {kProbe, "lookup-plain", "alice"},
         "found earlier-secret\n",
         {kProbe, "lookup-plain", "alice"},
         "none\n"},
        {"attributes with a server and no schema",
         {"server", "mail.example.org" + suffix, "user", "bob"},
         {tool, "lookup", "server", "mail.example.org", "user", "bob"},
         "earlier-secret",
         {tool, "lookup", "user", "bob"},
         ""},
        {"attributes without a service, stored under the suffix alone",
         {"probe", "orig", "service", suffix},
         {tool, "lookup", "probe", "orig"},
         "earlier-secret",
         {tool, "lookup", "probe", "orig"},
         ""},
    };
    // Attribute values hold spaces, and one begins with #, which the shell would take as the start
    // of a comment. The quoting works only for text without a single quote.
    const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    // Counts the items that carry the given attributes exactly as written. The tool runs outside
    // any copy, so no suffix is added to the search; without --all it would report only the first
    // match.
    const auto itemsFound = [&](const std::vector<std::string>& attributes) {
        std::vector<std::string> search{tool, "search", "--all"};
        search.insert(search.end(), attributes.begin(), attributes.end());
        // Each item found starts with a line that names it in brackets.
        std::istringstream lines(runCommand(search).output);
        std::size_t items = 0;
        for (std::string line; std::getline(lines, line);)
            items += line.starts_with('[') ? 1 : 0;
        return items;
    };
    SpaceCopy other("0A1B2C3D-0000-0000-0000-000000000000", "Home");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string store = "printf %s earlier-secret | " + tool + " store --label=earlier";
        std::vector<std::string> present;
        for (std::size_t i = 0; i < c.earlierAttributes.size(); ++i) {
            const std::string& text = c.earlierAttributes[i];
            store += " " + quoted(text);
            // Even positions are attribute names and stay as they are; odd ones are values and get
            // the suffix unless they end with it. So "account", "alice" becomes "account",
            // "alice#ovl-3f2504e0", while kSuffixed is kept.
            present.push_back(i % 2 == 0 || text.ends_with(suffix) ? text : text + suffix);
        }
        ASSERT_EQ(runCommand({"/bin/sh", "-c", store}).status, 0);
        // Shows that the search does find the earlier item, so that the count of 0 after the
        // lookup means it was moved.
        ASSERT_EQ(itemsFound(c.earlierAttributes), 1u);

        const std::string program = c.copyLookup.front();
        const std::vector<std::string> lookup(c.copyLookup.begin() + 1, c.copyLookup.end());
        m_copy.executableNamed = program;
        // This first lookup is what triggers the move; the counts after it depend on it.
        EXPECT_EQ(m_copy.run(program, lookup).output, c.found);
        EXPECT_EQ(itemsFound(c.earlierAttributes), 0u) << "the earlier item is gone";
        EXPECT_EQ(itemsFound(present), 1u) << "moved once, into the present form";
        EXPECT_EQ(m_copy.run(program, lookup).output, c.found) << "found again in the present form";
        // A second lookup must not store the item again.
        EXPECT_EQ(itemsFound(present), 1u);

        EXPECT_EQ(runCommand(c.originalLookup).output, c.originalFound) << "the original finds none";
        other.executableNamed = program;
        // The other Space runs the copy's lookup, not the original's, but finding nothing prints
        // the same text for a given program: "none" from the probe, an empty output from the tool.
        EXPECT_EQ(other.run(program, lookup).output, c.originalFound) << "another Space finds none";
        // The lookups by the original and the other Space must leave the moved item where it is.
        EXPECT_EQ(itemsFound(present), 1u);
    }
}

} // namespace
