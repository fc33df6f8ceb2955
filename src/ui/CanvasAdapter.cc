// CanvasAdapter: the nearest ancestor canvas and the offset order.
#include "kestrel/ui/CanvasAdapter.h"

#include "kestrel/engine/object/GameObject.h"

// Finds the canvas once in Awake, then derives its sorting order from an ancestor when Start or a
// caller asks for a refresh. The walk begins at the parent, so the own canvas is never its own
// reference.
void CanvasAdapter::Awake()
{
    _thisCanvas = GetComponent<::Engine::Canvas>();
    if (!_thisCanvas)
    {
        SetEnabled(false);
    }
}

void CanvasAdapter::RefreshCanvasSortingOrder()
{
    ::Engine::Canvas* own = _thisCanvas.Get();
    if (own == nullptr)
    {
        SetEnabled(false);
        return;
    }
    for (::Engine::Transform* t = transform()->parent(); t; t = t->parent())
    {
        if (!t->gameObject()->activeInHierarchy())
        {
            continue;
        }
        if (const auto* above = t->gameObject()->GetComponent<::Engine::Canvas>())
        {
            own->SetOverrideSorting(true);
            // Copied once: 20 above with AddOrder 10 gives 30, and a later change above needs
            // another refresh.
            own->SetSortingOrder(above->sortingOrder() + AddOrder);
            return;
        }
    }
}
