// The key derivation the lock relies on, checked against the published PBKDF2
// vectors and against OpenSSL, plus the strict Base64 and UUID readers.

#include "model/lock/Base64.h"
#include "model/lock/Sha256.h"
#include "model/lock/Uuid.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace ovl;

namespace {

// The span only points into the string's buffer, so the string must outlive it. A temporary passed
// straight into a call, such as the substr() piece in the digest test, lives until that call
// returns. The length comes from size(), so embedded NUL bytes are kept.
std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Two lower-case digits go out for each byte, leading zero included, so a 32-byte digest gives 64
// characters and compares directly with the literals below.
std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // Two digits and the NUL that snprintf writes after them.
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

// The expected text is lower-case hex as hex() prints it, so it holds twice as many characters as
// length has bytes.
struct Pbkdf2Vector {
    std::string password, salt;
    std::int64_t rounds;
    std::size_t length;
    std::string expected;
};

TEST(CryptoTest, Sha256MatchesKnownDigests)
{
    EXPECT_EQ(hex(Sha256::hash(bytesOf(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(Sha256::hash(bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding spills into a second block.
    EXPECT_EQ(hex(Sha256::hash(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Fed in uneven pieces, the digest is the same.
    const std::string million(1000000, 'a');
    Sha256 sha;
    // A piece of 997 bytes is 15 blocks of 64 and 37 bytes over, so the pieces end at shifting
    // places inside a block and update() has to carry the rest along. substr() shortens the last
    // piece to 9 bytes, since 1003 * 997 is 999991.
    for (std::size_t at = 0; at < million.size(); at += 997)
        sha.update(bytesOf(million.substr(at, 997)));
    EXPECT_EQ(hex(sha.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CryptoTest, Pbkdf2MatchesPublishedVectors)
{
    // The 40-byte case needs a second 32-byte block of output and takes 8 bytes of it; the 16-byte
    // case stops inside the first. The last entry gives its string lengths, because a plain
    // literal would end at the embedded NUL.
    const std::vector<Pbkdf2Vector> vectors = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "89b69d0516f829893c696226650a8687"},
    };
    for (const auto& v : vectors) {
        // The size of the buffer tells the derivation how many bytes to produce.
        std::vector<std::uint8_t> out(v.length);
        ASSERT_TRUE(pbkdf2HmacSha256(bytesOf(v.password), bytesOf(v.salt), v.rounds, out));
        EXPECT_EQ(hex(out), v.expected) << v.password << " / " << v.rounds;
    }
}

TEST(CryptoTest, Pbkdf2AgreesWithOpenSsl)
{
    // The fixed seed gives the same twelve cases on each run, so a failure can be repeated.
    // Passwords run from 0 to 149 bytes, salts from 0 to 39, and rounds from 1 to 300.
    std::mt19937 random(7);
    for (int i = 0; i < 12; ++i) {
        // Passwords around and above the HMAC block size, empty ones included.
        std::string password(std::size_t(random() % 150), '\0'), salt(std::size_t(random() % 40), '\0');
        for (char& c : password)
            c = char(random());
        for (char& c : salt)
            c = char(random());
        const int rounds = 1 + int(random() % 300);
        std::vector<std::uint8_t> ours(32), theirs(32);
        ASSERT_TRUE(pbkdf2HmacSha256(bytesOf(password), bytesOf(salt), rounds, ours));
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                                    reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                                    rounds, EVP_sha256(), 32, theirs.data()),
                  1);
        EXPECT_EQ(ours, theirs) << "password length " << password.size() << ", rounds " << rounds;
    }
}

TEST(CryptoTest, Pbkdf2RefusesRoundCountsOutsideThirtyTwoBits)
{
    std::vector<std::uint8_t> out(32, 0xAB);
    // 4294967296 is 2^32, one more than an unsigned 32-bit counter holds; cut to that width it
    // would become 0. The 0xAB filling shows up any write, even one that only clears the buffer.
    for (std::int64_t rounds : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{4294967296}}) {
        EXPECT_FALSE(pbkdf2HmacSha256(bytesOf("pw"), bytesOf("salt"), rounds, out)) << rounds;
        EXPECT_EQ(out, std::vector<std::uint8_t>(32, 0xAB)) << "the output stays untouched";
    }
}

TEST(CryptoTest, Base64RoundTripsAndRejectsLaxForms)
{
    // Lengths 0 to 6 pass through each remainder of three: one byte over ends in "==", two bytes
    // in "=", and none leaves no padding.
    for (const std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        const std::string encoded = base64Encode(bytesOf(text));
        const auto decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
    }
    EXPECT_EQ(base64Encode(bytesOf("foobar")), "Zm9vYmFy");
    EXPECT_EQ(base64Encode(bytesOf("fo")), "Zm8=");
    // In turn: missing padding, data after padding, "=" before the last digit, a line break, a
    // blank, the URL alphabet, and too much padding in two forms.
    for (const char* bad : {"Zm8", "Zm8=Zm8=", "Zm=8", "Zm9v\nYmFy", "Zm9v YmFy", "Zm-_", "====", "Z==="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(CryptoTest, UuidTextIsUpperCaseAndParsedStrictly)
{
    const auto id = Uuid::parse("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->toString(), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    // Reading is case-blind while printing is not, so the lower-case input and its upper-case text
    // must give equal values.
    EXPECT_EQ(Uuid::parse(id->toString()), id);
    // Only the 36-character form with hyphens is read: braces, missing hyphens, a digit too few or
    // too many, "_" for "-", a "G" and a leading blank are each refused.
    for (const char* bad : {"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "3F2504E04F8911D39A0C0305E82C3301",
                            "3F2504E0-4F89-11D3-9A0C-0305E82C330", "3F2504E0-4F89-11D3-9A0C-0305E82C33011",
                            "3F2504E0_4F89-11D3-9A0C-0305E82C3301", "3G2504E0-4F89-11D3-9A0C-0305E82C3301",
                            " 3F2504E0-4F89-11D3-9A0C-0305E82C3301", ""})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    const Uuid a = Uuid::random(), b = Uuid::random();
    EXPECT_NE(a, b);
    // Eight digits, a hyphen, four digits and a hyphen come to 14 characters, so index 14 is the
    // first digit of the third group.
    EXPECT_EQ(a.toString()[14], '4') << "version 4";
}

} // namespace
