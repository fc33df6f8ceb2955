// CanvasAdapter: puts a nested canvas a fixed number of sorting steps above its parent canvas.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Canvas.h"

// Disables itself without a canvas on its object. Registered as "CanvasAdapter". Main thread only.
class CanvasAdapter : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("AddOrder", &CanvasAdapter::AddOrder)
            .Method("RefreshCanvasSortingOrder", &CanvasAdapter::RefreshCanvasSortingOrder);
    }

    int AddOrder = 10;

    // With a canvas on an active ancestor: override sorting at the nearest such canvas's order +
    // AddOrder; at a root canvas nothing changes.
    void RefreshCanvasSortingOrder();

protected:
    void Awake() override;
    void Start() override { RefreshCanvasSortingOrder(); }

private:
    ::Engine::Ref<::Engine::Canvas> _thisCanvas;
};
