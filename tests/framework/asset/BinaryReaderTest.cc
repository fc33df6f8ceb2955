// BinaryReader: little-endian values, varint limits, UTF-8 checks, lengths checked before allocating.
#include <gtest/gtest.h>

#include <algorithm>

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;
using Bytes = std::vector<uint8_t>;

namespace
{

// A stream that cannot seek (as a decompressing stream) and hands out at most 3 bytes per read.
class TrickleStream : public Stream
{
public:
    // Takes the bytes by value, so a test can build several streams from the same vector.
    explicit TrickleStream(Bytes bytes) : m_Bytes(std::move(bytes)) {}
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return false; }
    bool CanSeek() const override { return false; }

protected:
    int ReadCore(uint8_t* buffer, int count) override
    {
        // The smallest of the request, 3 and what is left. Eight bytes held and a large request
        // give 3, 3, 2 and then 0, which marks the end of the stream.
        size_t n = std::min<size_t>({static_cast<size_t>(count), 3, m_Bytes.size() - m_Pos});
        std::copy_n(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Pos), n, buffer);
        m_Pos += n;
        return static_cast<int>(n);
    }

private:
    Bytes m_Bytes;
    size_t m_Pos = 0;
};

}  // namespace

TEST(BinaryReaderTest, ReadsLittleEndianValuesWrittenByTheWriter)
{
    MemoryStream stream;
    BinaryWriter writer(stream);
    writer.WriteInt32(-2);
    writer.WriteUInt32(0xA1B2C3D4u);
    writer.WriteInt64(-0x0102030405060708LL);
    // 31 bits at 7 per byte need five bytes: four of FF carry the low 28 bits and 07 holds the top
    // three.
    writer.Write7BitEncodedInt(0x7FFFFFFF);
    Bytes bytes = stream.ToArray();
    // Comparing raw bytes keeps a byte-order mistake shared by writer and reader from cancelling
    // itself out in the round trip below.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x07}));

    // With 3 bytes per read, a 4-byte value cannot arrive in one piece, so the reader has to go on
    // reading until it is complete.
    TrickleStream in(bytes);
    BinaryReader reader(in);
    EXPECT_EQ(reader.ReadInt32(), -2);
    EXPECT_EQ(reader.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(reader.ReadInt64(), -0x0102030405060708LL);
    EXPECT_EQ(reader.Read7BitEncodedInt(), 0x7FFFFFFF);
    EXPECT_THROW(reader.ReadByte(), EndOfStreamException);
}

TEST(BinaryReaderTest, MalformedLengthsAndTextAreFormatErrors)
{
    // The first two cases break the length prefix itself. In the others the prefix matches the
    // bytes that follow, so only the UTF-8 check can refuse them. In the last one, a check that
    // steps over ASCII eight bytes at a time still has to look at the two bytes left over.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"six varint bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
        {"value past 2^31-1", {0xFF, 0xFF, 0xFF, 0xFF, 0x08}},
        {"lone continuation byte", {0x01, 0x80}},
        {"truncated sequence", {0x02, 0xE6, 0x97}},
        {"overlong slash", {0x02, 0xC0, 0xAF}},
        {"surrogate", {0x03, 0xED, 0xA0, 0x80}},
        {"past U+10FFFF", {0x04, 0xF4, 0x90, 0x80, 0x80}},
        {"invalid byte after ASCII run", {0x0A, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xFF}},
    };
    for (const auto& [name, bytes] : cases)
    {
        MemoryStream in{std::span<const uint8_t>(bytes)};
        BinaryReader reader(in);
        EXPECT_THROW(reader.ReadString(), FormatException) << name;
    }
}

TEST(BinaryReaderTest, HugeLengthWithFewBytesFailsBeforeAllocating)
{
    // 2^31-1 bytes announced, three present: the seekable stream tells what remains.
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a', 'b', 'c'};
    MemoryStream seekable{std::span<const uint8_t>(bytes)};
    BinaryReader reader(seekable);
    // The length is valid in itself and only the data is missing, hence the end-of-stream error
    // and not a format error.
    EXPECT_THROW(reader.ReadString(), EndOfStreamException);

    // Without a length to consult, the string grows only with bytes that arrive.
    TrickleStream trickle(bytes);
    BinaryReader reader2(trickle);
    EXPECT_THROW(reader2.ReadString(), EndOfStreamException);
}

TEST(BinaryReaderTest, LongStringsAcrossTheReadAheadBuffer)
{
    std::string big(100000, 'q');
    // One odd letter in the middle reveals a block that was lost, repeated or shifted, which a run
    // of equal letters would partly hide.
    big[54321] = 'z';
    MemoryStream stream;
    BinaryWriter writer(stream);
    // The short string takes two bytes, so the long one does not start at the beginning of the
    // stream.
    writer.WriteString("x");
    writer.WriteString(big);
    // Reading this value back shows that the reader stopped exactly at the end of the long string.
    writer.WriteInt32(77);
    Bytes bytes = stream.ToArray();
    for (bool seekable : {true, false})
    {
        MemoryStream memory{std::span<const uint8_t>(bytes)};
        TrickleStream trickle(bytes);
        // The cast gives both branches the common type Stream&. Without it the two unrelated
        // stream classes would not fit into one conditional expression.
        BinaryReader reader(seekable ? static_cast<Stream&>(memory) : trickle);
        EXPECT_EQ(reader.ReadString(), "x");
        EXPECT_EQ(reader.ReadString(), big);
        EXPECT_EQ(reader.ReadInt32(), 77);
    }
}

// Nothing after the string: its last byte is the stream's last, which a seekable stream's length
// check must still allow.
TEST(BinaryReaderTest, ALongStringEndingTheStreamIsRead)
{
    std::string big(100000, 'q');
    big.back() = 'z';
    MemoryStream stream;
    BinaryWriter(stream).WriteString(big);
    Bytes bytes = stream.ToArray();
    for (bool seekable : {true, false})
    {
        SCOPED_TRACE(seekable ? "seekable" : "trickle");
        MemoryStream memory{std::span<const uint8_t>(bytes)};
        TrickleStream trickle(bytes);
        BinaryReader reader(seekable ? static_cast<Stream&>(memory) : trickle);
        EXPECT_EQ(reader.ReadString(), big);
        EXPECT_THROW(reader.ReadByte(), EndOfStreamException);
    }
}

TEST(BinaryReaderTest, SeekableStreamIsLeftJustPastWhatWasRead)
{
    Bytes bytes = {1, 0, 0, 0, 9, 9, 9, 9, 9, 9};
    MemoryStream stream{std::span<const uint8_t>(bytes)};
    {
        // The inner block ends the reader before the position is checked. Anything it fetched
        // beyond the four bytes must be given back by then, leaving the six filler bytes unread.
        BinaryReader reader(stream);
        EXPECT_EQ(reader.ReadInt32(), 1);
    }
    EXPECT_EQ(stream.Position(), 4);
}
