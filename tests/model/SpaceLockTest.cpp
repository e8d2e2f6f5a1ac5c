/*
 * Checks how a Space's lock is decoded from JSON, described in words, given a secret and written
 * to disk. A typed secret first goes through normalizedSecret, then deriveKey turns it into a key
 * using a salt and a number of rounds; verify repeats the derivation, so callers hand it text that
 * is already normalised. The record tests compare exact JSON text, while most secret tests build
 * passcodes of three rounds through quickPasscode. The file tests follow a lock through
 * writeLockFile and back through lockFileHolds. One test runs in a forked child because its system
 * call filter must not reach the other tests.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "model/lock/Base64.h"
#include "model/lock/Json.h"
#include "model/lock/SpaceLock.h"
#include "model/LockFile.h"

#include <fstream>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;
using Method = SpaceLock::Method;

namespace {

Json parse(const std::string& text)
{
    return Json::parse(text);
}

// Returns the permission bits with setuid, setgid and sticky, but without the file type. stat
// follows links, so a link reports the mode of its target. If stat fails, the expectation is
// recorded and the zeroed struct gives mode 0.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A passcode for `secret` made with few rounds, for table tests of verify.
SpaceLock::Passcode quickPasscode(const std::string& normalized, std::int64_t rounds = 3)
{
    // The salt is fixed, so the same text and rounds give the same key on each run. It has 16
    // bytes, the length setSecret is expected to produce.
    const std::vector<std::uint8_t> salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto key = SpaceLock::deriveKey(normalized, salt, rounds);
    EXPECT_TRUE(key);
    return {base64Encode(salt), base64Encode(*key), rounds};
}

TEST(SpaceLockRecordTest, EmptyObjectDecodesWithAbsentKeyDefaults)
{
    // Decoding an absent key is not the same as taking the member's initial value: afterMinutes is
    // empty here but 5 in a newly constructed lock. Merging the two sets of defaults would change
    // the timing of stored records that lack the key.
    const SpaceLock lock = SpaceLock::fromJson(parse("{}"));
    EXPECT_TRUE(lock.enabled);
    EXPECT_EQ(lock.method, Method::System);
    EXPECT_FALSE(lock.passcode);
    EXPECT_FALSE(lock.passcodeAllowsTouchID);
    EXPECT_FALSE(lock.question || lock.pinLength || lock.touchIDEpoch);
    EXPECT_FALSE(lock.afterMinutes) << "an absent timing means only when locked by hand";
    EXPECT_TRUE(lock.onSleep);
    EXPECT_TRUE(lock.hideAlerts);
    // Empty optionals are left out instead of being written as null, and the keys keep a fixed
    // order, so the text can be compared as a whole.
    EXPECT_EQ(
        lock.toJson().dump(),
        R"({"enabled":true,"method":"system","passcodeAllowsTouchID":false,"onSleep":true,"hideAlerts":true})");
    EXPECT_NE(lock, SpaceLock()) << "a new lock locks after 5 minutes";
    EXPECT_EQ(SpaceLock().afterMinutes, 5);
}

TEST(SpaceLockRecordTest, FullRecordRoundTripsAndBadValuesFail)
{
    // The keys stand in the order toJson writes them, which lets the test compare the dump byte
    // for byte. The values differ from the defaults, so a field that was dropped or not read would
    // show up.
    const std::string full =
        R"({"enabled":false,"method":"question","passcode":{"salt":"AAAA","hash":"BBBB","iterations":210000},)"
        R"("passcodeAllowsTouchID":true,"question":"Pet?","pinLength":4,"touchIDEpoch":"e1","afterMinutes":0,)"
        R"("onSleep":false,"hideAlerts":false})";
    const SpaceLock lock = SpaceLock::fromJson(parse(full));
    EXPECT_EQ(lock.toJson().dump(), full);
    EXPECT_EQ(SpaceLock::fromJson(lock.toJson()), lock);
    EXPECT_EQ(std::hash<SpaceLock>{}(SpaceLock::fromJson(parse(full))), std::hash<SpaceLock>{}(lock));

    // A null value counts as an absent key, even for method, which is not optional in the record.
    EXPECT_EQ(SpaceLock::fromJson(parse(R"({"afterMinutes":null,"method":null})")),
              SpaceLock::fromJson(parse("{}")));
    // In order: a method name in the wrong case, text for a boolean, a passcode without
    // iterations, text for a number, and an array where an object is needed. One bad value fails
    // the whole record; it is not replaced by a default.
    for (const char* bad : {R"({"method":"PIN"})", R"({"enabled":"yes"})",
                            R"({"passcode":{"salt":"a","hash":"b"}})", R"({"pinLength":"4"})", R"([])"})
        EXPECT_THROW(SpaceLock::fromJson(parse(bad)), DecodingError) << bad;
    try {
        // The second argument is the path of the enclosing document. The decoder appends its own
        // keys, so the error names the exact place, here passcode and then iterations.
        SpaceLock::fromJson(parse(R"({"passcode":{"salt":"a","hash":"b"}})"), {"spaces", "Index 0", "lock"});
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::KeyNotFound);
        EXPECT_EQ(error.codingPath(), (CodingPath{"spaces", "Index 0", "lock", "passcode", "iterations"}));
    }
}

TEST(SpaceLockRecordTest, SummaryAndOwnSecret)
{
    // Summaries depend on whether a passcode is present, not on whether it can be verified, so
    // short made-up values are enough.
    const SpaceLock::Passcode passcode{"c2FsdA==", "aGFzaA==", 210000};
    struct Case {
        Method method;
        bool withPasscode;
        std::optional<std::string> question;
        bool allowsTouchID;
        const char* summary;
    };
    // The first four rows fall back to the login password: System ignores a stored passcode, Pin
    // has none, and Question lacks a question or has one made only of whitespace. In the later
    // rows passcodeAllowsTouchID adds "or fingerprint" to the wording, except for TouchID, which
    // has its own text.
    const Case cases[] = {
        {Method::System, true, std::nullopt, false, "Fingerprint or login password"},
        {Method::Pin, false, std::nullopt, false, "Fingerprint or login password"},
        {Method::Question, true, " \n ", false, "Fingerprint or login password"},
        {Method::Question, true, std::nullopt, false, "Fingerprint or login password"},
        {Method::TouchID, true, std::nullopt, true, "Fingerprint only (backup PIN)"},
        {Method::Pin, true, std::nullopt, false, "PIN"},
        {Method::Passcode, true, std::nullopt, true, "Password or fingerprint"},
        {Method::Pattern, true, std::nullopt, false, "Pattern"},
        {Method::Question, true, "Pet?", true, "Security question or fingerprint"},
    };
    for (const Case& c : cases) {
        SpaceLock lock;
        lock.method = c.method;
        if (c.withPasscode)
            lock.passcode = passcode;
        lock.question = c.question;
        lock.passcodeAllowsTouchID = c.allowsTouchID;
        EXPECT_EQ(lock.summary(), c.summary) << SpaceLock::rawValue(c.method);
        // usesOwnSecret must agree with the summary in each row. Otherwise the text could promise
        // a PIN while the lock asks for the login password.
        EXPECT_EQ(lock.usesOwnSecret(), std::string(c.summary) != "Fingerprint or login password");
    }
}

TEST(SpaceLockRecordTest, TimingLabels)
{
    // Zero, one minute, one hour and no value each have their own wording; the others insert the
    // number. The table holds eight timings and the choices only six, so timingLabel must also
    // handle values that are not offered.
    const std::pair<std::optional<std::int64_t>, const char*> cases[] = {
        {0, "As soon as you switch away"}, {1, "After 1 minute away"},
        {5, "After 5 minutes away"},       {15, "After 15 minutes away"},
        {60, "After 1 hour away"},         {std::nullopt, "Only when you lock it"},
        {30, "After 30 minutes away"},     {2, "After 2 minutes away"},
    };
    for (const auto& [minutes, label] : cases) {
        SpaceLock lock;
        lock.afterMinutes = minutes;
        EXPECT_EQ(lock.timingLabel(), label);
    }
    ASSERT_EQ(SpaceLock::timingChoices().size(), 6u);
    EXPECT_FALSE(SpaceLock::timingChoices().back().minutes);
}

TEST(LockSecretTest, Normalization)
{
    // The Arabic-Indic digit three is removed, not converted to 3. "12 34" followed by that digit
    // therefore gives "1234" and not "12343".
    EXPECT_EQ(SpaceLock::normalizedSecret("12 34\u0663", Method::Pin), "1234")
        << "other scripts' digits dropped";
    EXPECT_EQ(SpaceLock::normalizedSecret("a1b2", Method::TouchID), "12");
    // Passwords and patterns pass through unchanged, so outer spaces in a password are part of the
    // secret.
    EXPECT_EQ(SpaceLock::normalizedSecret(" Pass ", Method::Passcode), " Pass ");
    EXPECT_EQ(SpaceLock::normalizedSecret("0-1-2", Method::Pattern), "0-1-2");
    // Answers are folded so that small differences in typing do not matter: case and accents go,
    // inner whitespace such as a tab becomes one space, and the ends are trimmed, including the
    // no-break space.
    EXPECT_EQ(SpaceLock::normalizedSecret("  Crème\tBrûlée \n\u00A0", Method::Question), "creme brulee");
    EXPECT_EQ(SpaceLock::normalizedSecret("\uFF21\uFF22\uFF23 \uFF11", Method::Question), "abc 1")
        << "full width";
    // Folding turns the German sharp s into "ss", which plain lowercasing would not do, so both
    // spellings become the same text.
    EXPECT_EQ(SpaceLock::normalizedSecret("STRASSE", Method::Question),
              SpaceLock::normalizedSecret("stra\u00DFe", Method::Question));
    EXPECT_TRUE(SpaceLock::containsNonDigit("12a"));
    // Digits of other scripts count as non-digits here, in line with normalizedSecret dropping
    // them. Empty text contains no offending character, so the answer for it is false.
    EXPECT_TRUE(SpaceLock::containsNonDigit("\u0661\u0662"));
    EXPECT_FALSE(SpaceLock::containsNonDigit(""));
    EXPECT_FALSE(SpaceLock::containsNonDigit("0123"));
}

TEST(LockSecretTest, VerifyAcceptsOnlyTheSameNormalizedSecret)
{
    const auto question = [](const char* text) {
        return SpaceLock::normalizedSecret(text, Method::Question);
    };
    // The double space is collapsed before hashing, so the stored key belongs to "mister
    // whiskers". Runs of spaces shrink to one but do not vanish, which is why the joined spelling
    // fails below.
    const auto stored = quickPasscode(question("Mister  Whiskers"));
    EXPECT_TRUE(SpaceLock::verify(question(" mister whiskers\n"), stored));
    EXPECT_TRUE(SpaceLock::verify(question("MÍSTER WHISKERS"), stored));
    EXPECT_FALSE(SpaceLock::verify(question("misterwhiskers"), stored)) << "word separation matters";

    // verify does not normalise by method: a leading space or a capital letter gives a different
    // key.
    const auto password = quickPasscode("secret");
    EXPECT_FALSE(SpaceLock::verify(" secret", password)) << "passwords are not trimmed";
    EXPECT_FALSE(SpaceLock::verify("Secret", password));

    // NFC before hashing: a decomposed é matches a composed one.
    EXPECT_TRUE(SpaceLock::verify("caf\u0065\u0301", quickPasscode("caf\u00E9")));
}

TEST(LockSecretTest, VerifyAnswersFalseForUnusablePasscodes)
{
    const auto good = quickPasscode("1234");
    // Shows that the base passcode works. Without this, the rejections below could pass for the
    // wrong reason. Each helper then changes one field only, so each rejection has a single cause.
    ASSERT_TRUE(SpaceLock::verify("1234", good));
    auto withSalt = [&](std::string salt) {
        return SpaceLock::Passcode{std::move(salt), good.hash, good.iterations};
    };
    auto withHash = [&](std::string hash) {
        return SpaceLock::Passcode{good.salt, std::move(hash), good.iterations};
    };
    auto withRounds = [&](std::int64_t rounds) { return SpaceLock::Passcode{good.salt, good.hash, rounds}; };
    // The salt and hash rows cover undecodable text and keys that are not 32 bytes long. The last
    // round count is 2 to the power of 32, which does not fit in 32 bits and would become 0 if it
    // were cut down to them.
    const SpaceLock::Passcode bad[] = {
        withSalt("not base64!"),
        withHash("AAAA"),                                      // 3 bytes
        withHash(base64Encode(std::vector<std::uint8_t>(33))), // 33 bytes
        withHash("@@@@"),
        withRounds(0),
        withRounds(-5),
        withRounds(4294967296),
    };
    for (const auto& passcode : bad)
        EXPECT_FALSE(SpaceLock::verify("1234", passcode))
            << passcode.salt << " " << passcode.hash << " " << passcode.iterations;
    // An all-zero stored key must not match what a failed derivation would leave behind.
    EXPECT_FALSE(SpaceLock::verify("1234", {good.salt, base64Encode(std::vector<std::uint8_t>(32)), 0}));
}

TEST(LockSecretTest, ValidationMessages)
{
    // The order of the checks shows in the rows. "12 34" has four digits but is refused for its
    // space, before its length counts. Easy PINs are one repeated digit or a run up or down;
    // "9012" passes because a run does not wrap from 9 to 0, and "1357" because its steps are two.
    // The joined family emoji counts as one character, so "ab" plus it makes three. The empty part
    // in "0-1--2" is not a dot, which leaves three.
    const std::tuple<const char*, Method, std::optional<std::string>> cases[] = {
        {"", Method::System, std::nullopt},
        {"12 34", Method::Pin, "A PIN is digits only."},
        {"123", Method::Pin, "Use at least 4 digits."},
        {"", Method::TouchID, "Use at least 4 digits."},
        {"192837465", Method::Pin, "Use 8 digits at most."},
        {"7777", Method::Pin, "That PIN is too easy to guess."},
        {"3456", Method::Pin, "That PIN is too easy to guess."},
        {"87654321", Method::TouchID, "That PIN is too easy to guess."},
        {"9012", Method::Pin, std::nullopt},
        {"1357", Method::Pin, std::nullopt},
        {"abc", Method::Passcode, "Use at least 4 characters."},
        {"ab\U0001F468\u200D\U0001F469\u200D\U0001F467", Method::Passcode, "Use at least 4 characters."},
        {"abcd", Method::Passcode, std::nullopt},
        {"0-1--2", Method::Pattern, "Join at least 4 dots."},
        {"0-1-2-5", Method::Pattern, std::nullopt},
        {"  a  ", Method::Question, "That answer is too short."},
        {"ab", Method::Question, std::nullopt},
    };
    for (const auto& [secret, method, message] : cases)
        EXPECT_EQ(SpaceLock::validationMessage(secret, method), message) << secret;
}

TEST(LockSecretTest, SetSecretHashesWithFreshSaltAndKeepsOtherFields)
{
    SpaceLock lock;
    // These fields start with values other than the defaults, so a setSecret that rebuilt the lock
    // from scratch would be noticed. The old question is there to be cleared, because the new
    // method does not use one.
    lock.enabled = false;
    lock.touchIDEpoch = "epoch";
    lock.afterMinutes = 15;
    lock.question = "old";
    lock.setSecret("12 34 5", Method::TouchID, std::nullopt);
    ASSERT_TRUE(lock.passcode);
    EXPECT_EQ(lock.method, Method::TouchID);
    EXPECT_EQ(lock.pinLength, 5) << "the digits alone count";
    EXPECT_FALSE(lock.question);
    EXPECT_TRUE(lock.passcodeAllowsTouchID);
    EXPECT_EQ(lock.passcode->iterations, 210000);
    EXPECT_EQ(base64Decode(lock.passcode->salt)->size(), 16u);
    EXPECT_EQ(base64Decode(lock.passcode->hash)->size(), 32u);
    EXPECT_FALSE(lock.enabled);
    EXPECT_EQ(lock.touchIDEpoch, "epoch");
    EXPECT_EQ(lock.afterMinutes, 15);
    EXPECT_TRUE(SpaceLock::verify("12345", *lock.passcode));

    // Setting the same digits again must draw a new salt, and with it a different hash, while the
    // digits still verify.
    const auto first = *lock.passcode;
    lock.setSecret("12345", Method::Pin, std::nullopt);
    EXPECT_TRUE(lock.passcodeAllowsTouchID) << "switching to PIN leaves Touch ID allowed";
    EXPECT_NE(lock.passcode->salt, first.salt);
    EXPECT_NE(lock.passcode->hash, first.hash);
    EXPECT_TRUE(SpaceLock::verify("12345", *lock.passcode));

    // The question is kept for display with only its ends trimmed, while the answer is hashed in
    // its folded form. pinLength is cleared because it belongs to the digit methods.
    lock.setSecret("Rex", Method::Question, std::string("  Pet's name?\n"));
    EXPECT_EQ(lock.question, "Pet's name?");
    EXPECT_FALSE(lock.pinLength);
    EXPECT_TRUE(SpaceLock::verify(SpaceLock::normalizedSecret(" REX ", Method::Question), *lock.passcode));
}

// Runs `body` in a child whose kernel random source fails, as it may in a sandbox.
int withoutRandomSource(const std::function<int()>& body)
{
    // A seccomp filter cannot be removed once installed, so it goes into a child process and the
    // test runner keeps its random source.
    const pid_t child = ::fork();
    if (child == 0) {
        // The program loads the system call number and compares it with getrandom. On a match it
        // goes on to the next statement, which makes the call fail with EIO; otherwise it skips
        // one statement and allows the call. The two jump offsets, 0 and 1, depend on the order of
        // the return statements.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // Without extra privileges the kernel accepts a filter only after no_new_privs is set, so
        // the two calls must stay in this order. Exit code 200 reports a failed setup, so a body
        // must not return that number.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(200);
        ::_exit(body());
    }
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal give -1, which no exit code can
    // equal. Exit codes keep only eight bits, so a body should return 0 to 255.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(LockSecretTest, SetSecretFailsWithoutRandomSourceAndLeavesTheLockAlone)
{
    // Failed expectations inside the child would not reach the parent's test result, so each
    // outcome is returned as a number and checked outside.
    const int result = withoutRandomSource([] {
        SpaceLock lock;
        lock.method = Method::Passcode;
        lock.passcode = SpaceLock::Passcode{"c2FsdA==", "aGFzaA==", 210000};
        const SpaceLock before = lock;
        try {
            lock.setSecret("1357", Method::Pin, std::nullopt);
            return 1;
        } catch (const LockSecretError&) {
        }
        // setSecret must change nothing when it throws. The lock starts with method Passcode and
        // the call asks for Pin, so a method assigned before the salt was drawn would be caught
        // here.
        if (!(lock == before))
            return 2;
        try {
            Uuid::random();
            return 3;
        } catch (const std::runtime_error&) {
        }
        return 0;
    });
    EXPECT_EQ(result, 0) << "1: secret set without salt, 2: lock changed, 3: identity made, 200: no filter";
}

TEST(LockSecretTest, LockFileData)
{
    // The lock file has its keys in alphabetical order, unlike toJson, which uses field order.
    SpaceLock noLock;
    noLock.enabled = false;
    EXPECT_EQ(SpaceLock::lockFileData(noLock),
              R"({"afterMinutes":5,"enabled":false,"hideAlerts":true,"method":"system","onSleep":true})");

    // A PIN lock without a passcode is written as "system" and its pinLength is left out, so the
    // file does not ask for a secret that cannot be checked. An empty afterMinutes becomes -1,
    // because the key is always written in these files.
    SpaceLock pinWithoutPasscode;
    pinWithoutPasscode.method = Method::Pin;
    pinWithoutPasscode.pinLength = 4;
    pinWithoutPasscode.afterMinutes.reset();
    EXPECT_EQ(SpaceLock::lockFileData(pinWithoutPasscode),
              R"({"afterMinutes":-1,"enabled":true,"hideAlerts":true,"method":"system","onSleep":true})");

    // With a passcode the salt, hash and iterations appear at the top level. The question stays
    // out because the method is Pin, and touchIDEpoch stays out until touchID is true.
    SpaceLock pin = pinWithoutPasscode;
    pin.passcode = SpaceLock::Passcode{"c2FsdA==", "aGFzaA==", 210000};
    pin.touchIDEpoch = "ep";
    pin.question = "ignored";
    EXPECT_EQ(SpaceLock::lockFileData(pin),
              R"({"afterMinutes":-1,"enabled":true,"hash":"aGFzaA==","hideAlerts":true,"iterations":210000,)"
              R"("method":"pin","onSleep":true,"pinLength":4,"salt":"c2FsdA==","touchID":false})");
    pin.passcodeAllowsTouchID = true;
    EXPECT_NE(SpaceLock::lockFileData(pin).find(R"("touchID":true,"touchIDEpoch":"ep")"), std::string::npos);

    // Starts from the PIN lock, so pinLength is still set in the record and has to be dropped
    // because of the method.
    SpaceLock question = pin;
    question.method = Method::Question;
    question.question = "Pet?";
    const Json payload = Json::parse(SpaceLock::lockFileData(question));
    EXPECT_EQ(payload["question"], "Pet?");
    EXPECT_FALSE(payload.contains("pinLength"));

    question.question = std::string("bad \xFF utf-8");
    EXPECT_EQ(SpaceLock::lockFileData(question), "") << "what cannot be serialised gives empty bytes";
}

TEST(LockSecretTest, ParseLockState)
{
    const std::string id = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    const auto parsed = SpaceLock::parseLockState(id + "|locked");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->spaceID.toString(), id);
    EXPECT_TRUE(parsed->locked);
    // Empty parts between separators are skipped and the id may be in lower case, so this text
    // yields exactly two parts.
    EXPECT_EQ(SpaceLock::parseLockState("3f2504e0-4f89-11d3-9a0c-0305e82c3301||unlocked|"),
              (SpaceLock::LockStateReport{parsed->spaceID, false}));
    EXPECT_EQ(SpaceLock::lockStateMessage(parsed->spaceID, true), id + "|locked");
    // The state word is case sensitive and there must be exactly two non-empty parts, the first of
    // them a valid id. The bare id and the id with a trailing separator both have only one part.
    for (const std::string& bad :
         {id + "|Locked", id + "|locked|x", std::string("nope|locked"), id, std::string("|"), id + "|"})
        EXPECT_FALSE(SpaceLock::parseLockState(bad)) << bad;
}

class LockFileTest : public test::IsolatedTest {};

TEST_F(LockFileTest, WrittenPrivatelyAndReadableBack)
{
    const fs::path folder = m_env.root() / "Support/Spaces/Slack-Work";
    SpaceLock lock;
    lock.setSecret("2468", Method::Pin, std::nullopt);
    writeLockFile(platform::FolderHandle::openRoot(folder, platform::FolderAccess::OwnerOnly), lock);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "lock.json"), 0600u);

    const Json payload = Json::parse(test::readFile(folder / "lock.json"));
    // Rebuilds the passcode from the file alone, which shows that the file holds enough to check a
    // PIN without the original record.
    const SpaceLock::Passcode stored{payload["salt"], payload["hash"], payload["iterations"]};
    EXPECT_TRUE(SpaceLock::verify(SpaceLock::normalizedSecret("2468", Method::Pin), stored));
    EXPECT_FALSE(SpaceLock::verify("2469", stored));

    // A folder and file left open by an earlier version are closed again.
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder / "lock.json").c_str(), 0644);
    // The lock is the same as before, so the contents do not change. The modes must be put right
    // even then; skipping the write because the bytes match would leave the file open.
    writeLockFile(platform::FolderHandle::openRoot(folder, platform::FolderAccess::OwnerOnly), lock);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "lock.json"), 0600u);
}

// Start-up skips a Space whose file is as writeLockFile leaves it, so anything else
// (other bytes, a looser mode, a link, a missing file) must count as different.
TEST_F(LockFileTest, HeldOnlyWhereFolderAndFileAreAsWritten)
{
    const fs::path folder = m_env.root() / "Support/Spaces/Slack-Work";
    const fs::path file = folder / "lock.json";
    // The two locks differ only in their secrets, and so in salt and hash.
    SpaceLock lock, other;
    lock.setSecret("2468", Method::Pin, std::nullopt);
    other.setSecret("1357", Method::Pin, std::nullopt);
    const auto write = [&] {
        writeLockFile(platform::FolderHandle::openRoot(folder, platform::FolderAccess::OwnerOnly), lock);
    };
    write();
    EXPECT_TRUE(lockFileHolds(folder, lock));
    EXPECT_FALSE(lockFileHolds(folder, other));

    const std::string bytes = SpaceLock::lockFileData(lock);
    // Each case spoils one property of a correctly written file and leaves the rest alone. Opening
    // with both in and out keeps the contents, so a single first byte is replaced and the length
    // stays the same. The link case gives its target the right bytes and mode 0600, so only the
    // link itself can be the reason for refusal.
    const struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"missing", [&] { fs::remove(file); }},
        {"readable by others", [&] { ::chmod(file.c_str(), 0644); }},
        {"in a folder open to others", [&] { ::chmod(folder.c_str(), 0755); }},
        {"longer", [&] { std::ofstream(file, std::ios::app) << " "; }},
        {"same length, other bytes",
         [&] { std::ofstream(file, std::ios::in | std::ios::out) << (bytes[0] == '{' ? "[" : "{"); }},
        {"a link to the same bytes",
         [&] {
             std::ofstream(m_env.root() / "elsewhere.json") << bytes;
             ::chmod((m_env.root() / "elsewhere.json").c_str(), 0600);
             fs::remove(file);
             fs::create_symlink(m_env.root() / "elsewhere.json", file);
         }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(lockFileHolds(folder, lock)) << c.what;
        // Removing the entry first deletes a link itself and not its target, and does no harm if
        // the file is already gone. The write then restores the file and the folder mode, so each
        // case starts from a good state.
        fs::remove(file);
        write();
        ASSERT_TRUE(lockFileHolds(folder, lock)) << "written again after: " << c.what;
    }
}

} // namespace
