// CRC-32: the standard's check values, every built-in routine against the table on random input,
// the argument checks, text encodings and the stream form over short reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Crc32Paths.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"

using namespace VEX::Kestrel::Core;
using Algorithm::Crc32;
namespace Paths = Algorithm::Crc32Paths;

namespace
{

// Checksums from the class under test are compared with fixed check values, with the bytewise
// routine and zlib, and with the sum of the same bytes given in another form. Random input comes
// from seeded generators, so a failure can be repeated. The routines work on a raw running state,
// while the public sums invert it at the start and the end; both levels are tested. Small stream
// types supply short reads and an unreadable input.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
    {
        b = static_cast<uint8_t>(rng());
    }
    return v;
}

// Returns at most `step` bytes per read, to show the stream form does not assume full reads.
class TrickleStream : public MemoryStream
{
public:
    TrickleStream(std::vector<uint8_t> bytes, int step) : MemoryStream(std::move(bytes)), m_Step(step) {}

protected:
    int ReadCore(uint8_t* buffer, int count) override
    {
        // Lowering the count is allowed for a stream: a short read does not mean the end, so a
        // caller has to go on until it gets 0 bytes.
        return MemoryStream::ReadCore(buffer, std::min(count, m_Step));
    }

private:
    int m_Step;
};

// It reports that it cannot be read, so the sum has to refuse it before trying to read.
class WriteOnlyStream : public Stream
{
public:
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    bool CanSeek() const override { return false; }
};

// The expected exception type is given at the call and the parameter name is compared; a call that
// throws nothing is a failure too.
template <class E, class F>
void ExpectParam(F&& f, const std::string& param)
{
    try
    {
        f();
        ADD_FAILURE() << "no error for " << param;
    }
    catch (const E& e)
    {
        EXPECT_EQ(e.ParamName(), param);
    }
}

}  // namespace

TEST(Crc32, CheckValues)
{
    const std::string digits = "123456789";
    std::vector<uint8_t> bytes(digits.begin(), digits.end());
    EXPECT_EQ(Crc32::Sum(bytes), 0xCBF43926u);
    EXPECT_EQ(Crc32::Sum("123456789"), 0xCBF43926u);
    // With no input the state stays all ones, and the final inversion turns it into 0.
    EXPECT_EQ(Crc32::Sum(std::vector<uint8_t>{}), 0u);
    EXPECT_EQ(Crc32::Sum(bytes, 4, 0), 0u);
    MemoryStream empty;
    EXPECT_EQ(Crc32::Sum(empty), 0u);
    EXPECT_EQ(Crc32::Crc32Tab[1], 0x77073096u);
    EXPECT_EQ(Crc32::Crc32Tab[255], 0x2D02EF8Du);
    // The three-step form must give the same as Sum: HashInit supplies the state, HashCore takes
    // it on over offset 0 and length 9, and HashFinal completes it.
    EXPECT_EQ(Crc32::HashFinal(Crc32::HashCore(Crc32::HashInit(), bytes.data(), 0, 9)), 0xCBF43926u);
}

// Every routine this processor runs, over lengths around the block sizes and every alignment,
// equals the bytewise table and zlib; an incremental run in random pieces equals one pass.
TEST(Crc32, EveryPathMatchesTheTable)
{
    // The size leaves room for the largest case: an offset of at most 63 and a length below 65000
    // stay under 70000.
    auto data = RandomBytes(70000, 7);
    std::mt19937 rng(11);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n)
    {
        lengths.push_back(n);
    }
    for (int k = 0; k < 60; ++k)
    {
        lengths.push_back(rng() % 65000);
    }
    int ran = 0;
    for (const Paths::Path& path : Paths::All())
    {
        // Running a routine the processor lacks instructions for would crash the test, so it is
        // passed over.
        if (!path.supported)
        {
            continue;
        }
        ++ran;
        for (size_t n : lengths)
        {
            // Offsets 0 to 63 shift the start address, which reaches the code a block routine
            // needs for bytes before and after its aligned blocks.
            size_t offset = rng() % 64;
            uint32_t state = rng();
            const uint8_t* p = data.data() + offset;
            // Here a random state goes in and the raw state comes out, so a routine that is right
            // only from the usual starting value would fail.
            ASSERT_EQ(path.update(state, p, n), Paths::Bytewise(state, p, n))
                << path.name << " length " << n << " offset " << offset;
            // zlib inverts internally, so the state is started at all ones and inverted at the end
            // to match it.
            ASSERT_EQ(~path.update(~0u, p, n), static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n))))
                << path.name << " length " << n;
        }
        uint32_t whole = path.update(~0u, data.data(), data.size());
        uint32_t pieces = ~0u;
        for (size_t at = 0; at < data.size();)
        {
            // A piece may be empty, which must leave the state as it was; the loop then simply
            // draws another length.
            size_t n = std::min<size_t>(rng() % 5000, data.size() - at);
            pieces = path.update(pieces, data.data() + at, n);
            at += n;
        }
        EXPECT_EQ(pieces, whole) << path.name;
    }
    // At least two routines must have run, or the comparison would have little to compare.
    EXPECT_GE(ran, 2);
    EXPECT_NE(Paths::Best(), nullptr);
}

