// ComponmentType: the widget kinds a view's Lua binding file names.
#pragma once

#include <cstdint>

namespace KTOV_Lumen::Slot
{

// Values are stored with templates and written into generated files: never renumber.
enum class ComponmentType : int32_t
{
    SceneObject = 0,
    Image = 1,
    Text = 2,
    Input = 3,
    Button = 4,
    RawImage = 5,
    Group = 6,
    ScrollRect = 7,
    Toggle = 8,
    CanvasGroup = 9,
    UIRoot = 10,
    Layout = 11,
    Dropdown = 12,
    Slider = 13,
    RichText = 14,
    CanvasParticles = 15,
    SimpleItemGroup = 16,
    ScrollView = 17,
    DynamicImage = 18,
    ScrollList = 19,
    VerticalList = 20,
    HorizontalList = 21,
    VerticalGrid = 22,
    Spine = 23,
    RichInputField = 24,
    HorizontalListScale = 25,
    UIToggle = 26,
    UIFormattedInteger = 27,
    UIFormattedIntegerRichText = 28,
    UIPageView = 29,
    Animator = 30,
};

}  // namespace KTOV_Lumen::Slot
