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
        // Scene only: Lua reads them through the properties.
        d.SceneProperty(
             "m_ScrollItem", ::Engine::FieldKind::Object,
             [](UIScrollList& c, const ::Engine::FieldValue& v)
             {
                 c.m_ScrollItem = dynamic_cast<::Engine::RectTransform*>(
                     ::Engine::FieldValueAs<::Engine::Object*>(v, "m_ScrollItem"));
             },
             [](const UIScrollList& c) -> ::Engine::FieldValue
             { return static_cast<::Engine::Object*>(c.m_ScrollItem.Get()); })
            .SceneProperty(
                "m_CountOnNotScrollDirection", ::Engine::FieldKind::Int,
                [](UIScrollList& c, const ::Engine::FieldValue& v) {
                    c.m_CountOnNotScrollDirection =
                        ::Engine::FieldValueAs<int>(v, "m_CountOnNotScrollDirection");
                },
                [](const UIScrollList& c) -> ::Engine::FieldValue { return c.m_CountOnNotScrollDirection; })
            .SceneProperty(
                "m_HorizontalSpace", ::Engine::FieldKind::Float,
                [](UIScrollList& c, const ::Engine::FieldValue& v)
                { c.m_HorizontalSpace = ::Engine::FieldValueAs<float>(v, "m_HorizontalSpace"); },
                [](const UIScrollList& c) -> ::Engine::FieldValue { return c.m_HorizontalSpace; })
            .SceneProperty(
                "m_VerticalSpace", ::Engine::FieldKind::Float,
                [](UIScrollList& c, const ::Engine::FieldValue& v)
                { c.m_VerticalSpace = ::Engine::FieldValueAs<float>(v, "m_VerticalSpace"); },
                [](const UIScrollList& c) -> ::Engine::FieldValue { return c.m_VerticalSpace; })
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
