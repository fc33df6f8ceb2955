// Sprite: the area must lie within its texture.
#include "kestrel/engine/rendering/Sprite.h"

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

// Makes sprites that cover an area of a texture and refuses one that reaches past its edges.
// Create sends the full size of the texture through the same constructor, so both ways share one
// check.
Sprite::Sprite(Texture2D* texture, Rect rect, Vector2 pivot, std::string name)
    : Object(std::move(name)), m_Texture(texture), m_Rect(rect), m_Pivot(pivot)
{
    const float width = texture ? static_cast<float>(texture->width()) : 0;
    const float height = texture ? static_cast<float>(texture->height()) : 0;
    // Negating the whole condition makes a NaN coordinate throw too. A null texture counts as 0x0,
    // so only an empty area at the origin passes.
    if (!(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.xMax() <= width &&
          rect.yMax() <= height))
    {
        throw EngineException("Sprite area lies outside its texture.");
    }
}

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture)
{
    const float width = texture ? static_cast<float>(texture->width()) : 0;
    const float height = texture ? static_cast<float>(texture->height()) : 0;
    return std::make_unique<Sprite>(texture, Rect{0, 0, width, height}, Vector2{0.5f, 0.5f},
                                    texture ? texture->name() : std::string());
}

}  // namespace Engine
