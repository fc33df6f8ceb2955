// Stream buffers, the size-keyed pools, the frame queue and the little-endian writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/ByteBuffer.h"
#include "kestrel/online/KtovRc4.h"
#include "kestrel/online/KtovRc4Keystream.h"
#include "kestrel/online/MessageQueue.h"
#include "kestrel/online/StreamBufferPool.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;

namespace OnlineTest
{
namespace
{

using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;
using namespace VEX::Kestrel::Core;

// Tests the byte-level parts under the network code: pooled arrays and streams, the queue that
// hands frames over, the little-endian reader and writer, and the cached cipher stream. The pool
// is static and shared by the whole test program, so these tests compare idle counts with a
// starting value, use odd sizes of their own and mostly take out again what they put in. The queue
// gives its arrays back to the same pool, which is how its Dispose is checked. The cipher tests
// compare the cached keystream with a plain encryption of the same data.
TEST(StreamBufferPool, NonPositiveSizesFail)
{
    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetBuffer(0); }), "expectedSize must > 0!");
    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetStream(-1, true, true); }), "expectedSize must > 0!");
    EXPECT_EQ(ErrorOf([] { StreamBuffer(0, true, true); }), "expectedSize must > 0!");
}

TEST(StreamBufferPool, ReturnedArraysComeBackZeroFilledForTheirExactLengthOnly)
{
    // Sizes no other test uses.
    std::vector<uint8_t> dirty(7331, 0xAB);
    // Moving a vector keeps its storage, so the address identifies this array when the pool hands
    // it out again.
    const uint8_t* storage = dirty.data();
    StreamBufferPool::RecycleBuffer(std::move(dirty));
    // One byte more is a different key, so the pool must not offer the larger or smaller
    // neighbour.
    auto other = StreamBufferPool::GetBuffer(7332);
    EXPECT_NE(other.data(), storage);
    auto again = StreamBufferPool::GetBuffer(7331);
    EXPECT_EQ(again.data(), storage);
    // The array went in filled with 0xAB, so the zeros prove that it was cleared between uses.
    EXPECT_EQ(again, std::vector<uint8_t>(7331, 0));
}

TEST(StreamBufferPool, ArraySideKeepsAtMost501Idle)
{
    const int size = 9103;
    int idle = StreamBufferPool::bufferCount();
    // The loop below can only fill up to the limit; with more than 500 idle arrays at the start
    // the expected counts would not hold.
    ASSERT_LE(idle, 500) << "other tests left too many idle arrays";
    int added = 0;
    while (StreamBufferPool::bufferCount() < 500)
    {
        StreamBufferPool::RecycleBuffer(std::vector<uint8_t>(size, 1));
        ++added;
    }
    // 500 idle: not above the limit, so one more is still taken in.
    StreamBufferPool::RecycleBuffer(std::vector<uint8_t>(size, 1));
    ++added;
    EXPECT_EQ(StreamBufferPool::bufferCount(), 501);
    // 501 idle: dropped.
    StreamBufferPool::RecycleBuffer(std::vector<uint8_t>(size, 1));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 501);
    // Takes out just what was taken in. Starting from 0 idle, for example, added is 500 + 1 = 501,
    // and the dropped array is not counted. This brings the shared pool back to its starting
    // count.
    for (int i = 0; i < added; ++i)
    {
        EXPECT_EQ(StreamBufferPool::GetBuffer(size), std::vector<uint8_t>(size, 0));
    }
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle);
    StreamBufferPool::RecycleBuffer({});  // empty arrays are ignored
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle);
}

TEST(StreamBufferPool, DeepCopyOfEmptyIsANewEmptyArrayAndOtherwiseACopy)
{
    EXPECT_TRUE(StreamBufferPool::DeepCopy(std::vector<uint8_t>{}).empty());
    std::vector<uint8_t> bytes = {1, 2, 3};
    auto copy = StreamBufferPool::DeepCopy(bytes);
    EXPECT_EQ(copy, bytes);
    EXPECT_NE(copy.data(), bytes.data());
}

