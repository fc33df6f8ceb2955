// Gzip: unpacking of index files: whole output across buffer boundaries, several members, the
// output cap, and damaged or cut data.
#include <gtest/gtest.h>

#include "AssetModuleTestSupport.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using namespace AssetModuleTest;

namespace
{

Bytes Unpack(const Bytes& packed, int64_t cap = int64_t{1} << 30)
{
    MemoryStream in{std::span<const uint8_t>(packed)};
    MemoryStream out;
    Gzip::Decompress(in, out, cap);
    return out.ToArray();
}

std::string UnpackError(const Bytes& packed, int64_t cap = int64_t{1} << 30)
{
    return ErrorOf<FormatException>([&] { Unpack(packed, cap); });
}

}  // namespace

TEST(AssetModuleGzipTest, UnpacksWholeDataAcrossBufferBoundaries)
{
    // Runs of one byte pack into little input and much output, so output fills while input is spent.
    Bytes runs(3 * 1024 * 1024 + 11, 0x5A);
    Bytes pattern = KestrelTest::PatternBytes(400000, 7);
    EXPECT_EQ(Unpack(VEX::Kestrel::Core::Asset::Gzip::Compress(runs)), runs);
    EXPECT_EQ(Unpack(VEX::Kestrel::Core::Asset::Gzip::Compress(pattern)), pattern);
    EXPECT_EQ(Unpack(VEX::Kestrel::Core::Asset::Gzip::Compress(Bytes{})), Bytes{});
}

TEST(AssetModuleGzipTest, ReadsConcatenatedMembers)
{
    Bytes a = KestrelTest::PatternBytes(1000, 1);
    Bytes b = KestrelTest::PatternBytes(70000, 2);
    Bytes packed = VEX::Kestrel::Core::Asset::Gzip::Compress(a);
    Bytes second = VEX::Kestrel::Core::Asset::Gzip::Compress(b);
    packed.insert(packed.end(), second.begin(), second.end());
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(Unpack(packed), both);
}

TEST(AssetModuleGzipTest, CapsTheOutput)
{
    Bytes data(200000, 1);
    Bytes packed = VEX::Kestrel::Core::Asset::Gzip::Compress(data);
    EXPECT_EQ(Unpack(packed, 200000), data);
    EXPECT_EQ(UnpackError(packed, 199999), "The unpacked data would be larger than 199999 bytes.");
}

TEST(AssetModuleGzipTest, RefusesDamagedOrCutData)
{
    Bytes data = KestrelTest::PatternBytes(50000, 3);
    Bytes packed = VEX::Kestrel::Core::Asset::Gzip::Compress(data);

    Bytes cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    EXPECT_EQ(UnpackError(cut), "The gzip data ends early.");
    Bytes noTrailer(packed.begin(), packed.end() - 4);
    EXPECT_EQ(UnpackError(noTrailer), "The gzip data ends early.");
    EXPECT_EQ(UnpackError(Bytes{}), "The gzip data ends early.");

    Bytes wrongCrc = packed;
    wrongCrc[wrongCrc.size() - 6] ^= 0xFF;  // inside the trailer's CRC-32
    EXPECT_EQ(UnpackError(wrongCrc).rfind("The gzip data is damaged", 0), 0u);
    Bytes notGzip = IndexBytes(AssetIndexForRemote());
    EXPECT_EQ(UnpackError(notGzip).rfind("The gzip data is damaged", 0), 0u);
    Bytes trailingJunk = packed;
    trailingJunk.insert(trailingJunk.end(), {'j', 'u', 'n', 'k'});
    EXPECT_NE(UnpackError(trailingJunk), KestrelTest::kNoError);
}
