// UIScrollList: a scroll view carrying the settings of a list that Lua fills and recycles
// itself, and its position change as a plain call for Lua.
#pragma once

#include <memory>

#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/ScrollRect.h"
#include "kestrel/shell/ScrollEventForLua.h"

namespace KTOV_Lumen::Slot
{

// The settings are scene data, read-only for Lua. Main thread only.
class UIScrollList : public ::Engine::ScrollRect
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScrollRect>();
        d.Field("m_ScrollItem", &UIScrollList::m_ScrollItem)
            .Field("m_CountOnNotScrollDirection", &UIScrollList::m_CountOnNotScrollDirection)
            .Field("m_HorizontalSpace", &UIScrollList::m_HorizontalSpace)
            .Field("m_VerticalSpace", &UIScrollList::m_VerticalSpace)
            .Property("scrollItem", &UIScrollList::scrollItem)
            .Property("countOnNotScrollDirection", &UIScrollList::countOnNotScrollDirection)
            .Property("horizontalSpace", &UIScrollList::horizontalSpace)
            .Property("verticalSpace", &UIScrollList::verticalSpace)
            .Property("onValueChangedForLua", &UIScrollList::onValueChangedForLua);
    }

    ::Engine::RectTransform* scrollItem() const { return m_ScrollItem.Get(); }
    // Items across the scroll direction.
    int countOnNotScrollDirection() const { return m_CountOnNotScrollDirection; }
    float horizontalSpace() const { return m_HorizontalSpace; }
    float verticalSpace() const { return m_VerticalSpace; }
    // Made on first use and kept; it reaches the scroll view only while this component exists.
    std::shared_ptr<ScrollEventForLua> onValueChangedForLua();

private:
    ::Engine::Ref<::Engine::RectTransform> m_ScrollItem;
    int m_CountOnNotScrollDirection = 0;
    float m_HorizontalSpace = 0;
    float m_VerticalSpace = 0;
    std::shared_ptr<ScrollEventForLua> m_OnValueChangedForLua;
};

}  // namespace KTOV_Lumen::Slot
