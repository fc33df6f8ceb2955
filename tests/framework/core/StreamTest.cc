// MemoryStream and FileStream: reads, writes, seeking, growth and the buffered file paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/MemoryStream.h"

using namespace VEX::Kestrel::Core;
namespace fs = std::filesystem;

namespace
{

// Checks MemoryStream and FileStream through the calls they share: reading, writing, seeking,
// resizing and closing. Byte patterns from one helper are written, and a second helper drains a
// stream from its current position for comparison. The file tests run in a fixture that gives them
// their own directory, and the largest one replays random operations on a file and on a memory
// stream, which serves as the model. File contents are compared on disk only after a flush or a
// close.
std::vector<uint8_t> Sequence(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Gives 3, 10, 17 and so on, wrapped to a byte. As 7 is odd, 256 values pass before the
        // pattern repeats, so lost or shifted bytes show up.
        v[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return v;
}

// Collects bytes until Read returns 0, so short reads are fine. It starts at the current position,
// and a caller that wants the whole stream must rewind first.
std::vector<uint8_t> ReadAll(Stream& s)
{
    std::vector<uint8_t> out;
    uint8_t chunk[1000];
    int n;
    while ((n = s.Read(chunk, sizeof chunk)) > 0)
    {
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

// The directory name joins the process id and the test name, so tests running in parallel
// processes do not share files.
class TempDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("kestrel-stream-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }
    std::string PathOf(const std::string& name) const { return (m_Dir / name).string(); }

    fs::path m_Dir;
};

}  // namespace

TEST(MemoryStream, GrowsOnWriteAndReadsBack)
{
    MemoryStream s;
    EXPECT_TRUE(s.CanRead() && s.CanWrite() && s.CanSeek());
    auto data = Sequence(10000);
    s.Write(data);
    EXPECT_EQ(s.Length(), 10000);
    EXPECT_EQ(s.Position(), 10000);
    // A read at the end stores nothing, which matters here because data is compared again below.
    EXPECT_EQ(s.Read(data.data(), 10), 0);  // at the end
    s.SetPosition(0);
    EXPECT_EQ(ReadAll(s), data);
    // The position is at the end again after ReadAll, yet ToArray still returns the whole content.
    EXPECT_EQ(s.ToArray(), data);
}

TEST(MemoryStream, WriteBeyondEndFillsGapWithZeros)
{
    MemoryStream s(std::vector<uint8_t>{1, 2});
    // Two bytes past a length of 2 is position 4. Writing 9 there makes the length 5, with zeros
    // at indexes 2 and 3.
    EXPECT_EQ(s.Seek(2, SeekOrigin::End), 4);
    s.WriteByte(9);
    EXPECT_EQ(s.ToArray(), (std::vector<uint8_t>{1, 2, 0, 0, 9}));
    EXPECT_EQ(s.Seek(-1, SeekOrigin::Current), 4);
    EXPECT_EQ(s.ReadByte(), 9);
    EXPECT_EQ(s.ReadByte(), -1);
    // 5 - 6 = -1 lies before the start. The refused seek leaves the position at 5, where the last
    // successful read ended.
    EXPECT_THROW(s.Seek(-6, SeekOrigin::End), IOException);
    EXPECT_EQ(s.Position(), 5);
}

TEST(MemoryStream, SetLengthTruncatesAndMovesPosition)
{
    MemoryStream s(Sequence(8));
    s.SetPosition(6);
    // Position 6 would lie past the new length of 3, so it is pulled back to 3.
    s.SetLength(3);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.ToArray(), Sequence(3));
    // Growing again must not bring back the cut bytes 24 and 31; indexes 3 and 4 read as zero.
    s.SetLength(5);
    EXPECT_EQ(s.ToArray(), (std::vector<uint8_t>{3, 10, 17, 0, 0}));
}

TEST(MemoryStream, FixedBufferNeverGrowsAndReadOnlyRefusesWrites)
{
    std::vector<uint8_t> backing(4, 0);
    MemoryStream fixed(std::span<uint8_t>(backing), true);
    fixed.Write(std::vector<uint8_t>{5, 6, 7});
    EXPECT_EQ(backing, (std::vector<uint8_t>{5, 6, 7, 0}));
    // From position 3, two bytes need a size of 5 and the buffer has 4. The write is refused whole
    // instead of filling the last byte.
    EXPECT_THROW(fixed.Write(std::vector<uint8_t>{1, 2}), NotSupportedException);
    EXPECT_EQ(fixed.Position(), 3);  // nothing written by the refused write
    EXPECT_EQ(backing[3], 0);

    const std::vector<uint8_t> bytes = Sequence(5);
    MemoryStream reader{std::span<const uint8_t>(bytes)};
    EXPECT_FALSE(reader.CanWrite());
    EXPECT_THROW(reader.WriteByte(1), NotSupportedException);
    EXPECT_THROW(reader.SetLength(1), NotSupportedException);
    EXPECT_EQ(ReadAll(reader), bytes);
}

TEST(Stream, ArgumentChecks)
{
    MemoryStream s(Sequence(4));
    try
    {
        // Buffer and count are both bad; the exception names count, so that check comes first.
        s.Read(nullptr, -1);
        FAIL();
    }
    catch (const ArgumentOutOfRangeException& e)
    {
        EXPECT_EQ(e.ParamName(), "count");
    }
    try
    {
        s.Write(nullptr, 1);
        FAIL();
    }
    catch (const ArgumentNullException& e)
    {
        EXPECT_EQ(e.ParamName(), "buffer");
    }
    // With a count of 0 a null buffer is accepted, as there is nothing to store.
    EXPECT_EQ(s.Read(nullptr, 0), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_THROW(s.SetPosition(-1), ArgumentOutOfRangeException);
    s.Close();
    EXPECT_FALSE(s.CanRead());
    EXPECT_THROW(s.ReadByte(), NotSupportedException);
}

TEST_F(TempDir, FileStreamModes)
{
    std::string path = PathOf("a.bin");
    try
    {
        FileStream missing(path, FileMode::Open, FileAccess::Read);
        FAIL();
    }
    catch (const IOException& e)
    {
        EXPECT_EQ(std::string(e.what()), "Could not find file '" + path + "'.");
    }
    {
        // Each block destroys its stream before the next one opens the path, so the bytes are in
        // the file by then.
        FileStream create(path, FileMode::Create);
        create.Write(std::vector<uint8_t>{1, 2, 3});
    }
    {
        FileStream append(path, FileMode::Append);
        EXPECT_FALSE(append.CanRead());
        EXPECT_EQ(append.Position(), 3);
        // Append starts at the old end, 3, and a seek to before that point is refused.
        EXPECT_THROW(append.Seek(0, SeekOrigin::Begin), IOException);
        append.WriteByte(4);
    }
    {
        FileStream open(path, FileMode::OpenOrCreate, FileAccess::Read);
        EXPECT_FALSE(open.CanWrite());
        EXPECT_EQ(ReadAll(open), (std::vector<uint8_t>{1, 2, 3, 4}));
    }
    {
        // Create on an existing file empties it, even when nothing is written afterwards.
        FileStream recreate(path, FileMode::Create, FileAccess::Write);
        EXPECT_EQ(recreate.Length(), 0);
    }
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_THROW(FileStream(path, FileMode::Append, FileAccess::ReadWrite), ArgumentException);
    EXPECT_THROW(FileStream(m_Dir.string(), FileMode::Open, FileAccess::Read), IOException);
}

// Small and large writes and reads mixed with seeks cross the buffer's edges in every way.
TEST_F(TempDir, FileStreamBufferedMixedAccessMatchesMemoryStream)
{
    std::string path = PathOf("mixed.bin");
    FileStream file(path, FileMode::Create);
    MemoryStream model;
    auto data = Sequence(20000);
    uint32_t seed = 12345;
    // A fixed seed repeats the same steps on each run, and unsigned overflow simply wraps. The
    // shift drops the low bits, which cycle fastest in this kind of generator. The bound must not
    // be 0.
    auto next = [&seed](uint32_t bound)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 400; ++step)
    {
        uint32_t op = next(4);
        if (op == 0)
        {
            // Every fifth step allows up to 8999 bytes, the others up to 299.
            int n = static_cast<int>(next(step % 5 == 0 ? 9000 : 300));
            // The start stays below 20000 - n, so the slice ends inside data.
            int from = static_cast<int>(next(static_cast<uint32_t>(data.size() - n)));
            file.Write(data.data() + from, n);
            model.Write(data.data() + from, n);
        }
        else if (op == 1)
        {
            int n = static_cast<int>(next(step % 5 == 0 ? 9000 : 300));
            std::vector<uint8_t> a(n), b(n);
            int got = 0;
            // The file may return less than asked before its end, so it is read until n bytes or a
            // 0. The model is asked only once.
            while (got < n)
            {
                int r = file.Read(a.data() + got, n - got);
                if (r == 0)
                {
                    break;
                }
                got += r;
            }
            int want = model.Read(b.data(), n);
            ASSERT_EQ(got, want) << "step " << step;
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + got, b.begin()));
        }
        else if (op == 2)
        {
            // Reaches up to 99 bytes past the end, so later reads find nothing and later writes
            // leave a gap.
            int64_t to = next(static_cast<uint32_t>(model.Length() + 100));
            EXPECT_EQ(file.Seek(to, SeekOrigin::Begin), model.Seek(to, SeekOrigin::Begin));
        }
        else
        {
            // The length has to count written bytes that may still sit in the file's buffer.
            ASSERT_EQ(file.Length(), model.Length()) << "step " << step;
        }
        ASSERT_EQ(file.Position(), model.Position()) << "step " << step;
    }
    // The file is still open, so its buffered bytes must be flushed before a second reader looks
    // at it.
    file.Flush(true);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, model.ToArray());
}

TEST_F(TempDir, FileStreamSetLengthAndClose)
{
    std::string path = PathOf("len.bin");
    FileStream file(path, FileMode::Create);
    file.Write(Sequence(100));
    file.SetLength(40);
    EXPECT_EQ(file.Position(), 40);
    EXPECT_EQ(file.Length(), 40);
    file.Seek(10, SeekOrigin::Begin);
    // Growing leaves the position at 10, unlike the cut above, which moved it from 100 to 40.
    file.SetLength(60);
    EXPECT_EQ(file.Position(), 10);
    file.Close();
    // A second Close is harmless.
    file.Close();
    EXPECT_FALSE(file.CanWrite());
    EXPECT_THROW(file.Length(), InvalidOperationException);
    auto expected = Sequence(40);
    // Bytes 40 to 59 must be zeros, not the pattern written there before the cut.
    expected.resize(60, 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, expected);
}
