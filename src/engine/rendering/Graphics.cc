// Graphics: nearest-pixel scaling, centre sampled, so equal sizes copy pixel for pixel.
#include "kestrel/engine/rendering/Graphics.h"

#include <cstdint>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/rendering/RenderTexture.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

// Fills the destination by walking its pixels and fetching one source pixel for each, so the work
// grows with the destination's size. A source without pixels still overwrites the destination,
// with a value-initialised colour.
void Graphics::Blit(const Texture2D* source, RenderTexture* dest)
{
    if (source == nullptr || dest == nullptr)
    {
        throw EngineException("Blit: the source and the destination must both exist.");
    }
    const int sw = source->width();
    const int sh = source->height();
    const std::vector<uint8_t>& pixels = source->GetRawTextureData();
    for (int y = 0; y < dest->height(); ++y)
    {
        for (int x = 0; x < dest->width(); ++x)
        {
            Color32 c{};
            if (sw > 0 && sh > 0)
            {
                // Doubling keeps the pixel centre x + 0.5 in integers: 4 source columns onto 2
                // give columns 1 and 3. The result stays below sw, as 2x + 1 is less than twice
                // the width.
                const int64_t sx = (int64_t{2} * x + 1) * sw / (int64_t{2} * dest->width());
                const int64_t sy = (int64_t{2} * y + 1) * sh / (int64_t{2} * dest->height());
                const size_t at = static_cast<size_t>((sy * sw + sx) * 4);
                c = Color32{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
            }
            dest->SetPixel(x, y, c);
        }
    }
}

}  // namespace Engine
