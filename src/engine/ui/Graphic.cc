// Graphic: the rect is added on first use, as the engine gives every graphic one.
#include "kestrel/engine/ui/Graphic.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/RectTransform.h"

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
