// DataUtils: conversions, the query parser, and the deployment settings (forms, loading, secrecy).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/shell/Base64.h"

namespace OnlineTest
{
namespace
{

using namespace VEX::Kestrel::Core;
using KTOV_Lumen::Slot::Base64;

// Checks the static functions of DataUtils and Base64 on small inputs with known results. The
// conversions and Base64 keep nothing between calls, but the deployment settings are static and
// shared by the tests in the process. The loading test therefore clears them first, and each later
// load in it builds on what the ones before left behind.
TEST(DataUtils, HttpGetInfoKeepsTheFirstKeyAndSkipsPiecesWithoutEquals)
{
    // "a" keeps 1 although 3 follows, and "c" is dropped because it has no equals sign.
    auto table = DataUtils::HttpGetInfo("a=1&b=2&a=3&c");
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
    // An empty query gives no table at all, not an empty one.
    EXPECT_FALSE(DataUtils::HttpGetInfo(""));
    // For "k=v=w" the value ends at the second equals sign, giving "v". An empty key and an empty
    // value are both kept.
    EXPECT_EQ(*DataUtils::HttpGetInfo("k=v=w&=e&x="),
              (std::map<std::string, std::string>{{"k", "v"}, {"", "e"}, {"x", ""}}));
}

TEST(DataUtils, BytesAndText)
{
    // White space is trimmed at the ends only, and "é" comes through the round trip whole.
    EXPECT_EQ(DataUtils::BytesToString(DataUtils::StringToBytes(" \t héllo\r\n")), "héllo");
    EXPECT_EQ(DataUtils::StringToUTFBytes("é"), (std::vector<uint8_t>{0xC3, 0xA9}));
    std::vector<uint8_t> to(5, 0);
    // The arguments are target, target offset, source, source offset and count: two bytes from
    // source index 1, 8 and 9, land at target indexes 1 and 2.
    DataUtils::CopyBytes(to, 1, std::vector<uint8_t>{7, 8, 9}, 1, 2);
    EXPECT_EQ(to, (std::vector<uint8_t>{0, 8, 9, 0, 0}));
    // Offset 4 plus 2 bytes would end at 6, past the target's 5.
    EXPECT_THROW(DataUtils::CopyBytes(to, 4, std::vector<uint8_t>{7, 8, 9}, 0, 2),
                 ArgumentOutOfRangeException);
}

TEST(DataUtils, BytesToStringTrimsUnicodeWhiteSpace)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The last case is written in pieces because a hex escape takes in every hex digit after it:
    // an "a" directly behind \xA0 would become part of the escape. Its lone A0 byte is not the
    // encoding of U+00A0, so it is kept.
    const Case cases[] = {
        {"\u3000abc\u00A0", "abc"},
        {"\u2028\u2029\u1680\u2000\u200A\u202F\u205F\u0085 \t\v\f\r\n x y \u3000", "x y"},
        // Inside the text white space stays; other separators and format characters are no space.
        {"\u00A0a\u3000b\u00A0", "a\u3000b"},
        {"\u200Bzero width\u200B", "\u200Bzero width\u200B"},
        {"\u3000\u00A0 ", ""},
        {"", ""},
        // Malformed bytes are no white space, whole or cut: a cut U+3000 stays.
        {"\xE3\x80 a \xE3\x80", "\xE3\x80 a \xE3\x80"},
        {"\xA0"
         "a"
         "\xA0",
         "\xA0"
         "a"
         "\xA0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DataUtils::BytesToString(DataUtils::StringToBytes(c.bytes)), c.text) << c.bytes;
    }
}

TEST(DataUtils, SettingsAreCheckedAgainstTheirForms)
{
    struct Case
    {
        // Holds the call back until it runs inside the try block below.
        std::function<void()> set;
        const char* name;
    };
    // Several values miss by one: an access key of 11 characters, a sign prefix of 5 and a script
    // key of 30 bytes, where 10, 4 and 31 are accepted below. Others have the wrong content, such
    // as a capital in the prefix, an addend of 0 or an ftp address.
    const Case bad[] = {
        {[] { DataUtils::SetAccessKey("short"); }, "ACCESS_KEY"},
        {[] { DataUtils::SetAccessKey("elevenchars"); }, "ACCESS_KEY"},
        {[] { DataUtils::SetPublicKey("fifteen-chars.."); }, "PUBLIC_KEY"},
        {[] { DataUtils::SetPublicKey("sixteen\x01chars..."); }, "PUBLIC_KEY"},
        {[] { DataUtils::SetSignPrefix("Abcd"); }, "SIGN_PREFIX"},
        {[] { DataUtils::SetSignPrefix("abcde"); }, "SIGN_PREFIX"},
        {[] { DataUtils::SetDataSignAddend(0); }, "DATA_SIGN_ADDEND"},
        {[] { DataUtils::SetLogSignText("abcdefghijkl"); }, "LOG_SIGN_TEXT"},
        {[] { DataUtils::SetLogSignText("\xE4\xBD\xA0\xE5\xA5\xBD"); }, "LOG_SIGN_TEXT"},
        {[] { DataUtils::SetScriptKey(std::vector<uint8_t>(30)); }, "SCRIPT_KEY"},
        {[] { DataUtils::SetServerUrls({"ftp://example.com"}); }, "SERVER_URLS"},
    };
    for (const Case& c : bad)
    {
        try
        {
            c.set();
            // Does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " accepted";
        }
        catch (const ArgumentException& e)
        {
            EXPECT_EQ(e.ParamName(), c.name);
        }
    }
    // Four characters of three bytes each are accepted, and the size below counts bytes, 12.
    // Twelve ASCII letters have the same byte count but were refused above.
    DataUtils::SetLogSignText("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C");
    EXPECT_EQ(DataUtils::LogSignText().size(), 12u);
}

TEST(DataUtils, LoadDeploymentSettingsSetsAllOrNothingAndNeverShowsValues)
{
    // Settings made by another test would otherwise still be held, and the getter below must find
    // none.
    DataUtils::ClearDeploymentSettings();
    // Reading a setting that is not set throws and names it; no default is returned.
    EXPECT_THAT([] { DataUtils::PublicKey(); }, ::testing::ThrowsMessage<InvalidOperationException>(
                                                    "The deployment setting PUBLIC_KEY is not set."));
    std::vector<uint8_t> scriptKey(31);
    // Fills the key with 200 to 230, bytes outside ASCII, which the JSON can carry only as Base64.
    for (int i = 0; i < 31; ++i) scriptKey[i] = uint8_t(200 + i);
    std::string json = R"({"ScriptKey":")" + Base64::Encode(scriptKey) +
                       R"(","AccessKey":"0123456789","PublicKey":"pk-0123456789abc","SignPrefix":"ktov",)"
                       R"("DataSignAddend":1234,"ServerUrls":["https://a.example/","http://127.0.0.1:1/"]})";
    DataUtils::LoadDeploymentSettings(json);
    // The script key is read back through this getter, decoded to its raw bytes.
    EXPECT_EQ(DataUtils::GetBundleEncryptData(), scriptKey);
    auto copy = DataUtils::GetBundleEncryptData();
    copy[0] ^= 1;  // a fresh copy each time
    EXPECT_EQ(DataUtils::GetBundleEncryptData(), scriptKey);
    EXPECT_EQ(DataUtils::AccessKey(), "0123456789");
    EXPECT_EQ(DataUtils::SignPrefix(), "ktov");
    EXPECT_EQ(DataUtils::DataSignAddend(), 1234);
    EXPECT_EQ(DataUtils::ServerUrls().size(), 2u);