TEST(Crc32, RangeEqualsCopyAndChecksArguments)
{
    std::vector<uint8_t> buffer{10, 20, 30, 40, 50, 60};
    EXPECT_EQ(Crc32::Sum(buffer, 2, 3), Crc32::Sum(std::vector<uint8_t>{30, 40, 50}));
    EXPECT_EQ(Crc32::Sum(&buffer, 0, 6), Crc32::Sum(buffer));
    ExpectParam<ArgumentOutOfRangeException>([&] { Crc32::Sum(buffer, -1, 1); }, "offset");
    // Seven bytes from offset 0 exceed the six present. The offset is fine by itself, so the
    // length is the one named.
    ExpectParam<ArgumentOutOfRangeException>([&] { Crc32::Sum(buffer, 0, 7); }, "length");
    ExpectParam<ArgumentOutOfRangeException>([&] { Crc32::Sum(buffer, 1, -1); }, "length");
    // The sum of these two overflows a 32-bit integer, so a check by plain addition could let them
    // through.
    ExpectParam<ArgumentOutOfRangeException>([&] { Crc32::Sum(buffer, 0x7FFFFFFF, 0x7FFFFFFF); }, "length");
    const std::vector<uint8_t>* none = nullptr;
    ExpectParam<ArgumentNullException>([&] { Crc32::Sum(none); }, "buffer");
    ExpectParam<ArgumentNullException>([&] { Crc32::Sum(none, 0, 0); }, "buffer");
    // The casts choose between the overloads that take a pointer.
    ExpectParam<ArgumentNullException>([&] { Crc32::Sum(static_cast<const char*>(nullptr)); }, "text");
    ExpectParam<ArgumentNullException>([&] { Crc32::Sum(static_cast<Stream*>(nullptr)); }, "inputStream");
}

TEST(Crc32, TextInEachEncoding)
{
    // "Aé€😀" and a stray continuation byte.
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    struct Case
    {
        Crc32::Encoding encoding;
        std::vector<uint8_t> bytes;
    };
    // The text holds five characters counting the stray byte, which becomes U+FFFD in the Unicode
    // forms. The emoji U+1F600 needs the pair D83D DE00 in UTF-16: less 0x10000 it is 0xF600,
    // whose upper ten bits are 0x3D and lower ten 0x200. ASCII and Latin-1 put one '?' for each
    // character they cannot hold, not one per byte; é still fits Latin-1 as E9.
    const Case cases[] = {
        {Crc32::Encoding::Utf8, std::vector<uint8_t>(text.begin(), text.end())},
        {Crc32::Encoding::Utf16LE, {0x41, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0xFD, 0xFF}},
        {Crc32::Encoding::Utf16BE, {0, 0x41, 0, 0xE9, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00, 0xFF, 0xFD}},
        {Crc32::Encoding::Utf32LE,
         {0x41, 0, 0, 0, 0xE9, 0, 0, 0, 0xAC, 0x20, 0, 0, 0x00, 0xF6, 0x01, 0, 0xFD, 0xFF, 0, 0}},
        {Crc32::Encoding::Ascii, {0x41, '?', '?', '?', '?'}},
        {Crc32::Encoding::Latin1, {0x41, 0xE9, '?', '?', '?'}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Crc32::Sum(text, c.encoding), Crc32::Sum(c.bytes)) << static_cast<int>(c.encoding);
    }
    // Long enough to cross the transcoding chunk.
    std::string longText(1000, 'x');
    std::vector<uint8_t> utf16;
    for (char ch : longText)
    {
        utf16.push_back(static_cast<uint8_t>(ch));
        utf16.push_back(0);
    }
    EXPECT_EQ(Crc32::Sum(longText, Crc32::Encoding::Utf16LE), Crc32::Sum(utf16));
}

TEST(Crc32, StreamFormReadsFromPositionToEndInShortReads)
{
    auto data = RandomBytes(10000, 3);
    // Steps of 1 and 7 give many uneven reads, and the larger ones leave a shorter last read: 4096
    // goes twice into 10000 with 1808 left.
    for (int step : {1, 7, 4096, 5000})
    {
        TrickleStream s(data, step);
        EXPECT_EQ(Crc32::Sum(s), Crc32::Sum(data)) << step;
        EXPECT_EQ(s.Position(), 10000);
    }
    MemoryStream s(data);
    s.SetPosition(100);
    // Starting at 100 leaves 9900 of the 10000 bytes, so the stream is not rewound first.
    EXPECT_EQ(Crc32::Sum(&s), Crc32::Sum(data, 100, 9900));
    EXPECT_TRUE(s.CanRead());  // left open

    WriteOnlyStream writeOnly;
    try
    {
        Crc32::Sum(writeOnly);
        FAIL();
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Input stream is not readable.");
    }
}

TEST(Crc32, ThreadsDoNotDisturbEachOther)
{
    auto data = RandomBytes(100000, 5);
    uint32_t expected = Crc32::Sum(data);
    std::vector<std::thread> threads;
    // Each thread adds to its own int. Separate elements of this vector may be written at the same
    // time, which would not hold for a vector of bool.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20; ++i)
                {
                    // Every round has a new stream, since a stream's position is state that
                    // threads could not share; the data itself is only read.
                    MemoryStream s{std::span<const uint8_t>(data)};
                    good[t] += Crc32::Sum(s) == expected;
                }
            });
    }
    for (auto& th : threads)
    {
        th.join();
    }
    // Each of the four threads must have had 20 matches, so a single disturbed sum shows up.
    EXPECT_EQ(good, std::vector<int>(4, 20));
}
