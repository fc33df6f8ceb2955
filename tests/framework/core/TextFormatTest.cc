// Composite formatting and the per-thread string-builder cache's keep-or-drop rules.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/StringBuilderCache.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{
// Checks composite formatting and the per-thread cache of string builders that it borrows from.
// The formatting tests compare the text, or the exception, produced for items such as {0}. The
// cache tests put a builder of known capacity in the calling thread's slot, then use addresses and
// capacities to tell whether it was reused, left in place or dropped. What the slot holds outlives
// a single test, so tests that depend on it begin with EmptyCache. Some tests join both parts:
// cache a builder, format, then acquire again to see what Format left behind.
enum class Fruit
{
    Apple,
    Pear
};
// Sits in the enum's own namespace, where argument-dependent lookup can find it. The view points
// at a string literal, so it stays valid after the call.
inline std::string_view ToString(Fruit f)
{
    return f == Fruit::Apple ? "Apple" : "Pear";
}
}  // namespace VEX::Kestrel::Core

using namespace VEX::Kestrel::Core;
using Utility::Text;

namespace
{

// Empties the calling thread's cache so each test starts from a known state.
void EmptyCache()
{
    // Any cached builder satisfies a request of 0; dropping it leaves the cache empty.
    StringBuilderCache::Acquire(0).reset();
}

// Puts a builder of the given capacity into the cache and returns its address to recognise it.
const StringBuilder* CacheBuilderOf(int capacity)
{
    auto sb = std::make_unique<StringBuilder>(capacity);
    // The address is read before the move, because sb is null afterwards. Callers only compare it
    // and must not dereference it, since the cache now decides how long the builder lives.
    const StringBuilder* p = sb.get();
    StringBuilderCache::Release(std::move(sb));
    return p;
}

}  // namespace

TEST(TextFormat, FormatsPlainItems)
{
    const char* none = nullptr;
    EXPECT_EQ(Text::Format("a{0}b", 1), "a1b");
    EXPECT_EQ(Text::Format("{0}-{0}", "x"), "x-x");
    // A null C string formats as empty text rather than failing, and so does an explicit null
    // argument.
    EXPECT_EQ(Text::Format("<{0}>", none), "<>");
    EXPECT_EQ(Text::Format("<{0}>", FormatArg(nullptr)), "<>");
    EXPECT_EQ(Text::Format("{0}", -42), "-42");
    // The largest 32-bit unsigned value, which would print as -1 if it were stored as a signed
    // 32-bit integer.
    EXPECT_EQ(Text::Format("{0}", static_cast<uint32_t>(4294967295u)), "4294967295");
    EXPECT_EQ(Text::Format("{1}{0}", "a", "b"), "ba");
    EXPECT_EQ(Text::Format("{0} {1} {2}", Fruit::Pear, std::string("s"), 'c'), "Pear s c");
    EXPECT_EQ(Text::Format("Current thread {0} is not the main thread {1}.", 3, 1),
              "Current thread 3 is not the main thread 1.");
    // The list overload takes a pointer and carries four arguments here. 3735928559 is above the
    // signed 32-bit range, so it must stay unsigned to print correctly.
    std::vector<FormatArg> args{"root/", "path", 3735928559u, ".dat"};
    EXPECT_EQ(Text::Format("{0}{1}_{2}{3}", &args), "root/path_3735928559.dat");
    // An empty list is accepted while the format has no items; a null list pointer is an error.
    std::vector<FormatArg> noArgs;
    EXPECT_EQ(Text::Format("plain", &noArgs), "plain");
}

TEST(TextFormat, DoubledBracesAreLiteral)
{
    EXPECT_EQ(Text::Format("{{", 1), "{");
    EXPECT_EQ(Text::Format("}}", 1), "}");
    // Reads as "{{", then "{0}", then "}}", giving "{", "7" and "}".
    EXPECT_EQ(Text::Format("{{{0}}}", 7), "{7}");
    // The doubled braces are taken first, so the 0 between them is plain text and the argument 7
    // goes unused without an error.
    EXPECT_EQ(Text::Format("{{0}}", 7), "{0}");
}

TEST(TextFormat, MalformedOrUnknownItemsFailWithFormatError)
{
    struct Case
    {
        const char* format;
    };
    // Each format is run with two arguments, so {2} is the first index out of range. Alignment and
    // format suffixes, as in {0,5} and {0:x}, are rejected too. The twenty-digit index exceeds 64
    // bits and must fail rather than wrap round to a valid one, and "{0}}" ends in an unpaired
    // brace after a complete item.
    const Case cases[] = {
        {"{x}"},
        {"{5}"},
        {"{2}"},
        {"{0"},
        {"abc{"},
        {"{"},
        {"}"},
        {"a}b"},
        {"{}"},
        {"{-1}"},
        {"{0:x}"},
        {"{0,5}"},
        {"{99999999999999999999}"},
        {"{0}}"},
    };
    for (const Case& c : cases)
    {
        // All cases share one assertion, so the trace names the format that failed.
        SCOPED_TRACE(c.format);
        EXPECT_THROW(Text::Format(c.format, "a", "b"), FormatException);
    }
    std::vector<FormatArg> two{1, 2};
    EXPECT_THROW(Text::Format("{2}", &two), FormatException);
}

