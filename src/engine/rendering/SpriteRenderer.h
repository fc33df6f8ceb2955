// SpriteRenderer: the renderer of a world-space sprite, with its tint colour.
#pragma once

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Renderer.h"
#include "kestrel/engine/rendering/Sprite.h"

namespace Engine
{

// Stands for the engine's sprite renderer: the sprite it shows (held weakly) and the colour it
// multiplies the sprite by. Headless nothing is drawn.
class SpriteRenderer : public Renderer
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Renderer>();
        d.Field("m_Sprite", &SpriteRenderer::m_Sprite)
            .Field("m_Color", &SpriteRenderer::m_Color)
            .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite)
            .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor);
    }

    SpriteRenderer() = default;

    Sprite* sprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    Color color() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }

private:
    Ref<Sprite> m_Sprite;
    Color m_Color{1, 1, 1, 1};
};

}  // namespace Engine
