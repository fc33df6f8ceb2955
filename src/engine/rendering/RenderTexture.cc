// RenderTexture: format precision applied on every write, and a pool of temporaries the world owns.
#include "kestrel/engine/rendering/RenderTexture.h"

#include <algorithm>
#include <memory>
#include <string>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

namespace
{

// Keeps render targets as RGBA bytes in memory and lends temporary ones from a process-wide pool.
// GetTemporary reuses a free entry of the same description or adds one, and ReleaseTemporary only
// marks the entry free, so its texture and pixels remain for the next borrower. The pool and the
// active target share one State, which the reset replaces as a whole. Precision is lost when a
// pixel is written, so reading returns the stored bytes unchanged.
struct Pooled
{
    Ref<RenderTexture> texture;
    bool inUse;
};

struct State
{
    std::vector<Pooled> pool;
    Ref<RenderTexture> active;
};

State& TheState()
{
    static State state;
    return state;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { TheState() = State(); });

// A channel of `bits` bits, widened back to 8 the way GPUs read it.
uint8_t Quantise(uint8_t value, int bits)
{
    // Keeps the top bits, then fills the low ones with a repeat of the highest kept bits, so full
    // intensity stays 255. With 5 bits, 200 becomes 25, then 200 | 6 = 206. The second shift needs
    // `bits` to be at least 4.
    const int kept = value >> (8 - bits);
    return static_cast<uint8_t>((kept << (8 - bits)) | (kept >> (2 * bits - 8)));
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : m_Width(width), m_Height(height), m_Depth(depth), m_Format(format), m_ReadWrite(readWrite)
{
    // Checked before the allocation below, so a negative size cannot turn into a huge size_t.
    if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
    {
        throw EngineException("Render texture size " + std::to_string(width) + "x" + std::to_string(height) +
                              " is outside 1.." + std::to_string(Texture2D::kMaxSize) + ".");
    }
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
    {
        throw EngineException("Render texture depth " + std::to_string(depth) +
                              " is not 0, 16, 24 or 32 bits.");
    }
    // Four bytes a pixel whatever the format; the casts come first so that the product is not
    // computed in int.
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format,
                                           RenderTextureReadWrite readWrite)
{
    State& state = TheState();
    // Drops entries whose texture has been destroyed, which lets the loop below use the pointer
    // without a null check.
    std::erase_if(state.pool, [](const Pooled& p) { return !p.texture; });
    for (Pooled& p : state.pool)
    {
        RenderTexture* t = p.texture.Get();
        // All five values must match. A reused target still holds the pixels of its last use.
        if (!p.inUse && t->m_Width == width && t->m_Height == height && t->m_Depth == depth &&
            t->m_Format == format && t->m_ReadWrite == readWrite)
        {
            p.inUse = true;
            return t;
        }
    }
    // A bad size or depth throws here, before the pool gains an entry.
    RenderTexture* made =
        Object::Adopt(std::make_unique<RenderTexture>(width, height, depth, format, readWrite));
    // Numbered by the pool size before the entry is added, so the first is "TempBuffer 0".
    made->SetName("TempBuffer " + std::to_string(state.pool.size()));
    state.pool.push_back({Ref<RenderTexture>(made), true});
    return made;
}

// A texture that did not come from the pool matches no entry and is left alone.
void RenderTexture::ReleaseTemporary(RenderTexture* texture)
{
    for (Pooled& p : TheState().pool)
    {
        if (p.texture.Get() == texture)
        {
            p.inUse = false;
        }
    }
}

// Destroyed textures stay listed until the next GetTemporary, so the handle is tested as well as
// the flag.
int RenderTexture::TemporariesInUse()
{
    const auto& pool = TheState().pool;
    return static_cast<int>(
        std::count_if(pool.begin(), pool.end(), [](const Pooled& p) { return p.inUse && p.texture; }));
}

RenderTexture* RenderTexture::active()
{
    return TheState().active.Get();
}

void RenderTexture::SetActive(RenderTexture* texture)
{
    TheState().active = texture;
}

// Zeroes alpha too, in either format, and keeps the size.
void RenderTexture::DiscardContents()
{
    std::fill(m_Pixels.begin(), m_Pixels.end(), 0);
}

// The bounds check for both pixel methods. In a target 10 wide, (3, 2) gives (2 * 10 + 3) * 4 =
// 92, the red byte.
size_t RenderTexture::Offset(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
    {
        throw EngineException("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                              std::to_string(m_Width) + "x" + std::to_string(m_Height) + " render texture.");
    }
    return (static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4;
}

Color32 RenderTexture::GetPixel(int x, int y) const
{
    const size_t at = Offset(x, y);
    return Color32{m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2], m_Pixels[at + 3]};
}

void RenderTexture::SetPixel(int x, int y, Color32 color)
{
    if (m_Format == RenderTextureFormat::RGB565)
    {
        // Green has 6 bits and the others 5; the given alpha is replaced by 255.
        color = Color32{Quantise(color.r, 5), Quantise(color.g, 6), Quantise(color.b, 5), 255};
    }
    const size_t at = Offset(x, y);
    m_Pixels[at] = color.r;
    m_Pixels[at + 1] = color.g;
    m_Pixels[at + 2] = color.b;
    m_Pixels[at + 3] = color.a;
}

}  // namespace Engine
