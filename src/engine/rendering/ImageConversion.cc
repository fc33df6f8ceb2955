// ImageConversion: libpng's simplified API, with the texture's bottom-up rows as a negative stride.
#include "kestrel/engine/rendering/ImageConversion.h"

#include <png.h>

#include <cstring>
#include <string>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

namespace
{

// Deflate expands its input at most about 1032-fold.
constexpr uint64_t kMaxInflateRatio = 1032;

png_image NewImage()
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    return image;
}

// The least the image's rows hold once inflated (a 1-bit pixel, a filter byte per row), against
// what the file's bytes can inflate to, so a header cannot claim more than the file holds.
bool Plausible(const png_image& image, size_t fileSize)
{
    const uint64_t rowBytes = 1 + (static_cast<uint64_t>(image.width) + 7) / 8;
    return rowBytes * image.height <= static_cast<uint64_t>(fileSize) * kMaxInflateRatio;
}

}  // namespace

std::vector<uint8_t> ImageConversion::EncodeToPNG(const Texture2D& tex)
{
    if (tex.width() <= 0 || tex.height() <= 0)
    {
        throw EngineException("EncodeToPNG: the texture '" + tex.name() + "' has no pixels.");
    }
    tex.CheckReadable("EncodeToPNG");
    png_image image = NewImage();
    image.width = static_cast<png_uint_32>(tex.width());
    image.height = static_cast<png_uint_32>(tex.height());
    image.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    const void* pixels = tex.GetRawTextureData().data();

    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels, stride, nullptr))
    {
        throw EngineException(std::string("EncodeToPNG: ") + image.message);
    }
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels, stride, nullptr))
    {
        throw EngineException(std::string("EncodeToPNG: ") + image.message);
    }
    file.resize(size);
    return file;
}

bool ImageConversion::LoadImage(Texture2D& tex, std::span<const uint8_t> data)
{
    if (data.empty())
    {
        return false;
    }
    png_image image = NewImage();
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 ||
        image.width > static_cast<png_uint_32>(Texture2D::kMaxSize) ||
        image.height > static_cast<png_uint_32>(Texture2D::kMaxSize) || !Plausible(image, data.size()))
    {
        png_image_free(&image);
        return false;
    }
    // Decoded aside first, so a file that turns out broken leaves the texture as it was.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr))
    {
        return false;
    }
    tex.SetRawTextureData(width, height, std::move(pixels));
    return true;
}

}  // namespace Engine
