// RawImage: a UI graphic that shows a texture as it is.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace Engine
{

// Stands for the engine's raw UI image; nothing is drawn headless.
class RawImage : public Graphic
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Graphic>();
        d.Field("m_Texture", &RawImage::m_Texture);
    }

    RawImage() = default;

    Texture2D* texture() const { return m_Texture.Get(); }
    void SetTexture(Texture2D* texture) { m_Texture = texture; }
    // Sizes the rect to the texture's pixels; nothing without a texture or a rect.
    void SetNativeSize()
    {
        auto* rt = dynamic_cast<RectTransform*>(transform());
        if (m_Texture && rt != nullptr)
        {
            rt->SetSizeDelta(
                {static_cast<float>(m_Texture->width()), static_cast<float>(m_Texture->height())});
        }
    }

private:
    Ref<Texture2D> m_Texture;
};

}  // namespace Engine
