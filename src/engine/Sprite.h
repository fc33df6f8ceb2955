// Sprite: an area of a texture that UI images show.
#pragma once

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Vector2.h"

namespace Engine
{

// Stands for the engine's sprite: the texture (held weakly; the maker keeps it alive), the area
// in pixels and the pivot as a fraction of the area. Owned by whoever made it.
class Sprite final : public Object
{
public:
    // Throws EngineException when the area does not lie within the texture.
    Sprite(Texture2D* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, std::string name = {});

    // The whole texture, pivot in the middle, named after the texture.
    static std::unique_ptr<Sprite> Create(Texture2D* texture);

    Texture2D* texture() const { return m_Texture.Get(); }
    Rect rect() const { return m_Rect; }
    Vector2 pivot() const { return m_Pivot; }

private:
    Ref<Texture2D> m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot;
};

}  // namespace Engine
