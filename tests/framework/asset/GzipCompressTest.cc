// Packing: what Compress writes unpacks with Decompress, and the same bytes always compress to the
// same file.
#include <gtest/gtest.h>

#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "support/TempDir.h"

namespace AssetModuleTest
{
namespace
{

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed)
{
    VEX::Kestrel::Core::MemoryStream input{std::span<const uint8_t>(packed)};
    VEX::Kestrel::Core::MemoryStream output;
    VEX::Kestrel::Core::Asset::Gzip::Decompress(input, output, 64 << 20);
    return output.ToArray();
}

TEST(GzipCompress, RoundTripsThroughTheUnpackerAndIsTheSameEachTime)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{100000}, size_t{3} << 20})
    {
        const std::vector<uint8_t> bytes = KestrelTest::PatternBytes(size, 7);
        const std::vector<uint8_t> packed = VEX::Kestrel::Core::Asset::Gzip::Compress(bytes);
        EXPECT_EQ(Unpack(packed), bytes) << size;
        EXPECT_EQ(VEX::Kestrel::Core::Asset::Gzip::Compress(bytes), packed) << size;
        // No time stamp in the header, so a rebuild names the file the same.
        ASSERT_GE(packed.size(), 10u);
        EXPECT_EQ(packed[4] | packed[5] | packed[6] | packed[7], 0) << size;
    }
}

}  // namespace
}  // namespace AssetModuleTest
