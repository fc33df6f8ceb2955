// ScreenUiLuaBindings: the class binder calls, one block per class.
#include "ui/ScreenUiLuaBindings.h"

#include <memory>
#include <optional>

#include "engine/math/Vector2.h"
#include "script/ClassBinder.h"
#include "script/EnumBinder.h"
#include "script/LuaEnv.h"
#include "ui/BlockerType.h"
#include "ui/IScreenSafeAreaAdaptionData.h"
#include "ui/ScreenSafeAreaAdaptionConfig.h"
#include "ui/ScreenSafeAreaAdaptionDataEntry.h"

namespace KTOV_Lumen::Slot
{

using Script::ClassBinder;
using Script::EnumBinder;

namespace
{

// A captured anchor goes to Lua as a Vector2 or nil; nil from Lua clears it.
std::shared_ptr<::Engine::Vector2> Captured(const std::optional<::Engine::Vector2>& anchor)
{
    return anchor ? std::make_shared<::Engine::Vector2>(*anchor) : nullptr;
}

void Capture(std::optional<::Engine::Vector2>& anchor, const std::shared_ptr<::Engine::Vector2>& value)
{
    anchor = value ? std::optional<::Engine::Vector2>(*value) : std::nullopt;
}

void RegisterSafeArea(Script::LuaEnv& env)
{
    using Entry = ScreenSafeAreaAdaptionDataEntry;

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

    ClassBinder<ScreenSafeAreaAdaptionConfig>(env)
        .Constructor<>()
        .Field("Name", &ScreenSafeAreaAdaptionConfig::Name)
        .Field("ScreenWidth", &ScreenSafeAreaAdaptionConfig::ScreenWidth)
        .Field("ScreenHeight", &ScreenSafeAreaAdaptionConfig::ScreenHeight)
        .Field("PortraitBorder", &ScreenSafeAreaAdaptionConfig::PortraitBorder)
        .Field("PortraitUpsideDownBorder", &ScreenSafeAreaAdaptionConfig::PortraitUpsideDownBorder)
        .Field("LandscapeLeftBorder", &ScreenSafeAreaAdaptionConfig::LandscapeLeftBorder)
        .Field("LandscapeRightBorder", &ScreenSafeAreaAdaptionConfig::LandscapeRightBorder);

    ClassBinder<Entry>(env)
        .Constructor<>()
        .Field("RectTransform", &Entry::RectTransform)
        .Field("LeftMode", &Entry::LeftMode)
        .Field("RightMode", &Entry::RightMode)
        .Field("BottomMode", &Entry::BottomMode)
        .Field("TopMode", &Entry::TopMode)
        .Property(
            "CachedAnchorMin", +[](const Entry& e) { return Captured(e.CachedAnchorMin); },
            +[](Entry& e, const std::shared_ptr<::Engine::Vector2>& v) { Capture(e.CachedAnchorMin, v); })
        .Property(
            "CachedAnchorMax", +[](const Entry& e) { return Captured(e.CachedAnchorMax); },
            +[](Entry& e, const std::shared_ptr<::Engine::Vector2>& v) { Capture(e.CachedAnchorMax, v); });
}

}  // namespace

void ScreenUiLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterSafeArea(env);
    EnumBinder<BlockerType>(env).Value("FullScreen", BlockerType::FullScreen);
}

}  // namespace KTOV_Lumen::Slot