TEST(StreamBufferPool, StreamsAreReusedZeroedRewoundAndWithTheNewFlags)
{
    auto stream = StreamBufferPool::GetStream(4243, true, false);
    stream->binaryWriter().WriteInt32(0x01020304);
    EXPECT_EQ(stream->Position(), 4);
    // Kept only to compare addresses, since stream is moved from below.
    StreamBuffer* raw = stream.get();
    // Read while the stream is in use, so it does not count it; returning the stream must raise it
    // by exactly one.
    int idle = StreamBufferPool::streamCount();
    StreamBufferPool::RecycleStream(std::move(stream));
    EXPECT_EQ(StreamBufferPool::streamCount(), idle + 1);
    auto again = StreamBufferPool::GetStream(4243, false, true);
    EXPECT_EQ(again.get(), raw);
    // The flags come from the new request and not from the earlier use, which was write-only.
    EXPECT_FALSE(again->canWrite);
    EXPECT_TRUE(again->canRead);
    EXPECT_EQ(again->Position(), 0);
    // Four non-zero bytes were written at the start before, so a zero here shows the buffer was
    // cleared.
    EXPECT_EQ(again->binaryReader().ReadInt32(), 0);
    // A buffer with both flags off can still be returned.
    again->SetOperate(false, false);
    StreamBufferPool::RecycleStream(std::move(again));
    EXPECT_EQ(StreamBufferPool::streamCount(), idle + 1);
    // Takes the pooled stream out and lets it go, so that the idle count returns to where it was.
    StreamBufferPool::GetStream(4243, true, true);
}

TEST(StreamBufferPool, ConcurrentUseKeepsCountsConsistent)
{
    // The lambda below captures nothing and can still use size, because it is a const int with a
    // constant initialiser. Making it a run-time value would need a capture.
    const int size = 3079;
    int idle = StreamBufferPool::bufferCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 2000; ++i)
                {
                    auto b = StreamBufferPool::GetBuffer(size);
                    // Dirties the first byte before returning the array, so a missed clearing
                    // shows in the last line of the test.
                    b[0] = 1;
                    StreamBufferPool::RecycleBuffer(std::move(b));
                }
            });
    }
    for (auto& t : threads) t.join();
    // Each thread holds at most one array at a time, so four threads can never need more than
    // four; at least one must be idle after they have joined.
    int held = StreamBufferPool::bufferCount() - idle;
    EXPECT_GE(held, 1);
    EXPECT_LE(held, 4);
    for (int i = 0; i < held; ++i) EXPECT_EQ(StreamBufferPool::GetBuffer(size)[0], 0);
}

TEST(StreamBuffer, FlagsAreCheckedOnEveryUse)
{
    StreamBuffer both(16, false, false);
    EXPECT_EQ(ErrorOf([&] { both.memStream(); }), "The stream buffer can not read and can not write!");
    // Still fillable without a stream.
    std::vector<uint8_t> src = {9, 8, 7};
    // Copies three bytes from index 0 of the source to index 5, so 9, 8, 7 land at 5, 6 and 7. The
    // flags only guard the stream, not the raw bytes.
    both.CopyFrom(src, 0, 5, 3);
    EXPECT_EQ(both.GetBuffer()[5], 9);
    EXPECT_EQ(both.GetBuffer()[7], 7);

    StreamBuffer readOnly(16, false, true);
    EXPECT_EQ(ErrorOf([&] { readOnly.binaryWriter(); }), "The stream buffer can not write!");
    readOnly.binaryReader();
    // The same object changes from read-only to write-only, so the reader that worked one line
    // earlier must now be refused.
    readOnly.SetOperate(true, false);
    EXPECT_EQ(ErrorOf([&] { readOnly.binaryReader(); }), "The stream buffer can not read!");
    readOnly.Dispose();
    EXPECT_EQ(readOnly.size(), 0);
    // After Dispose the size is 0, and a buffer that cannot be written needs existing bytes, so
    // this combination is refused.
    EXPECT_EQ(ErrorOf([&] { readOnly.SetOperate(false, true); }), "bufferSize must > 0 when can not write");
}

