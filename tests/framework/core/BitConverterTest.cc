// BitConverter: little-endian bytes of each value type, the per-thread scratch arrays and the
// buffer form's checks.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.BitConverter.h"

using namespace VEX::Kestrel::Core;
using Utility::BitConverter;
using Bytes = std::vector<uint8_t>;

// Values are turned into bytes in two ways here: into a scratch array returned by reference, or
// into a caller's buffer at an offset. Expected bytes are written out lowest first, so 0x1234
// gives 34 12. Negative integers appear in two's complement and floating-point values as their
// IEEE bits: 1.0f is 0x3F800000, hence 00 00 80 3F. The later tests cover how long a returned
// array keeps its content and what a refused write leaves.
TEST(BitConverter, LittleEndianBytesOfEachType)
{
    EXPECT_EQ(BitConverter::GetBytes(true), Bytes{1});
    EXPECT_EQ(BitConverter::GetBytes(false), Bytes{0});
    EXPECT_EQ(BitConverter::GetBytes(u'\u20AC'), (Bytes{0xAC, 0x20}));
    EXPECT_EQ(BitConverter::GetBytes(int16_t{-2}), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(BitConverter::GetBytes(uint16_t{0x1234}), (Bytes{0x34, 0x12}));
    EXPECT_EQ(BitConverter::GetBytes(1), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(BitConverter::GetBytes(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(BitConverter::GetBytes(0xA1B2C3D4u), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(BitConverter::GetBytes(int64_t{-0x0102030405060708}),
              (Bytes{0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE}));
    EXPECT_EQ(BitConverter::GetBytes(uint64_t{0x0102030405060708}), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(BitConverter::GetBytes(1.0f), (Bytes{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(BitConverter::GetBytes(-2.5), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
}

TEST(BitConverter, ScratchArrayIsSharedPerWidthAndPerThread)
{
    // Both results are held by reference on purpose. An int and a float are four bytes wide, so
    // the second call overwrites what the first returned: 2.0f is 0x40000000, which reads 00 00 00
    // 40.
    const Bytes& first = BitConverter::GetBytes(1);
    const Bytes& second = BitConverter::GetBytes(2.0f);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, (Bytes{0, 0, 0, 0x40}));
    EXPECT_NE(&BitConverter::GetBytes(int16_t{1}), &first);

    const Bytes* other = nullptr;
    Bytes seen;
    std::thread(
        [&]
        {
            other = &BitConverter::GetBytes(7);
            // The bytes are copied inside the thread because its scratch array may be gone once it
            // ends; afterwards only the address is compared.
            seen = *other;
        })
        .join();
    EXPECT_NE(other, &first);
    EXPECT_EQ(seen, (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(first, (Bytes{0, 0, 0, 0x40}));  // untouched by the other thread
}

TEST(BitConverter, BufferFormWritesAtOffsetOrFailsUntouched)
{
    Bytes buffer(6, 0xEE);
    BitConverter::GetBytes(true, buffer, 5);
    EXPECT_EQ(buffer[5], 1);
    // Four bytes from offset 1 fill positions 1 to 4, so the filler at 0 and the bool at 5 show
    // that nothing spilled over.
    BitConverter::GetBytes(0x01020304, buffer, 1);
    EXPECT_EQ(buffer, (Bytes{0xEE, 4, 3, 2, 1, 1}));
    Bytes before = buffer;
    struct Case
    {
        const char* what;
        void (*call)(Bytes&);
    };
    // With 6 bytes, an int at offset 3 would need 7, one too many, and a bool at offset 6 starts
    // just past the end.
    const Case cases[] = {
        {"int at length-3", [](Bytes& b) { BitConverter::GetBytes(1, b, static_cast<int>(b.size()) - 3); }},
        {"negative offset", [](Bytes& b) { BitConverter::GetBytes(true, b, -1); }},
        {"bool at length", [](Bytes& b) { BitConverter::GetBytes(true, b, static_cast<int>(b.size())); }},
        {"double in 6 bytes", [](Bytes& b) { BitConverter::GetBytes(1.0, b, 0); }},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.call(buffer);
            ADD_FAILURE() << c.what;
        }
        catch (const ArgumentOutOfRangeException& e)
        {
            EXPECT_EQ(e.ParamName(), "offset") << c.what;
        }
        // The check must come before the first byte is stored; a partial write would show here.
        EXPECT_EQ(buffer, before) << c.what;
    }
    try
    {
        // The cast selects the pointer overload, which a bare nullptr would not clearly do.
        BitConverter::GetBytes(1, static_cast<Bytes*>(nullptr), 0);
        FAIL();
    }
    catch (const ArgumentNullException& e)
    {
        EXPECT_EQ(e.ParamName(), "buffer");
    }
    BitConverter::GetBytes(uint16_t{0xBEEF}, &buffer, 0);
    EXPECT_EQ(buffer[0], 0xEF);
}
