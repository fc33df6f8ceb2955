// Texture2D: pixel storage with its size checked before anything is allocated.
#include "kestrel/engine/rendering/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/rendering/RenderTexture.h"

namespace Engine
{

// Keeps pixels in one flat byte array, 4 bytes each, whose length always matches width times
// height. CheckSize guards both places that set the size, and Offset turns a coordinate into a
// byte index or throws. The block operations first test the whole block with BlockInside and then
// go pixel by pixel through SetPixel, so a refused block leaves the pixels untouched.
Texture2D::Texture2D(int width, int height, std::string name) : Object(std::move(name))
{
    // Must come before the size arithmetic: a negative int cast to size_t would become a huge
    // count.
    CheckSize(width, height);
    m_Width = width;
    m_Height = height;
    // At the largest size this is 16384 * 16384 * 4 = 1073741824 bytes, which still fits a 32-bit
    // size_t.
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

std::unique_ptr<Texture2D> Texture2D::Create(int width, int height, std::string name)
{
    return std::make_unique<Texture2D>(width, height, std::move(name));
}

void Texture2D::SetRawTextureData(int width, int height, std::vector<uint8_t> rgba)
{
    CheckSize(width, height);
    // Both checks run before any member changes, which is what keeps the old texture intact on a
    // throw. A 2x3 texture needs exactly 24 bytes.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        throw EngineException("Texture data of " + std::to_string(rgba.size()) + " bytes does not fit a " +
                              std::to_string(width) + "x" + std::to_string(height) + " RGBA32 texture.");
    }
    m_Width = width;
    m_Height = height;
    m_Pixels = std::move(rgba);
}

void Texture2D::CheckSize(int width, int height)
{
    // Zero is accepted and gives an empty texture, on which any pixel access throws.
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
    {
        throw EngineException("Texture size " + std::to_string(width) + "x" + std::to_string(height) +
                              " is outside 0.." + std::to_string(kMaxSize) + ".");
    }
}

size_t Texture2D::Offset(int x, int y) const
{
    // The upper bounds are exclusive. Without the x test, x equal to the width would silently
    // address the first pixel of the next row.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
    {
        throw EngineException("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                              std::to_string(m_Width) + "x" + std::to_string(m_Height) + " texture.");
    }
    // In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    return (static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4;
}

Color32 Texture2D::GetPixel(int x, int y) const
{
    const size_t at = Offset(x, y);
    return Color32{m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2], m_Pixels[at + 3]};
}

void Texture2D::SetPixel(int x, int y, Color32 color)
{
    const size_t at = Offset(x, y);
    m_Pixels[at] = color.r;
    m_Pixels[at + 1] = color.g;
    m_Pixels[at + 2] = color.b;
    m_Pixels[at + 3] = color.a;
}

namespace
{

// The block lies wholly within a width x height area (no overflow: every value is an int).
bool BlockInside(int x, int y, int w, int h, int width, int height)
{
    // Subtracting instead of adding x + w avoids overflow for large inputs. With width 10 and w 4,
    // x may be at most 6; a w above the width makes the limit negative, which no x >= 0 meets. An
    // empty block may sit right on the far edge.
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= width - w && y <= height - h;
}

std::string BlockText(int x, int y, int w, int h)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " +
           std::to_string(h) + ")";
}

}  // namespace

void Texture2D::SetPixelsBlock(int x, int y, int blockWidth, int blockHeight, Color32 color)
{
    if (!BlockInside(x, y, blockWidth, blockHeight, m_Width, m_Height))
    {
        throw EngineException("Block " + BlockText(x, y, blockWidth, blockHeight) + " is outside the " +
                              std::to_string(m_Width) + "x" + std::to_string(m_Height) + " texture.");
    }
    // The sums cannot overflow, since the check above bounds them by the texture's size. An empty
    // block writes nothing.
    for (int row = y; row < y + blockHeight; ++row)
    {
        for (int col = x; col < x + blockWidth; ++col)
        {
            SetPixel(col, row, color);
        }
    }
}

void Texture2D::ReadPixels(int sourceX, int sourceY, int sourceWidth, int sourceHeight, int destX, int destY)
{
    // The source is whichever render target is active at the time of the call, so the caller has
    // to activate it first.
    const RenderTexture* source = RenderTexture::active();
    if (source == nullptr)
    {
        throw EngineException("ReadPixels: no render target is active.");
    }
    if (!BlockInside(sourceX, sourceY, sourceWidth, sourceHeight, source->width(), source->height()))
    {
        throw EngineException("ReadPixels: block " + BlockText(sourceX, sourceY, sourceWidth, sourceHeight) +
                              " is outside the " + std::to_string(source->width()) + "x" +
                              std::to_string(source->height()) + " render target.");
    }
    // The source's width and height are used for the destination too, because pixels are copied
    // one to one without scaling.
    if (!BlockInside(destX, destY, sourceWidth, sourceHeight, m_Width, m_Height))
    {
        throw EngineException("ReadPixels: a " + std::to_string(sourceWidth) + "x" +
                              std::to_string(sourceHeight) + " block at (" + std::to_string(destX) + ", " +
                              std::to_string(destY) + ") does not fit the " + std::to_string(m_Width) + "x" +
                              std::to_string(m_Height) + " texture.");
    }
    for (int row = 0; row < sourceHeight; ++row)
    {
        for (int col = 0; col < sourceWidth; ++col)
        {
            // Rows run in the same direction on both sides, so the block is not flipped.
            SetPixel(destX + col, destY + row, source->GetPixel(sourceX + col, sourceY + row));
        }
    }
}

void Texture2D::CheckReadable(const char* operation) const
{
    if (!m_Readable)
    {
        throw EngineException(std::string(operation) + ": the texture '" + name() + "' is not readable.");
    }
}

}  // namespace Engine
