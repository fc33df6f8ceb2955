// Buffer: range comparison with its ordered checks, and hexadecimal text that never reads outside.
#include <gtest/gtest.h>

#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Buffer.h"

using namespace VEX::Kestrel::Core;
using Utility::Buffer;
using Bytes = std::vector<uint8_t>;

namespace
{

// Failures are checked by exception type and by the parameter they name, and through this helper
// by the message too if one is given. When several arguments are wrong at once, the name shows
// which check ran first. The tests pair correct results for comparing and hex text with calls that
// must be refused, in both the reference and the pointer forms.
template <class E, class F>
void ExpectParam(F&& f, const std::string& param, const char* message = nullptr)
{
    try
    {
        f();
        ADD_FAILURE() << "no error for " << param;
    }
    catch (const E& e)
    {
        EXPECT_EQ(e.ParamName(), param);
        if (message)
        {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

}  // namespace

TEST(Buffer, CompareRanges)
{
    Bytes a{1, 2, 3};
    Bytes b{9, 1, 2, 3};
    // The short form compares all of the first buffer with a range of the second: from offset 1,
    // length 3, b gives 1 2 3. A length of 2 is no error but simply unequal, as a has three bytes.
    EXPECT_TRUE(Buffer::BufferCompare(a, b, 1, 3));
    EXPECT_FALSE(Buffer::BufferCompare(a, b, 1, 2));
    EXPECT_FALSE(Buffer::BufferCompare(a, b, 0, 3));
    EXPECT_TRUE(Buffer::BufferCompare(a, 1, b, 2, 2));
    EXPECT_FALSE(Buffer::BufferCompare(a, 0, b, 0, 1));
    // Offsets equal to the sizes are valid when the length is zero, and two empty ranges are
    // equal.
    EXPECT_TRUE(Buffer::BufferCompare(a, 3, b, 4, 0));
    EXPECT_TRUE(Buffer::BufferCompare(&a, &b, 1, 3));
}

TEST(Buffer, CompareChecksInOrder)
{
    Bytes a{1, 2, 3};
    const Bytes* none = nullptr;
    // Every argument here is bad in some way, so the name reported proves the order: null buffers
    // first, then the length, then offsetA, then offsetB.
    ExpectParam<ArgumentNullException>([&] { Buffer::BufferCompare(none, 0, none, 0, -1); }, "bufferA");
    ExpectParam<ArgumentNullException>([&] { Buffer::BufferCompare(&a, 0, none, 0, -1); }, "bufferB");
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, -1, a, -1, -1); }, "length",
                                             "Must be non-negative.");
    // Offset 1 plus length 3 is 4, past the three bytes of a. Offset 9 is wrong too but is not the
    // one reported.
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, 1, a, 9, 3); }, "offsetA");
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, -1, a, 0, 0); }, "offsetA");
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, 0, a, 1, 3); }, "offsetB");

    ExpectParam<ArgumentNullException>([&] { Buffer::BufferCompare(none, none, 0, -1); }, "bufferA");
    ExpectParam<ArgumentNullException>([&] { Buffer::BufferCompare(&a, none, 0, -1); }, "bufferB");
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, a, -1, -1); }, "lengthB",
                                             "Must be non-negative.");
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, a, 1, 3); }, "offsetB");
    // Added as 32-bit integers these two would wrap to -2 and seem to fit, so the range check has
    // to hold without that overflow.
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::BufferCompare(a, a, 0x7FFFFFFF, 0x7FFFFFFF); },
                                             "offsetB");
}

TEST(Buffer, HexString)
{
    Bytes bytes{0x0A, 0xFF, 0x5C};
    EXPECT_EQ(Buffer::ToHexString(true, Bytes{0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(Buffer::ToHexString(false, Bytes{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(Buffer::ToHexString(true, bytes, 1, 2), "FF5C");
    // An offset at the very end with length zero is an empty range, not an error.
    EXPECT_EQ(Buffer::ToHexString(true, bytes, 3, 0), "");
    EXPECT_EQ(Buffer::ToHexString(true, Bytes{}), "");
    EXPECT_EQ(Buffer::ToHexString(false, &bytes), "0aff5c");
    // A long input gives 2000 characters, showing that the output is not cut at some small fixed
    // size.
    Bytes big(1000, 0xAB);
    std::string expected;
    for (int i = 0; i < 1000; ++i)
    {
        expected += "AB";
    }
    EXPECT_EQ(Buffer::ToHexString(true, big), expected);
}

TEST(Buffer, HexStringChecksRangeBeforeReading)
{
    Bytes bytes{1, 2, 3};
    const Bytes* none = nullptr;
    ExpectParam<ArgumentNullException>([&] { Buffer::ToHexString(true, none); }, "buffer");
    ExpectParam<ArgumentNullException>([&] { Buffer::ToHexString(true, none, 0, -1); }, "buffer");
    ExpectParam<ArgumentOutOfRangeException>([&] { Buffer::ToHexString(true, bytes, 0, -1); }, "length",
                                             "Must be non-negative.");
    // The pairs are a negative start, a range one byte too long, a start at the end with one byte
    // wanted, and a sum that overflows. These raise IndexOutOfRangeException, whereas a negative
    // length names its parameter.
    for (auto [offset, length] : {std::pair{-1, 1}, {2, 2}, {3, 1}, {0x7FFFFFFF, 0x7FFFFFFF}})
    {
        EXPECT_THROW(Buffer::ToHexString(true, bytes, offset, length), IndexOutOfRangeException)
            << offset << " " << length;
    }
}
