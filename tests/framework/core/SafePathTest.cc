// SafePath: which outside paths may be joined to a folder, and the component-wise folder test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/framework/core/SafePath.h"

using VEX::Kestrel::Core::SafePath;

TEST(SafePathTest, RelativePathsThatStayUnderTheirFolder)
{
    // Lengths around the eight-byte steps of the scan, so a bad byte or segment shows at any offset.
    for (const std::string& ok :
         std::vector<std::string>{"a", "res/a_1.dat", "a/b/c", "..a", "a..b/c.", ".hidden", "abcdefg/h",
                                  "abcdefgh/ijklmnop/q", "ui/main/atlas"})
    {
        EXPECT_TRUE(SafePath::IsRelative(ok)) << ok;
    }
    for (const std::string& bad : std::vector<std::string>{
             "", "/a", "a/", "a//b", "..", "a/../b", "./a", "a/.", "abcdefg/./x", "abcdefgh/..", "a\\b",
             "abcdefghijk\\l", std::string("a\0b", 3), std::string("abcdefghij\0", 11), "abcdefgh//x", "/"})
    {
        EXPECT_FALSE(SafePath::IsRelative(bad)) << bad;
    }
}

TEST(SafePathTest, AtOrBelowComparesWholeComponents)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool below;
    };
    for (const Case& c : {Case{"/data/app/x", "/data/app", true}, Case{"/data/app", "/data/app", true},
                          Case{"/data/app/x", "/data/app/", true}, Case{"/data/app", "/data/app/", true},
                          Case{"/data/apple", "/data/app", false}, Case{"/data", "/data/app", false},
                          Case{"/other/app/x", "/data/app", false}, Case{"/data/app/x", "/", true}})
    {
        EXPECT_EQ(SafePath::IsAtOrBelow(c.path, c.folder), c.below) << c.path << " in " << c.folder;
    }
}
