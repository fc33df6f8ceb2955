// Url: reference resolution with the RFC 3986 examples, parsing errors, and user information kept
// out of display texts.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/core/Exceptions.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

namespace
{

// Checks Url through its text: tests parse, resolve or join strings and compare the results with
// literals. Reference resolution runs from a table of references and expected targets against a
// single base, and malformed input has to end in a FormatException. Other tests cover copying,
// joining paths, cutting user information and the rule that sets https and loopback addresses
// apart from other http ones. The tests share no changing state, so their order does not matter.
struct ResolveCase
{
    const char* reference;
    const char* target;
};

// Section 5.4.1 and 5.4.2, base "http://a/b/c/d;p?q", as libcurl resolves them: a reference to
// another scheme is refused (below), an empty path is "/", and an empty or fragment-only
// reference keeps the base's folder only.
const ResolveCase kRfcExamples[] = {
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g/"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/"},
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
};

}  // namespace

TEST(AssetModuleUrlTest, ResolvesTheRfcExamples)
{
    // The base carries a parameter and a query to show what a reference replaces: "?y" keeps "d;p"
    // and swaps the query, while "g" drops the whole last segment, query included.
    Url base = Url::Parse("http://a/b/c/d;p?q");
    for (const ResolveCase& c : kRfcExamples)
    {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(base.Resolve(c.reference).ToString(), c.target);
    }
    // "http:g" has the same scheme as the base and is refused too, so a scheme without an
    // authority is not read as a relative reference.
    for (const char* other : {"g:h", "http:g", "ftp://a/b", "file:///etc/passwd"})
    {
        SCOPED_TRACE(other);
        EXPECT_THROW(base.Resolve(other), FormatException);
    }
}

TEST(AssetModuleUrlTest, ResolvesAgainstABaseWithoutPath)
{
    // With no path in the base, the slash after the host has to be supplied, or "Android/1.4.2/"
    // would run into the host name.
    Url base = Url::Parse("https://cdn.example.com");
    EXPECT_EQ(base.Resolve("Android/1.4.2/").ToString(), "https://cdn.example.com/Android/1.4.2/");
    EXPECT_EQ(base.Resolve("/x/").ToString(), "https://cdn.example.com/x/");
}

TEST(AssetModuleUrlTest, ParsesComponentsAndRefusesMalformedText)
{
    // Capitals in both scheme and host show that only the scheme is lowered. The port stays part
    // of Host().
    Url url = Url::Parse("HTTPS://user:pw@Cdn.Example.com:8443/a/b?q=1#f");
    EXPECT_EQ(url.Scheme(), "https");
    EXPECT_EQ(url.Host(), "Cdn.Example.com:8443");
    EXPECT_EQ(url.Path(), "/a/b");
    EXPECT_EQ(url.Query(), "q=1");
    EXPECT_EQ(url.Fragment(), "f");
    EXPECT_EQ(url.ToString(), "https://user:pw@Cdn.Example.com:8443/a/b?q=1#f");
    EXPECT_EQ(url.ToDisplayString(), "https://Cdn.Example.com:8443/a/b?q=1#f");
    EXPECT_EQ(Url::Parse("http://a").Path(), "/");
    // An absent query is nullopt, which keeps it distinct from a query that is present but empty.
    EXPECT_EQ(Url::Parse("http://a").Query(), std::nullopt);

    // Bad characters, broken percent escapes, a bad port and an unclosed bracket stand beside
    // texts that lack an http or https scheme or a host.
    for (const char* bad : {"", "http://a b/", "http://a/%4", "http://a/%G0", "http://a/\x01", "http://[::1/",
                            "http://a:x/", "http://a/b\\c", "a:b:c:\"", "//a/b", "mailto:a@b", "http://:80/",
                            "http://a/\xc3\xa9", "ftp://a/b", "relative/path", "https:///res"})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Url::Parse(bad), FormatException);
    }
    EXPECT_THROW(url.Resolve("a b"), FormatException);
}

TEST(AssetModuleUrlTest, CopiesAreIndependent)
{
    Url a = Url::Parse("http://a/x/");
    Url b = a;
    // The new value of b is computed from b itself, and a must keep its text although b began as
    // its copy.
    b = b.Resolve("y");
    EXPECT_EQ(a.ToString(), "http://a/x/");
    EXPECT_EQ(b.ToString(), "http://a/x/y");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == Url::Parse("http://a/x/"));
}

TEST(AssetModuleUrlTest, JoinPathPutsOneSlashBetween)
{
    EXPECT_EQ(Url::JoinPath("http://h:1", "Android/v.json"), "http://h:1/Android/v.json");
    EXPECT_EQ(Url::JoinPath("http://h:1/", "Android"), "http://h:1/Android");
    EXPECT_EQ(Url::JoinPath("http://h:1/x//", "/y"), "http://h:1/x/y");
}

TEST(AssetModuleUrlTest, WithoutUserInfoCutsOnlyTheUserInformation)
{
    EXPECT_EQ(Url::WithoutUserInfo("https://u:secret@h/a_1.dat"), "https://h/a_1.dat");
    // An @ after the first slash of the path is ordinary path text, so nothing may be cut here.
    EXPECT_EQ(Url::WithoutUserInfo("https://h/a@b/c"), "https://h/a@b/c");
    EXPECT_EQ(Url::WithoutUserInfo("no url"), "no url");
    // Parse refuses the space in this text, yet the user information still has to go, since
    // malformed addresses can also end up in messages.
    EXPECT_EQ(Url::WithoutUserInfo("http://u:secret@h/a b"), "http://h/a b");
}

TEST(AssetModuleUrlTest, OnlyHttpsOrHttpToALoopbackHostCountsAsSafe)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/a", true},
        {"http://127.0.0.1:8000/test.lua", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:80/x", true},
        {"http://example.com/a", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0/x", true} /* the parser writes it 127.0.0.0 */,
        {"http://user:pw@localhost.evil.com/", false},
    };
    for (const auto& [text, safe] : cases)
    {
        EXPECT_EQ(VEX::Kestrel::Core::Asset::Url::Parse(text).IsHttpsOrLoopback(), safe) << text;
    }
}