TEST(TextFormat, MissingFormatOrArgumentArrayNamesTheParameter)
{
    // Turns the outcome of a call into text: the parameter name when ArgumentNullException is
    // thrown, "no error" when the call returns. Another exception type passes through and fails
    // the test.
    auto paramOf = [](auto&& fn) -> std::string
    {
        try
        {
            fn();
        }
        catch (const ArgumentNullException& e)
        {
            return e.ParamName();
        }
        return "no error";
    };
    const char* none = nullptr;
    std::vector<FormatArg> args{1};
    EXPECT_EQ(paramOf([&] { Text::Format(none, 1); }), "format");
    EXPECT_EQ(paramOf([&] { Text::Format(nullptr, 1, 2); }), "format");
    EXPECT_EQ(paramOf([&] { Text::Format(nullptr, 1, 2, 3); }), "format");
    EXPECT_EQ(paramOf([&] { Text::Format(nullptr, &args); }), "format");
    EXPECT_EQ(paramOf([&] { Text::Format("x", nullptr); }), "args");
    // With both missing, the format is the one reported.
    EXPECT_EQ(paramOf([&] { Text::Format(nullptr, static_cast<const std::vector<FormatArg>*>(nullptr)); }),
              "format");
}

TEST(StringBuilderCache, KeepsOnlySmallBuildersAndHandsThemOutOnce)
{
    EmptyCache();

    // A builder over the cap is dropped, so the next request gets a new one of exactly that size.
    StringBuilderCache::Release(std::make_unique<StringBuilder>(400));
    auto a = StringBuilderCache::Acquire(360);
    EXPECT_EQ(a->Capacity(), 360);
    StringBuilderCache::Release(std::move(a));

    // A request over the cap never uses the cache, and leaves the cached builder in it.
    const StringBuilder* cached = CacheBuilderOf(360);
    auto big = StringBuilderCache::Acquire(361);
    EXPECT_NE(big.get(), cached);
    EXPECT_EQ(big->Capacity(), 361);
    // A cached builder only has to be large enough, so asking for 10 brings back the one of 360.
    auto again = StringBuilderCache::Acquire(10);
    EXPECT_EQ(again.get(), cached);

    // While one is out the thread has none cached: two acquires give two builders.
    EmptyCache();
    auto first = StringBuilderCache::Acquire(10);
    auto second = StringBuilderCache::Acquire(10);
    // Both builders are still owned here, so different addresses prove two separate objects.
    EXPECT_NE(first.get(), second.get());
}

TEST(StringBuilderCache, TooSmallCachedBuilderStaysCached)
{
    EmptyCache();
    const StringBuilder* small = CacheBuilderOf(100);
    // 100 is too small for 200, so a new builder is made and the slot is left alone. The later
    // request for 50 then gets the old one with its full capacity of 100.
    auto wide = StringBuilderCache::Acquire(200);
    EXPECT_NE(wide.get(), small);
    EXPECT_EQ(wide->Capacity(), 200);
    auto reused = StringBuilderCache::Acquire(50);
    EXPECT_EQ(reused.get(), small);
    EXPECT_EQ(reused->Capacity(), 100);
}

TEST(StringBuilderCache, ReusedBuilderIsEmptyAndLastReleaseWins)
{
    EmptyCache();
    auto sb = std::make_unique<StringBuilder>(64);
    sb->Append("left over");
    const StringBuilder* p = sb.get();
    StringBuilderCache::Release(std::move(sb));
    auto out = StringBuilderCache::Acquire(8);
    // The checks below say something about reuse only if this is the same builder, so the test
    // stops here otherwise.
    ASSERT_EQ(out.get(), p);
    EXPECT_EQ(out->Length(), 0);
    EXPECT_EQ(out->View(), "");
    EXPECT_EQ(out->Capacity(), 64);

    // The slot is empty while out is held, so this builder of 30 goes in first. A request for 8
    // would fit either builder, so the address shows which release won.
    const StringBuilder* later = CacheBuilderOf(30);
    StringBuilderCache::Release(std::move(out));  // replaces the one cached just before
    auto next = StringBuilderCache::Acquire(8);
    EXPECT_EQ(next.get(), p);
    EXPECT_NE(next.get(), later);
    EXPECT_THROW(StringBuilderCache::Release(nullptr), ArgumentNullException);
}

TEST(StringBuilderCache, GetStringAndReleaseReturnsTextAndCaches)
{
    EmptyCache();
    auto sb = StringBuilderCache::Acquire(20);
    sb->Append("abc").Append(int64_t{-5});
    const StringBuilder* p = sb.get();
    // The builder goes back to the slot as its text is returned, so the next acquire finds the
    // same address.
    EXPECT_EQ(StringBuilderCache::GetStringAndRelease(std::move(sb)), "abc-5");
    EXPECT_EQ(StringBuilderCache::Acquire(1).get(), p);
}