TEST(StreamBuffer, CopiesAreBoundedAndOverlapLikeMemmove)
{
    StreamBuffer buffer(8, true, true);
    std::vector<uint8_t> src = {1, 2, 3, 4, 5};
    buffer.CopyFrom(src, 0, 0, 5);
    // From {1,2,3,4,5,0,0,0} five bytes move up by two. A plain forward loop would read bytes it
    // had already overwritten and give {1,2,1,2,1,2,1,0}.
    buffer.CopyFrom(buffer.GetBuffer(), 0, 2, 5);  // overlapping move within the buffer
    EXPECT_EQ(buffer.GetBuffer(), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 0}));
    std::vector<uint8_t> dst(4);
    // Takes three bytes from index 4 of the buffer, which are 3, 4, 5, and puts them at index 1,
    // leaving the first byte of dst alone.
    buffer.CopyTo(dst, 4, 1, 3);
    EXPECT_EQ(dst, (std::vector<uint8_t>{0, 3, 4, 5}));
    // The range would end at 4 + 5 = 9, past the 8 bytes. An overlong range is an
    // ArgumentException for the copies, while a negative offset, and an overlong range in ToArray,
    // is an ArgumentOutOfRangeException.
    EXPECT_THROW(buffer.CopyFrom(src, 0, 4, 5), ArgumentException);
    EXPECT_THROW(buffer.CopyFrom(src, -1, 0, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(buffer.CopyTo(dst, 6, 0, 3), ArgumentException);
    EXPECT_EQ(buffer.ToArray(2, 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_THROW(buffer.ToArray(6, 3), ArgumentOutOfRangeException);
    EXPECT_EQ(buffer.ToArray().size(), 8u);
    buffer.ClearBuffer();
    EXPECT_EQ(buffer.GetBuffer(), std::vector<uint8_t>(8, 0));
}

TEST(StreamBuffer, StreamCoversTheBufferAndNeverGrows)
{
    StreamBuffer buffer(8, true, true);
    // Eight bytes fill the buffer exactly, so the single byte after it has no room and must throw
    // instead of growing the buffer.
    buffer.binaryWriter().WriteInt64(-2);
    EXPECT_THROW(buffer.binaryWriter().WriteByte(1), Exception);
    // Reader and writer share one position, which stands at the end after the write; without the
    // rewind the read would fail.
    buffer.ResetStream();
    EXPECT_EQ(buffer.binaryReader().ReadInt64(), -2);
    EXPECT_THROW(buffer.binaryReader().ReadByte(), EndOfStreamException);
    buffer.SetPosition(4);
    // In little-endian order -2 is stored as FE and seven FF bytes, so the four bytes from index 4
    // read as -1.
    EXPECT_EQ(buffer.binaryReader().ReadInt32(), -1);
}

TEST(MessageQueue, MovesInOrderAndDisposeReturnsEachFrameOnce)
{
    Networks::MessageQueue queue(10);
    std::vector<std::vector<uint8_t>> target = {{42}};
    // MoveTo appends to the target and never clears it, so the entry 42 stays in front in both
    // calls.
    queue.MoveTo(target);
    EXPECT_EQ(target.size(), 1u);  // nothing queued: unchanged
    EXPECT_TRUE(queue.Empty());
    queue.Add({1});
    queue.Add({2, 2});
    EXPECT_FALSE(queue.Empty());
    queue.MoveTo(target);
    EXPECT_EQ(target, (std::vector<std::vector<uint8_t>>{{42}, {1}, {2, 2}}));
    EXPECT_TRUE(queue.Empty());

    const int size = 6007;
    int idle = StreamBufferPool::bufferCount();
    queue.Add(std::vector<uint8_t>(size, 5));
    queue.Add(std::vector<uint8_t>(size, 6));
    // The first Dispose returns both frames to the pool. The second must find nothing, because
    // returning an array twice would give it to two users.
    queue.Dispose();
    queue.Dispose();
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle + 2);
    queue.Add({7});  // still usable
    EXPECT_FALSE(queue.Empty());
    // Removes the two returned arrays again so that the shared pool's count is unchanged for other
    // tests.
    StreamBufferPool::GetBuffer(size);
    StreamBufferPool::GetBuffer(size);
}

// Small frames share a chunk until it is full; a frame added whole ends the chunk before it, so
// the order of entries is the order of frames.
TEST(MessageQueue, PacksSmallFramesIntoChunksInOrder)
{
    Networks::MessageQueue queue(10);
    // Builds a frame whose first four bytes hold the length of the rest, highest byte first: size
    // 20 gives 0, 0, 0, 16. The size must be at least 4; the remaining bytes carry the tag.
    auto frame = [](uint8_t tag, size_t size)
    {
        std::vector<uint8_t> bytes(size, tag);
        const uint32_t length = uint32_t(size - 4);
        bytes[0] = uint8_t(length >> 24);
        bytes[1] = uint8_t(length >> 16);
        bytes[2] = uint8_t(length >> 8);
        bytes[3] = uint8_t(length);
        return bytes;
    };
    // AddPacked picks the place in a chunk and the callback fills it, so the frame is written
    // straight to its final position.
    auto pack = [&](const std::vector<uint8_t>& bytes) {
        return queue.AddPacked(bytes.size(), [&](uint8_t* at) { std::copy(bytes.begin(), bytes.end(), at); });
    };
    const size_t big = Networks::MessageQueue::kPackLimit;
    const size_t perChunk = Networks::MessageQueue::kChunkBytes / big;
    // The result is true when the queue was empty before the call. The later calls return false
    // even when they open a new chunk, and it is true again after MoveTo has emptied the queue.
    EXPECT_TRUE(pack(frame(1, 20)));
    EXPECT_FALSE(pack(frame(2, 30)));
    EXPECT_FALSE(queue.Push(frame(3, 5000)));
    EXPECT_FALSE(pack(frame(4, 20)));
    // The open chunk already holds 20 bytes, so perChunk - 1 big frames fit and the last one needs
    // a new chunk.
    for (size_t k = 0; k < perChunk; ++k) pack(frame(5, big));  // fills that chunk and opens one more

    std::vector<std::vector<uint8_t>> entries;
    queue.MoveTo(entries);
    // The entries are frames 1 and 2 together, frame 3 alone, frame 4 with all but one of the big
    // frames, and the last big frame.
    ASSERT_EQ(entries.size(), 4u);
    auto used = [](const std::vector<uint8_t>& e) { return Networks::MessageQueue::UsedBytes(e); };
    EXPECT_EQ(used(entries[0]), 50u);
    std::vector<uint8_t> firstTwo = frame(1, 20);
    auto second = frame(2, 30);
    firstTwo.insert(firstTwo.end(), second.begin(), second.end());
    EXPECT_TRUE(std::equal(firstTwo.begin(), firstTwo.end(), entries[0].begin()));
    EXPECT_EQ(entries[1], frame(3, 5000));
    EXPECT_EQ(used(entries[1]), 5000u);
    EXPECT_EQ(used(entries[2]), 20 + (perChunk - 1) * big);
    EXPECT_EQ(used(entries[3]), big);
    // A packed entry keeps the full chunk size, so readers must go by UsedBytes and not by size().
    EXPECT_EQ(entries[3].size(), size_t(Networks::MessageQueue::kChunkBytes));
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(pack(frame(6, 20)));  // a new chunk after MoveTo
    std::vector<std::vector<uint8_t>> next;
    queue.MoveTo(next);
    EXPECT_EQ(next.size(), 1u);
    StreamBufferPool::RecycleBuffers(entries);
    StreamBufferPool::RecycleBuffers(next);
}

TEST(ByteBuffer, WritesLittleEndianAndReadsBack)
{
    Net::ByteBuffer writer;
    writer.WriteInt(1);
    writer.WriteShort(2);
    // Four bytes for the int and two for the short, each with the lowest byte first and no padding
    // between them.
    EXPECT_EQ(writer.ToBytes(), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0}));
    writer.WriteLong(-2);
    writer.WriteByte(0x7F);
    writer.WriteFloat(1.0f);
    writer.WriteDouble(-0.5);
    writer.WriteString("héllo");
    writer.WriteBytes(std::vector<uint8_t>{9, 9});
    // The float starts at index 15, after 4 bytes for the int, 2 for the short, 8 for the long and
    // 1 for the byte.
    auto bytes = writer.ToBytes();
    // Floats are byte-reversed: 1.0f is 3F 80 00 00.
    EXPECT_EQ(bytes[15], 0x3F);
    EXPECT_EQ(bytes[16], 0x80);

    // The data carries no type marks, so the reads must follow the order of the writes exactly.
    Net::ByteBuffer reader(bytes);
    EXPECT_EQ(reader.ReadInt(), 1);
    EXPECT_EQ(reader.ReadShort(), 2);
    EXPECT_EQ(reader.ReadLong(), -2);
    EXPECT_EQ(reader.ReadByte(), 0x7F);
    EXPECT_EQ(reader.ReadFloat(), 1.0f);
    EXPECT_EQ(reader.ReadDouble(), -0.5);
    EXPECT_EQ(reader.ReadString(), "héllo");
    // The count is passed in because WriteBytes stored the two bytes without a length; the form
    // without an argument reads a length first.
    EXPECT_EQ(reader.ReadBytes(2), (std::vector<uint8_t>{9, 9}));
    EXPECT_THROW(reader.ReadByte(), EndOfStreamException);
    EXPECT_THROW(reader.WriteInt(1), InvalidOperationException);
}

