// Graphic: the rect is added on first use, as the engine gives every graphic one.
#include "engine/ui/Graphic.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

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
