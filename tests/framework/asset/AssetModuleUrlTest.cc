// Url: RFC 3986 reference resolution with the RFC's own examples, parsing errors, and user
// information kept out of display texts.
#include <gtest/gtest.h>

#include <string>

#include "framework/asset/Url.h"
#include "framework/core/Exceptions.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

namespace
{

struct ResolveCase
{
    const char* reference;
    const char* target;
};

// Section 5.4.1 and 5.4.2, base "http://a/b/c/d;p?q".
const ResolveCase kRfcExamples[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},  // strict parsers
};

}  // namespace

TEST(AssetModuleUrlTest, ResolvesTheRfcExamples)
{
    Url base = Url::ParseAbsolute("http://a/b/c/d;p?q");
    for (const ResolveCase& c : kRfcExamples)
    {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(base.Resolve(c.reference).ToString(), c.target);
    }
}

TEST(AssetModuleUrlTest, ResolvesAgainstABaseWithoutPath)
{
    Url base = Url::ParseHttp("https://cdn.example.com");
    EXPECT_EQ(base.Resolve("Android/1.4.2/").ToString(), "https://cdn.example.com/Android/1.4.2/");
    EXPECT_EQ(base.Resolve("/x/").ToString(), "https://cdn.example.com/x/");
}

TEST(AssetModuleUrlTest, ParsesComponentsAndRefusesMalformedText)
{
    Url url = Url::ParseHttp("HTTPS://user:pw@Cdn.Example.com:8443/a/b?q=1#f");
    EXPECT_EQ(*url.Scheme(), "https");
    EXPECT_EQ(*url.Authority(), "user:pw@Cdn.Example.com:8443");
    EXPECT_EQ(url.Host(), "Cdn.Example.com:8443");
    EXPECT_EQ(url.Path(), "/a/b");
    EXPECT_EQ(*url.Query(), "q=1");
    EXPECT_EQ(*url.Fragment(), "f");
    EXPECT_EQ(url.ToString(), "https://user:pw@Cdn.Example.com:8443/a/b?q=1#f");
    EXPECT_EQ(url.ToDisplayString(), "https://Cdn.Example.com:8443/a/b?q=1#f");

    for (const char* bad : {"http://a b/", "http://a/%4", "http://a/%G0", "http://a/\x01", "http://[::1/",
                            "http://a:x/", "http://a/b\\c", "a:b:c:\"", "http://a/[x]"})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Url::ParseReference(bad), FormatException);
    }
    EXPECT_THROW(Url::ParseAbsolute("//a/b"), FormatException);
    EXPECT_THROW(Url::ParseHttp("mailto:a@b"), FormatException);
    EXPECT_THROW(Url::ParseHttp("http://:80/"), FormatException);
}

TEST(AssetModuleUrlTest, WithoutUserInfoCutsOnlyTheUserInformation)
{
    EXPECT_EQ(Url::WithoutUserInfo("https://u:secret@h/a_1.dat"), "https://h/a_1.dat");
    EXPECT_EQ(Url::WithoutUserInfo("https://h/a@b/c"), "https://h/a@b/c");
    EXPECT_EQ(Url::WithoutUserInfo("no url"), "no url");
}