TEST(ByteBuffer, LengthsFromTheDataAreCheckedBeforeAllocating)
{
    // The first four bytes are the length 2147483647, with only two bytes behind it. It must be
    // compared with what is left before memory is reserved.
    Net::ByteBuffer huge(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
    EXPECT_THROW(huge.ReadBytes(), EndOfStreamException);
    // Four FF bytes read as the length -1, which is refused as out of range and not as a short
    // stream.
    Net::ByteBuffer negative(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(negative.ReadBytes(), ArgumentOutOfRangeException);
    // A string has a two-byte length: 5 is announced but one byte follows.
    Net::ByteBuffer shortText(std::vector<uint8_t>{5, 0, 'a'});
    EXPECT_THROW(shortText.ReadString(), EndOfStreamException);
    Net::ByteBuffer writer;
    // The length must fit in two bytes, at most 65535, so 70000 is refused rather than cut down.
    EXPECT_THROW(writer.WriteString(std::string(70000, 'x')), ArgumentOutOfRangeException);
    writer.Close();
    EXPECT_THROW(writer.ToBytes(), InvalidOperationException);
}

}  // namespace
}  // namespace OnlineTest

namespace OnlineTest
{
namespace
{

TEST(KtovRc4Keystream, SameBytesAsAFreshKeySchedulePerPayload)
{
    const std::vector<uint8_t> key = {'k', 'e', 'y', '-', '0', '1', '2', '3', '4', '5'};
    // One object serves all the lengths below, so bytes cached for a long payload must not disturb
    // a later short one.
    Networks::KtovRc4Keystream keystream(key);
    // Lengths around the word steps, growing and shrinking, and past the cached prefix.
    const size_t lengths[] = {
        0, 1, 7, 8, 9, 64, 3, 1000, 65536, 17, Networks::KtovRc4Keystream::kMaxCached + 4099};
    for (size_t n : lengths)
    {
        std::vector<uint8_t> data(n);
        for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 31 + 7);
        std::vector<uint8_t> out(n);
        keystream.Apply(data, out);
        ASSERT_EQ(out, Networks::KtovRc4::Encrypt(key, data)) << n;
        // Encryption combines the data with the keystream by XOR, so applying it again restores
        // the input. Using the same array for both also checks that overlap is allowed.
        keystream.Apply(out, out);  // in place, and its own inverse
        ASSERT_EQ(out, data) << n;
    }
    EXPECT_THROW(Networks::KtovRc4Keystream(std::vector<uint8_t>{}), VEX::Kestrel::Core::ArgumentException);
}

}  // namespace
}  // namespace OnlineTest

