// ScreenUiLuaBindings: the class binder calls, one block per class.
#include "kestrel/ui/ScreenUiLuaBindings.h"

#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/EnumBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/ui/BlockerType.h"
#include "kestrel/ui/IScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfig.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionDataEntry.h"

namespace KTOV_Lumen::Slot
{

using Script::ClassBinder;
using Script::EnumBinder;

namespace
{

// Makes the safe-area types and the blocker enum known to a Lua environment. Register is the entry
// point: it calls this helper for the safe-area enums and classes, then binds BlockerType itself.
// No state is kept here; everything goes into the environment passed in.
void RegisterSafeArea(Script::LuaEnv& env)
{
    using Entry = ScreenSafeAreaAdaptionDataEntry;

    // The strings are the names scripts use, so renaming a C++ enumerator leaves Lua unaffected,
    // while a new enumerator stays unknown to Lua by name until it gets a line here.
    EnumBinder<ScreenSafeAreaAdaptionMode>(env)
        .Value("None", ScreenSafeAreaAdaptionMode::None)
        .Value("ToBorder", ScreenSafeAreaAdaptionMode::ToBorder)
        .Value("FollowTheOtherSideKeepSize", ScreenSafeAreaAdaptionMode::FollowTheOtherSideKeepSize)
        .Value("FollowTheOtherSideInProportion", ScreenSafeAreaAdaptionMode::FollowTheOtherSideInProportion);
    EnumBinder<ScreenSafeAreaOrientationMode>(env)
        .Value("Default", ScreenSafeAreaOrientationMode::Default)
        .Value("AlwaysLandscapeMinus90Degrees", ScreenSafeAreaOrientationMode::AlwaysLandscapeMinus90Degrees)
        .Value("AlwaysLandscape90Degrees", ScreenSafeAreaOrientationMode::AlwaysLandscape90Degrees)
        .Value("AlwaysPortraitMinus90Degrees", ScreenSafeAreaOrientationMode::AlwaysPortraitMinus90Degrees)
        .Value("AlwaysPortrait90Degrees", ScreenSafeAreaOrientationMode::AlwaysPortrait90Degrees);

    // The empty Constructor lets a script create a config without arguments and then fill in its
    // fields one by one.
    ClassBinder<ScreenSafeAreaAdaptionConfig>(env)
        .Constructor<>()
        .Field("Name", &ScreenSafeAreaAdaptionConfig::Name)
        .Field("ScreenWidth", &ScreenSafeAreaAdaptionConfig::ScreenWidth)
        .Field("ScreenHeight", &ScreenSafeAreaAdaptionConfig::ScreenHeight)
        .Field("PortraitBorder", &ScreenSafeAreaAdaptionConfig::PortraitBorder)
        .Field("PortraitUpsideDownBorder", &ScreenSafeAreaAdaptionConfig::PortraitUpsideDownBorder)
        .Field("LandscapeLeftBorder", &ScreenSafeAreaAdaptionConfig::LandscapeLeftBorder)
        .Field("LandscapeRightBorder", &ScreenSafeAreaAdaptionConfig::LandscapeRightBorder);

    // Entry is only a local alias; the binder receives the full class type, so the alias adds no
    // second script type.
    ClassBinder<Entry>(env)
        .Constructor<>()
        .Field("RectTransform", &Entry::RectTransform)
        .Field("LeftMode", &Entry::LeftMode)
        .Field("RightMode", &Entry::RightMode)
        .Field("BottomMode", &Entry::BottomMode)
        .Field("TopMode", &Entry::TopMode)
        // A captured anchor is a Vector2 or nil; nil from Lua clears it.
        .Field("CachedAnchorMin", &Entry::CachedAnchorMin)
        .Field("CachedAnchorMax", &Entry::CachedAnchorMax);
}

}  // namespace

// Must be given the environment whose scripts will use these types, since each binder works on
// that one alone.
void ScreenUiLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterSafeArea(env);
    EnumBinder<BlockerType>(env).Value("FullScreen", BlockerType::FullScreen);
}

}  // namespace KTOV_Lumen::Slot
