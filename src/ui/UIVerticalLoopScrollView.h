// UIVerticalLoopScrollView: the settings of a vertical list that Lua fills and recycles itself.
#pragma once

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/ScrollRect.h"

// All members are scene settings that Lua reads and writes. Main thread only.
class UIVerticalLoopScrollView : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("ItemObj", &UIVerticalLoopScrollView::ItemObj)
            .Field("RowPadding", &UIVerticalLoopScrollView::RowPadding)
            .Field("XOffset", &UIVerticalLoopScrollView::XOffset)
            .Field("PreAllocHeight", &UIVerticalLoopScrollView::PreAllocHeight)
            .Field("scrollRect", &UIVerticalLoopScrollView::scrollRect);
    }

    // The item template, hidden once the component is created.
    ::Engine::Ref<::Engine::GameObject> ItemObj;
    float RowPadding = 10;
    float XOffset = 0;
    float PreAllocHeight = 0;
    // The scroll view on the same object when not set.
    ::Engine::Ref<::Engine::ScrollRect> scrollRect;

protected:
    void Awake() override
    {
        if (!scrollRect)
        {
            scrollRect = GetComponent<::Engine::ScrollRect>();
        }
        if (ItemObj)
        {
            ItemObj->SetActive(false);
        }
    }
};
