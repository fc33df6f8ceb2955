// UIDepth: applying the sorting order to the object's canvas or to its renderers.
#include "kestrel/ui/UIDepth.h"

#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/Renderer.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/GraphicRaycaster.h"

void UIDepth::Start()
{
    if (!isUI)
    {
        RefreshRendererOrders();
        return;
    }
    ApplyCanvasOrder();
    // A nested canvas takes pointer events only through a ray caster of its own.
    if (GetComponent<::Engine::GraphicRaycaster>() == nullptr)
    {
        gameObject()->AddComponent<::Engine::GraphicRaycaster>();
    }
}

void UIDepth::UpdateOrder()
{
    if (isUI)
    {
        ApplyCanvasOrder();
    }
    else
    {
        RefreshRendererOrders();
    }
}

void UIDepth::ApplyCanvasOrder()
{
    ::Engine::Canvas* canvas = GetComponent<::Engine::Canvas>();
    if (canvas == nullptr)
    {
        canvas = gameObject()->AddComponent<::Engine::Canvas>();
    }
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(order);
}

void UIDepth::RefreshRendererOrders()
{
    const std::vector<::Engine::Renderer*> renderers =
        recurOnRenderers ? gameObject()->GetComponentsInChildren<::Engine::Renderer>(true)
                         : gameObject()->GetComponents<::Engine::Renderer>();
    for (::Engine::Renderer* renderer : renderers)
    {
        renderer->SetSortingOrder(order);
    }
}
