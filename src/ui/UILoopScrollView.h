// UILoopScrollView: the settings of a list that Lua fills and recycles itself, in one of two
// directions; it takes the drag events and does nothing with them.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/EventHandlers.h"

// Scene settings only; not reached from Lua. Main thread only.
class UILoopScrollView : public ::Engine::ScriptBehaviour,
                         public ::Engine::IBeginDragHandler,
                         public ::Engine::IDragHandler,
                         public ::Engine::IEndDragHandler
{
public:
    enum class ScrollDirection
    {
        Horizontal = 0,
        Vertical = 1,
    };

    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("direction", &UILoopScrollView::direction)
            .Field("rowOrCol", &UILoopScrollView::rowOrCol)
            .Field("cellSpace", &UILoopScrollView::cellSpace);
    }

    ScrollDirection direction = ScrollDirection::Vertical;
    int rowOrCol = 1;
    float cellSpace = 0;

    ScrollDirection GetDirection() const { return direction; }

    // Received and ignored.
    void OnBeginDrag(::Engine::PointerEventData&) override {}
    void OnDrag(::Engine::PointerEventData&) override {}
    void OnEndDrag(::Engine::PointerEventData&) override {}
};