    // A bad member leaves every setting as it was, and its message names no value.
    try
    {
        // This public key has 16 characters, so the load passes and changes the access key.
        // Members left out keep their values, which is why the sign prefix stays "ktov".
        DataUtils::LoadDeploymentSettings(R"({"AccessKey":"9876543210","PublicKey":"secret-too-short"})");
        // Refused for its prefix, which is neither lower case nor four characters long.
        DataUtils::LoadDeploymentSettings(R"({"AccessKey":"9876543210","SignPrefix":"SECRET"})");
        ADD_FAILURE() << "accepted";
    }
    catch (const ArgumentException& e)
    {
        // Also proves that the first load did not throw, as that would have named another setting.
        EXPECT_EQ(e.ParamName(), "SIGN_PREFIX");
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("SECRET")));
    }
    EXPECT_EQ(DataUtils::AccessKey(), "9876543210");  // the first, valid load
    EXPECT_EQ(DataUtils::SignPrefix(), "ktov");
    // Text that is no JSON object, or is far too long, gives a FormatException; a well-formed
    // object with a bad member gives an ArgumentException.
    EXPECT_THROW(DataUtils::LoadDeploymentSettings("[1]"), FormatException);
    EXPECT_THROW(DataUtils::LoadDeploymentSettings("{"), FormatException);
    EXPECT_THROW(DataUtils::LoadDeploymentSettings(std::string(70000, ' ')), FormatException);
    EXPECT_THROW(DataUtils::LoadDeploymentSettings(R"({"ScriptKey":"not base64!"})"), ArgumentException);
}

TEST(Base64, StandardAlphabetWithPaddingAndStrictDecoding)
{
    EXPECT_EQ(Base64::Encode(std::vector<uint8_t>{}), "");
    // One byte leaves two padding signs, two bytes leave one, and three bytes none.
    EXPECT_EQ(Base64::Encode(std::vector<uint8_t>{'f'}), "Zg==");
    EXPECT_EQ(Base64::Encode(std::vector<uint8_t>{'f', 'o'}), "Zm8=");
    // These bytes split into the 6-bit values 62, 63, 62, 63, the two symbols in which the
    // standard alphabet differs from the URL form.
    EXPECT_EQ(Base64::Encode(std::vector<uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
    EXPECT_EQ(*Base64::Decode("Zm8="), (std::vector<uint8_t>{'f', 'o'}));
    EXPECT_EQ(*Base64::Decode("+/+/"), (std::vector<uint8_t>{0xFB, 0xFF, 0xBF}));
    // A length that is no multiple of four, a foreign character, three padding signs, padding in
    // the middle, and white space before or after: none of it is skipped or repaired.
    for (const char* bad : {"Zm8", "Zm8*", "Z===", "Zm=8", " Zm8=", "Zm8=\n"})
    {
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
    }
}

}  // namespace
}  // namespace OnlineTest
