// Graphic: the rect is added on first use, as the engine gives every graphic one.
#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace Engine
{

RectTransform* Graphic::rectTransform()
{
    if (RectTransform* rect = GetComponent<RectTransform>())
    {
        return rect;
    }
    return gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const
{
    return gameObject()->GetComponentInParent<Canvas>();
}

}  // namespace Engine
