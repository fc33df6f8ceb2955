// RenderTexture: a texture a camera renders into, as pixels in its own colour format.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrel/engine/math/Color32.h"
#include "kestrel/engine/object/Object.h"

namespace Engine
{

// The colour formats render targets are made in; each keeps its own precision.
enum class RenderTextureFormat
{
    ARGB32,  // 8 bits a channel
    RGB565,  // 5, 6 and 5 bits, no alpha (reads back opaque)
    Default = ARGB32,
};

enum class RenderTextureReadWrite
{
    Default,
    Linear,
    sRGB,
};

// Stands for the engine's render texture and its pool of temporary targets. Pixels are kept as
// RGBA32, bottom row first, each written through the format's precision (so an RGB565 target
// reads back what the GPU would hold). One target is active at a time; reading pixels copies
// from it. Main thread only.
class RenderTexture final : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property("width", &RenderTexture::width).Property("height", &RenderTexture::height);
    }

    // Throws EngineException for a size outside 1..Texture2D::kMaxSize or a depth other than 0,
    // 16, 24 or 32 bits.
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::Default,
                  RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
    ~RenderTexture() override;

    // A pooled target of that description (a released one when one matches, else a new one);
    // its contents are undefined until drawn. ReleaseTemporary hands it back; the pool destroys
    // it when the world ends.
    static RenderTexture* GetTemporary(int width, int height, int depth, RenderTextureFormat format,
                                       RenderTextureReadWrite readWrite);
    static void ReleaseTemporary(RenderTexture* texture);
    // Temporaries handed out and not yet released.
    static int TemporariesInUse();

    // The target reads and draws go to; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    int depth() const { return m_Depth; }
    RenderTextureFormat format() const { return m_Format; }
    RenderTextureReadWrite readWrite() const { return m_ReadWrite; }

    // Marks the contents as not needed: they read as transparent black until drawn.
    void DiscardContents();

    // Throws EngineException for a point outside the target.
    Color32 GetPixel(int x, int y) const;
    // Stored through the format's precision.
    void SetPixel(int x, int y, Color32 color);

private:
    size_t Offset(int x, int y) const;

    int m_Width;
    int m_Height;
    int m_Depth;
    RenderTextureFormat m_Format;
    RenderTextureReadWrite m_ReadWrite;
    bool m_InPool = false;
    std::vector<uint8_t> m_Pixels;
};

}  // namespace Engine
