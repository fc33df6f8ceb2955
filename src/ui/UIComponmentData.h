// UIComponmentData: the binding record the view generator writes one of per bound widget.
#pragma once

#include <cstdint>
#include <string>

#include "kestrel/ui/ComponmentType.h"

namespace KTOV_Lumen::Slot
{

// One widget of a view: the kind of list it sits in, its position there from 0 and the name of
// its scene object.
struct UIComponmentData
{
    template <class D>
    static void Describe(D& d)
    {
        d.Field("CType", &UIComponmentData::CType)
            .Field("CIndex", &UIComponmentData::CIndex)
            .Field("CName", &UIComponmentData::CName);
    }

    ComponmentType CType = ComponmentType::SceneObject;
    int32_t CIndex = 0;
    std::string CName;
};

// Declares the enumeration and the record with a registrar (the UI library's entry, and the
// generator's own Lua state).
template <class R>
void RegisterComponmentTypes(R& r)
{
    using T = ComponmentType;
    r.template Enum<T>({{"SceneObject", T::SceneObject},
                        {"Image", T::Image},
                        {"Text", T::Text},
                        {"Input", T::Input},
                        {"Button", T::Button},
                        {"RawImage", T::RawImage},
                        {"Group", T::Group},
                        {"ScrollRect", T::ScrollRect},
                        {"Toggle", T::Toggle},
                        {"CanvasGroup", T::CanvasGroup},
                        {"UIRoot", T::UIRoot},
                        {"Layout", T::Layout},
                        {"Dropdown", T::Dropdown},
                        {"Slider", T::Slider},
                        {"RichText", T::RichText},
                        {"CanvasParticles", T::CanvasParticles},
                        {"SimpleItemGroup", T::SimpleItemGroup},
                        {"ScrollView", T::ScrollView},
                        {"DynamicImage", T::DynamicImage},
                        {"ScrollList", T::ScrollList},
                        {"VerticalList", T::VerticalList},
                        {"HorizontalList", T::HorizontalList},
                        {"VerticalGrid", T::VerticalGrid},
                        {"Spine", T::Spine},
                        {"RichInputField", T::RichInputField},
                        {"HorizontalListScale", T::HorizontalListScale},
                        {"UIToggle", T::UIToggle},
                        {"UIFormattedInteger", T::UIFormattedInteger},
                        {"UIFormattedIntegerRichText", T::UIFormattedIntegerRichText},
                        {"UIPageView", T::UIPageView},
                        {"Animator", T::Animator}});
    r.template Class<UIComponmentData>();
}

}  // namespace KTOV_Lumen::Slot
