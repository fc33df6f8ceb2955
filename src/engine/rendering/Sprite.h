// Sprite: an area of a texture that UI images show.
#pragma once

#include <memory>
#include <string>

#include "kestrel/engine/math/Rect.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

// Stands for the engine's sprite: the texture (held weakly; the maker keeps it alive), the area
// in pixels and the pivot as a fraction of the area. Owned by whoever made it.
class Sprite final : public Object
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property("texture", &Sprite::texture);
    }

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