TEST(TextFormat, BorrowsAndReturnsTheThreadsCachedBuilder)
{
    EmptyCache();
    const StringBuilder* cached = CacheBuilderOf(300);
    EXPECT_EQ(Text::Format("a{0}b", 1), "a1b");
    auto back = StringBuilderCache::Acquire(1);
    // Had Format released a builder of its own, that one would have replaced the cached one and
    // the address would differ.
    EXPECT_EQ(back.get(), cached);
    EXPECT_EQ(back->Capacity(), 300);
}

TEST(TextFormat, LongFormatAsksForANewBuilderThatIsNotKept)
{
    // 400 code units and one argument ask for 408: a new builder, dropped after use.
    EmptyCache();
    const StringBuilder* cached = CacheBuilderOf(300);
    // 397 characters plus the three of "{0}" make 400. The output swaps those three for "y",
    // giving 398.
    std::string format(397, 'x');
    format += "{0}";
    std::string out = Text::Format(format, "y");
    EXPECT_EQ(out.size(), 398u);
    EXPECT_EQ(StringBuilderCache::Acquire(1).get(), cached);
}

TEST(TextFormat, BuilderThatGrowsPastTheCapIsNotKept)
{
    EmptyCache();
    CacheBuilderOf(300);
    // The request depends on the short format, not on the argument, so the cached 300 is lent out
    // and has to grow for 400 characters.
    std::string longArg(400, 'z');
    EXPECT_EQ(Text::Format("{0}", longArg), longArg);
    // The cached builder was borrowed, grew past 360 and was dropped: the cache is empty now.
    EXPECT_EQ(StringBuilderCache::Acquire(10)->Capacity(), 10);
}

TEST(TextFormat, FailedFormatDoesNotReturnTheBuilder)
{
    EmptyCache();
    CacheBuilderOf(100);
    // A capacity of 10 in the next check, instead of 100, shows that the borrowed builder did not
    // come back after the throw.
    EXPECT_THROW(Text::Format("{5}", 1, 2), FormatException);
    EXPECT_EQ(StringBuilderCache::Acquire(10)->Capacity(), 10);
}

TEST(TextFormat, CapacityCountsUtf16CodeUnits)
{
    // "\xF0\x9F\x98\x80{0}" is 5 UTF-16 units (7 bytes): it asks for 13 and fits a cached 14.
    EmptyCache();
    // Counted in bytes the request would be 15, which a builder of 14 could not serve, and the
    // address check below would fail.
    const StringBuilder* cached = CacheBuilderOf(14);
    EXPECT_EQ(Text::Format("\xF0\x9F\x98\x80{0}", "x"), "\xF0\x9F\x98\x80x");
    auto back = StringBuilderCache::Acquire(1);
    EXPECT_EQ(back.get(), cached);
    EXPECT_EQ(back->Capacity(), 14);
}

TEST(StringBuilderCache, ThreadsNeverShareABuilder)
{
    EmptyCache();
    const StringBuilder* mine = CacheBuilderOf(100);
    const StringBuilder* seenByOther = nullptr;
    // join orders the other thread's write before the read below. The builder at mine stays alive
    // in this thread's slot meanwhile, so its address cannot be handed out again.
    std::thread([&] { seenByOther = StringBuilderCache::Acquire(10).get(); }).join();
    EXPECT_NE(seenByOther, mine);
    EXPECT_EQ(StringBuilderCache::Acquire(10).get(), mine);

    // Atomic because eight workers may add to it at once; the assertion itself waits until they
    // have all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [t, &wrong]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // For t = 3 and i = 7 the text must be "t3-i7"; a builder shared between
                    // threads could mix in another worker's characters.
                    std::string s = Text::Format("t{0}-i{1}", t, i);
                    if (s != "t" + std::to_string(t) + "-i" + std::to_string(i))
                    {
                        ++wrong;
                    }
                }
            });
    }
    for (auto& th : threads)
    {
        th.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(TextUtf16, CountsAndCutsInCodeUnits)
{
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    EXPECT_EQ(Text::Utf16Length(""), 0);
    EXPECT_EQ(Text::Utf16Length("abc"), 3);
    EXPECT_EQ(Text::Utf16Length("\xC3\xA9"), 1);
    EXPECT_EQ(Text::Utf16Length(emoji), 2);
    EXPECT_EQ(Text::Utf16Length("\xFF"
                                "a"),
              2);  // a stray byte counts as one unit
    // In units, "a" is at 0, the emoji at 1 and 2, and "b" at 3, so start 1 with length 2 cuts out
    // the whole emoji.
    EXPECT_EQ(Text::Utf16Substring("a" + emoji + "b", 1, 2), emoji);
    // A length past the end is cut to what remains, here two of the ten requested; a negative
    // start throws instead.
    EXPECT_EQ(Text::Utf16Substring("abc", 1, 10), "bc");
    EXPECT_THROW(Text::Utf16Substring("abc", -1, 1), ArgumentOutOfRangeException);
}
