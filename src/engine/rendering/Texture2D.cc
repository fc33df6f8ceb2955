// Texture2D: pixel storage with its size checked before anything is allocated.
#include "engine/rendering/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "engine/object/EngineException.h"

namespace Engine
{

Texture2D::Texture2D(int width, int height, std::string name) : Object(std::move(name))
{
    CheckSize(width, height);
    m_Width = width;
    m_Height = height;
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

std::unique_ptr<Texture2D> Texture2D::Create(int width, int height, std::string name)
{
    return std::make_unique<Texture2D>(width, height, std::move(name));
}

void Texture2D::SetRawTextureData(int width, int height, std::vector<uint8_t> rgba)
{
    CheckSize(width, height);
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
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
    {
        throw EngineException("Texture size " + std::to_string(width) + "x" + std::to_string(height) +
                              " is outside 0.." + std::to_string(kMaxSize) + ".");
    }
}

size_t Texture2D::Offset(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
    {
        throw EngineException("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                              std::to_string(m_Width) + "x" + std::to_string(m_Height) + " texture.");
    }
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

}  // namespace Engine
