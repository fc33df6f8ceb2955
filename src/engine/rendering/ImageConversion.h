// ImageConversion: PNG files to and from textures, over libpng.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Engine
{

class Texture2D;

// Stands for the engine's image-conversion module: a texture's pixels saved as a PNG file and a
// PNG file decoded into a texture. Keeps no state; touches only the texture it is given.
class ImageConversion
{
public:
    ImageConversion() = delete;

    // The texture's pixels as an 8-bit RGBA PNG file, top row first. Throws EngineException for a
    // texture without pixels, one that is not
    // readable, or when libpng fails.
    static std::vector<uint8_t> EncodeToPNG(const Texture2D& tex);

    // Replaces the texture's size and pixels with the decoded image (any PNG colour type and bit
    // depth, made 8-bit RGBA). False, with the texture unchanged, when data is not a whole, valid
    // PNG file or declares more pixels than its compressed data can hold.
    static bool LoadImage(Texture2D& tex, std::span<const uint8_t> data);
};

}  // namespace Engine
