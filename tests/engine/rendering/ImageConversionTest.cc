// ImageConversion: textures through PNG and back, row order against libpng's own reading, other
// PNG kinds, and files that must be refused without touching the texture.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "support/EngineTest.h"

namespace
{

using Bytes = std::vector<uint8_t>;
using Engine::ImageConversion;
using Engine::Texture2D;

class ImageConversionTest : public EngineTesting::EngineTest
{
};

// Copies the bytes out, so a snapshot taken before a load can be compared with the texture after
// it. They keep the texture's own order, bottom row first.
Bytes Pixels(const Texture2D& tex)
{
    auto data = tex.GetRawTextureData();
    return Bytes(data.begin(), data.end());
}

// A texture whose every byte differs from its neighbours, alpha included.
void Fill(Texture2D& tex)
{
    auto data = tex.rawData();
    for (size_t i = 0; i < data.size(); ++i)
    {
        // The values run 11, 48, 85, 122 and so on, wrapping at 256. As 37 is odd, 256 bytes in a
        // row are all different, so swapped channels or shifted pixels show up.
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    }
}

// libpng's own reading of a file, top row first, as RGBA.
Bytes ReferenceDecode(const Bytes& file, png_uint_32& width, png_uint_32& height)
{
    png_image image;
    // libpng's simplified interface expects a zeroed struct with its version set before the first
    // call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    // Asks for conversion to RGBA whatever the file holds. It must come before the buffer is made,
    // because PNG_IMAGE_SIZE is computed from the format.
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    width = image.width;
    height = image.height;
    return pixels;
}

// Takes tightly packed pixels, top row first. Failures are reported with EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
Bytes ReferenceEncode(png_uint_32 width, png_uint_32 height, png_uint_32 format, const Bytes& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // This is a macro that assigns to size, which is why no address is passed. The write below
    // takes size as the room available and leaves the bytes used in it, so the file is cut to
    // that.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    Bytes file(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr));
    file.resize(size);
    return file;
}

// Most significant byte first, as PNG stores its numbers: 16384 becomes 00 00 40 00.
void Put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// The length counts the data alone, while the checksum covers the type and the data; hence the two
// are joined in body first. The type must have four characters.
void Chunk(Bytes& out, const char* type, const Bytes& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A well-formed file whose header claims width x height RGBA pixels but whose data holds one row.
Bytes Claiming(uint32_t width, uint32_t height)
{
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    // Eight bits a channel, RGBA, not interlaced. The decoder works out from this and the size how
    // much data to expect.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(file, "IHDR", header);
    // One filter byte and four pixels of four bytes, 17 zeros in all. That is exactly what a 4 by
    // 1 image needs, so only Claiming(4, 1) tells the truth.
    Bytes row(1 + 4 * 4, 0);
    Bytes packed(compressBound(static_cast<uLong>(row.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    // packedSize goes in as the room available and comes out as the length used; without the
    // resize after it the chunk would carry leftover padding.
    compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size()));
    packed.resize(packedSize);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", {});
    return file;
}

TEST_F(ImageConversionTest, ATextureComesBackFromItsPngUnchanged)
{
    // The uneven sizes would expose a mix-up of width and height. None is 2 by 2, the size the
    // loaded texture starts with, so each load has to resize it.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}})
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Texture2D source(w, h, "source");
        Fill(source);
        Bytes file = ImageConversion::EncodeToPNG(source);
        ASSERT_GT(file.size(), 8u);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 8),
                  (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

        Texture2D loaded(2, 2, "loaded");
        ASSERT_TRUE(ImageConversion::LoadImage(loaded, file));
        EXPECT_EQ(loaded.width(), w);
        EXPECT_EQ(loaded.height(), h);
        // A row flip missing from both encoding and loading would cancel out here; the next test
        // catches that by comparing with libpng.
        EXPECT_EQ(Pixels(loaded), Pixels(source));
    }
}

// The texture keeps row 0 at the bottom; a PNG file has its top row first.
TEST_F(ImageConversionTest, TheTopRowOfTheTextureIsTheFirstRowOfTheFile)
{
    Texture2D tex(2, 2);
    tex.SetPixel(0, 0, {255, 0, 0, 255});
    tex.SetPixel(1, 0, {0, 255, 0, 255});
    tex.SetPixel(0, 1, {0, 0, 255, 255});
    tex.SetPixel(1, 1, {255, 255, 255, 128});
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    Bytes topDown = ReferenceDecode(ImageConversion::EncodeToPNG(tex), width, height);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 2u);
    // Top row first: blue, then white at alpha 128, followed by red and green from row 0. The
    // white stays 255, so colours are not multiplied by alpha.
    EXPECT_EQ(topDown, (Bytes{0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255}));

    // And the other way: the file's first row lands at the top of the texture.
    Texture2D loaded(1, 1);
    ASSERT_TRUE(
        ImageConversion::LoadImage(loaded, ReferenceEncode(1, 2, PNG_FORMAT_RGBA, {1, 2, 3, 4, 5, 6, 7, 8})));
    // Raw data starts at the bottom, so the file's second row, 5 to 8, comes first.
    EXPECT_EQ(Pixels(loaded), (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST_F(ImageConversionTest, GreyAndOpaqueFilesLoadAsRgba)
{
    Texture2D loaded(1, 1);
    ASSERT_TRUE(ImageConversion::LoadImage(loaded, ReferenceEncode(2, 1, PNG_FORMAT_GRAY, {0, 200})));
    // Grey is repeated in the three colour channels, and the alpha the file lacks becomes 255.
    EXPECT_EQ(Pixels(loaded), (Bytes{0, 0, 0, 255, 200, 200, 200, 255}));
    ASSERT_TRUE(ImageConversion::LoadImage(loaded, ReferenceEncode(1, 1, PNG_FORMAT_RGB, {9, 8, 7})));
    EXPECT_EQ(Pixels(loaded), (Bytes{9, 8, 7, 255}));
}

TEST_F(ImageConversionTest, BadFilesAreRefusedAndLeaveTheTextureAsItWas)
{
    Texture2D good(3, 2);
    Fill(good);
    const Bytes file = ImageConversion::EncodeToPNG(good);
    Bytes corrupted = file;
    // Flipping bits with a nonzero value is sure to change the byte, whatever it was.
    corrupted[corrupted.size() / 2] ^= 0x5A;
    const Bytes ok = Claiming(4, 1);
    struct Case
    {
        const char* name;
        Bytes data;
    };
    // Each case breaks a different thing. The 16384 by 16384 claim would need 1 GiB of pixels
    // while the file holds a single 17-byte row; the last one is a single pixel past the width
    // limit.
    const std::vector<Case> cases{
        {"empty", {}},
        {"not a png", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"signature only", Bytes(file.begin(), file.begin() + 8)},
        {"cut in the data", Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2))},
        {"damaged data", corrupted},
        {"more pixels claimed than the data can hold", Claiming(16384, 16384)},
        {"wider than any texture", Claiming(Texture2D::kMaxSize + 1, 1)},
    };
    Texture2D target(1, 1);
    Fill(target);
    // One target serves all the cases and is not refilled, so its size and bytes must survive each
    // refusal in turn.
    const Bytes before = Pixels(target);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ImageConversion::LoadImage(target, c.data));
        EXPECT_EQ(target.width(), 1);
        EXPECT_EQ(target.height(), 1);
        EXPECT_EQ(Pixels(target), before);
    }
    // The hand-made file itself is sound: only its claim is refused above.
    EXPECT_TRUE(ImageConversion::LoadImage(target, ok));
    EXPECT_EQ(target.width(), 4);
}

TEST_F(ImageConversionTest, ATextureWithoutPixelsCannotBeEncoded)
{
    // Making a texture of no size is allowed; the refusal comes from encoding it.
    Texture2D empty(0, 0, "empty");
    try
    {
        ImageConversion::EncodeToPNG(empty);
        // Reached only if nothing was thrown. The exception is caught by hand because its message,
        // which must name the texture, is checked too.
        FAIL() << "no exception";
    }
    catch (const Engine::EngineException& e)
    {
        EXPECT_STREQ(e.what(), "EncodeToPNG: the texture 'empty' has no pixels.");
    }
}

}  // namespace
