// Image: fill clamping and the native size from the sprite's area.
#include "kestrel/engine/ui/Image.h"

#include <cmath>

#include "kestrel/engine/ui/RectTransform.h"

namespace Engine
{

void Image::SetFillAmount(float value)
{
    m_FillAmount = std::isnan(value) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, value));
}

Texture2D* Image::mainTexture() const
{
    const Sprite* s = sprite();
    return s ? s->texture() : nullptr;
}

void Image::SetNativeSize()
{
    const Sprite* s = sprite();
    if (!s)
    {
        return;
    }
    RectTransform* rect = rectTransform();
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta({s->rect().width, s->rect().height});
}

}  // namespace Engine
