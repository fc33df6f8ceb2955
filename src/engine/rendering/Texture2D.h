// Texture2D: a texture as data: its size and RGBA32 pixels, rows from the bottom up.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Stands for the engine's 2D texture. Pixels are 4 bytes each (r, g, b, a), rows from the
// bottom row up (row 0 is the bottom of the image, as the engine keeps textures; an image file
// whose first row is its top is flipped on the way in and out). Nothing is uploaded anywhere,
// so Apply does nothing. A texture that is not readable (as compressed assets come) keeps its
// pixels for drawing and copying on the GPU side (Graphics::Blit) but refuses reads and PNG
// encoding. Made from code (new, or Create) and owned by whoever made it (or the engine, once
// adopted; see Object::Adopt).
class Texture2D final : public Object
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property("width", &Texture2D::width).Property("height", &Texture2D::height);
    }

    // Largest width or height accepted, so a size from outside data cannot make us allocate
    // without bound.
    static constexpr int kMaxSize = 16384;

    // Throws EngineException for a size below 0 or above kMaxSize. Pixels start transparent black.
    Texture2D(int width, int height, std::string name = {});
    static std::unique_ptr<Texture2D> Create(int width, int height, std::string name = {});

    int width() const { return m_Width; }
    // The pixel format's name; headless textures are always 4 bytes a pixel.
    static constexpr const char* formatName() { return "RGBA32"; }
    int height() const { return m_Height; }

    // width * height * 4 bytes, bottom row first.
    const std::vector<uint8_t>& GetRawTextureData() const { return m_Pixels; }
    std::span<uint8_t> rawData() { return m_Pixels; }
    // New size and pixels at once (bottom row first); throws EngineException for a bad size or
    // a pixel count that does not match it, and then leaves the texture as it was.
    void SetRawTextureData(int width, int height, std::vector<uint8_t> rgba);

    // Throws EngineException for a point outside the texture.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);
    // Every pixel of the block (x, y, blockWidth, blockHeight) set to color; throws
    // EngineException, changing nothing, for a block not wholly inside the texture.
    void SetPixelsBlock(int x, int y, int blockWidth, int blockHeight, Color32 color);
    // Copies the block `source` (whole pixels: x, y, width, height) of the active render target
    // to (destX, destY). Throws EngineException, changing nothing, without an active target, for
    // a block not wholly inside it, or one that does not fit here at that place.
    void ReadPixels(int sourceX, int sourceY, int sourceWidth, int sourceHeight, int destX, int destY);
    // Nothing to upload headless.
    void Apply() {}

    bool isReadable() const { return m_Readable; }
    void SetReadable(bool readable) { m_Readable = readable; }
    // Throws EngineException naming the texture when it is not readable.
    void CheckReadable(const char* operation) const;

private:
    static void CheckSize(int width, int height);
    size_t Offset(int x, int y) const;

    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Pixels;
    bool m_Readable = true;
};

}  // namespace Engine