namespace OnlineTest
{
namespace
{

TEST(KtovRc4Keystream, PiecesFromAnOffsetJoinUp)
{
    const std::vector<uint8_t> key = {'p', 'i', 'e', 'c', 'e', 's', '-', 'k', 'e', 'y'};
    const size_t n = Networks::KtovRc4Keystream::kMaxCached + 10000;
    std::vector<uint8_t> data(n);
    // Mixing in the higher bits keeps the pattern from repeating every 256 bytes: index 0 gives 0
    // and index 256 gives 1. A piece shifted by 256 would therefore be noticed.
    for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i ^ (i >> 8));
    auto expected = Networks::KtovRc4::Encrypt(key, data);
    Networks::KtovRc4Keystream keystream(key);
    std::vector<uint8_t> out(n);
    // Uneven pieces, one of them straddling the end of the cached prefix.
    const size_t cuts[] = {0, 5, 16384, 100003, Networks::KtovRc4Keystream::kMaxCached - 3, n};
    // Neighbouring cuts form a piece, so six cuts give five pieces; the condition stops before
    // reading past the last cut.
    for (size_t c = 0; c + 1 < std::size(cuts); ++c)
    {
        size_t from = cuts[c], to = cuts[c + 1];
        // The last argument is the piece's position in the whole stream. Left out, each piece
        // would start again at the beginning of the keystream and the result would not join up.
        keystream.Apply(std::span<const uint8_t>(data).subspan(from, to - from),
                        std::span<uint8_t>(out).subspan(from, to - from), from);
    }
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace OnlineTest
