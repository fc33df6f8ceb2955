// The HTTP half's pure operations: scrambling, the three signatures (known answers worked out
// from the recipes in HttpTestSupport.h), hex-to-Base64, timestamps and nonces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "kestrel/framework/core/Exceptions.h"
#include "support/HttpTestSupport.h"

namespace OnlineTest
{
namespace
{

using KTOV_Lumen::Slot::NetworkManager;
using KTOV_Lumen::Slot::SendMessageType;

TEST_F(HttpTest, EncryptDataXorsACopyAndEncodesBase64)
{
    // The zero byte and 0xFF catch code that treats the body as text and stops or converts there.
    std::vector<uint8_t> body = {0x08, 0x96, 0x01, 0x12, 0x03, 'a', 'b', 'c', 0, 0xFF,
                                 1,    2,    3,    4,    5,    6,   7,   8,   9};
    const auto original = body;
    auto scrambled = NetworkManager::EncryptData(body);
    EXPECT_EQ(body, original);  // the caller's bytes are left alone
    EXPECT_EQ(Str(scrambled), RefScramble(Str(body)));
    EXPECT_EQ(*NetworkManager::DecryptData(scrambled), body);
    EXPECT_EQ(Str(NetworkManager::EncryptData({})), "");
    // Empty input gives an empty result when encrypting but no value at all when decrypting, so
    // callers must test before dereferencing.
    EXPECT_FALSE(NetworkManager::DecryptData({}));
    // The asterisk lies outside the Base64 alphabet; bad text throws instead of giving no value.
    EXPECT_THROW(NetworkManager::DecryptData(Vec("not*base64")), VEX::Kestrel::Core::FormatException);
}

TEST_F(HttpTest, SignaturesMatchTheRecipes)
{
    const std::string body = RefScramble("\x0A\x05hello\x10\x01");
    const int64_t t = 1714000000123;
    EXPECT_EQ(NetworkManager::GetLoginSign(Vec(body), t), RefLoginSign(body, t));
    // 24 Base64 characters are the length of a 16-byte digest; the 44 of the log signature below
    // fit 32 bytes.
    EXPECT_EQ(NetworkManager::GetLoginSign(Vec(body), t).size(), 24u);
    // An empty body and a negative time must both be signed, not refused.
    EXPECT_EQ(NetworkManager::GetLoginSign({}, -5), RefLoginSign("", -5));

    // The ascii fields hold the text fed to the reference recipe, and the others go to
    // GetDataSign.
    struct DataCase
    {
        std::string body;
        int64_t offset;
        std::string token;
        std::string asciiBody;
        std::string asciiToken;
    };
    const DataCase cases[] = {
        {body, 42, "tok-123", body, "tok-123"},
        {body, -7, "", body, ""},
        {"", 0, "t", "", "t"},
        // Bytes and characters outside ASCII count as one "?" each.
        {"a\xC3\xA9z", 9, "k\xC3\xA9y\xF0\x9F\x98\x80", "a??z", "k?y?"},
    };
    for (const DataCase& c : cases)
    {
        EXPECT_EQ(NetworkManager::GetDataSign(Vec(c.body), c.offset, c.token),
                  RefDataSign(c.asciiBody, c.offset, c.asciiToken))
            << c.offset;
    }

    const std::string json = R"({"event":"launch","step":3})";
    // The prefix "ktov", the time 1714000000123 and the number 42, run together without
    // separators.
    const std::string nonce = "ktov171400000012342";
    EXPECT_EQ(NetworkManager::GetLogSign(Vec(json), nonce), RefLogSign(json, nonce));
    EXPECT_EQ(NetworkManager::GetLogSign(Vec(json), nonce).size(), 44u);
}

TEST_F(HttpTest, HexToBase64SkipsWhatIsNotLowerCaseHex)
{
    EXPECT_EQ(NetworkManager::ToKtovBase64("0a"), "Cg==");
    // The upper-case A adds nothing, so the pair yields the byte 0. An odd number of digits, as in
    // "0a1", gives an empty result.
    EXPECT_EQ(NetworkManager::ToKtovBase64("0A"), "AA==");
    EXPECT_EQ(NetworkManager::ToKtovBase64("0a1"), "");
    EXPECT_EQ(NetworkManager::ToKtovBase64(""), "");
    EXPECT_EQ(NetworkManager::Hex2Char("ff", 0), 0xFF);
    // The index counts characters, not pairs: from 1 it reads "f7".
    EXPECT_EQ(NetworkManager::Hex2Char("xf7", 1), 0xF7);
    EXPECT_EQ(NetworkManager::Hex2Char("G5", 0), 5);
    EXPECT_THROW(NetworkManager::Hex2Char("f", 0), VEX::Kestrel::Core::ArgumentOutOfRangeException);
    // This hash text is upper case while ToKtovBase64 reads only lower-case digits, so the one
    // cannot be passed straight to the other.
    EXPECT_EQ(NetworkManager::ToSha256Str(Vec("abc")),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST_F(HttpTest, HeadersTextIsNameHashFirstValueSemicolon)
{
    EXPECT_EQ(NetworkManager::GetStrHeaders({}), "");
    // A header with several values contributes only its first, so "y=2" is absent.
    EXPECT_EQ(NetworkManager::GetStrHeaders({{"Content-Type", {"a/b"}}, {"Set-Cookie", {"x=1", "y=2"}}}),
              "Content-Type#a/b;Set-Cookie#x=1;");
}

TEST_F(HttpTest, TimestampIsMillisecondsSinceTheEpoch)
{
    using namespace std::chrono;
    // Two clock readings bracket the call, with one millisecond of slack at the upper end.
    int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t t = NetworkManager::GetTimeStamp();
    int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(t, before);
    EXPECT_LE(t, after + 1);
}

TEST_F(HttpTest, LogNonceIsPrefixTimestampAndOneTo99)
{
    std::set<int> seen;
    for (int i = 0; i < 300; ++i)
    {
        // The nonce takes its time inside Make, so the exact value is unknown and only its bounds
        // can be measured.
        int64_t before = NetworkManager::GetTimeStamp();
        auto request = Make(SendMessageType::Log, "{}", "http://127.0.0.1:1/log");
        int64_t after = NetworkManager::GetTimeStamp();
        std::string nonce = *request->GetHeader("Nonce");
        ASSERT_EQ(nonce.rfind(kSignPrefix, 0), 0u);
        // Relies on the prefix being four characters long.
        std::string rest = nonce.substr(4);
        bool matched = false;
        // Nothing separates the time from the number after it, so each millisecond in the bracket
        // is tried until one leaves a valid rest of one or two digits.
        for (int64_t t = before; t <= after && !matched; ++t)
        {
            std::string ts = std::to_string(t);
            if (rest.rfind(ts, 0) == 0 && rest.size() > ts.size() && rest.size() <= ts.size() + 2)
            {
                int r = std::stoi(rest.substr(ts.size()));
                // Converting back to text rejects a leading zero: "07" would parse as 7 but does
                // not equal "7".
                matched = r >= 1 && r <= 99 && std::to_string(r) == rest.substr(ts.size());
                if (matched)
                    seen.insert(r);
            }
        }
        ASSERT_TRUE(matched) << nonce;
        // The signature must be made over the very nonce sent in the header.
        EXPECT_EQ(*request->GetHeader("Sign"), RefLogSign("{}", nonce));
    }
    // 300 even draws from 99 values give about 94 different ones, so 40 leaves ample room for
    // chance.
    EXPECT_GT(seen.size(), 40u);  // spread over the range
}

}  // namespace
}  // namespace OnlineTest
