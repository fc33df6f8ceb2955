// ScreenUiLuaBindings: the class binder calls, one block per class.
#include "ui/ScreenUiLuaBindings.h"

#include <memory>
#include <optional>

#include "engine/device/ScreenOrientation.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "script/ClassBinder.h"
#include "script/EngineLuaBindings.h"
#include "script/EnumBinder.h"
#include "script/LuaEnv.h"
#include "ui/AvoidClick.h"
#include "ui/BlockTag.h"
#include "ui/CanvasScalerAdapter.h"
#include "ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "ui/ScreenSafeAreaAdaptionData.h"
#include "ui/ScreenSafeAreaAdaptionManager.h"
#include "ui/UIBlockPool.h"
#include "ui/UIImageWrap.h"

namespace KTOV_Lumen::Slot
{

using Script::ClassBinder;
using Script::EnumBinder;
using Listener = ::Engine::UIEvent<>::Listener;

namespace
{

void RegisterEngineTypes(Script::LuaEnv& env)
{
    Script::EngineLuaBindings::Register(env);
    ClassBinder<::Engine::RectTransform>(env).Base<::Engine::Component>();

    ClassBinder<::Engine::Vector2>(env)
        .Constructor<>()
        .Constructor<float, float>()
        .Field("x", &::Engine::Vector2::x)
        .Field("y", &::Engine::Vector2::y);
    ClassBinder<::Engine::Vector4>(env)
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field("x", &::Engine::Vector4::x)
        .Field("y", &::Engine::Vector4::y)
        .Field("z", &::Engine::Vector4::z)
        .Field("w", &::Engine::Vector4::w);
    ClassBinder<::Engine::Color>(env)
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field("r", &::Engine::Color::r)
        .Field("g", &::Engine::Color::g)
        .Field("b", &::Engine::Color::b)
        .Field("a", &::Engine::Color::a);
    ClassBinder<::Engine::Graphic>(env).Base<::Engine::Component>().Property(
        "color", &::Engine::Graphic::color, &::Engine::Graphic::SetColor);
    ClassBinder<::Engine::Image>(env).Base<::Engine::Graphic>().Property(
        "fillAmount", &::Engine::Image::fillAmount, &::Engine::Image::SetFillAmount);

    EnumBinder<::Engine::ScreenOrientation>(env)
        .Value("Unknown", ::Engine::ScreenOrientation::Unknown)
        .Value("Portrait", ::Engine::ScreenOrientation::Portrait)
        .Value("PortraitUpsideDown", ::Engine::ScreenOrientation::PortraitUpsideDown)
        .Value("LandscapeLeft", ::Engine::ScreenOrientation::LandscapeLeft)
        .Value("LandscapeRight", ::Engine::ScreenOrientation::LandscapeRight)
        .Value("AutoRotation", ::Engine::ScreenOrientation::AutoRotation);
}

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
    using Manager = ScreenSafeAreaAdaptionManager;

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

    ClassBinder<IScreenSafeAreaAdaptionData>(env)
        .Property("ScreenOrientationMode", &IScreenSafeAreaAdaptionData::ScreenOrientationMode)
        .Method(
            "GetEntryCount",
            +[](IScreenSafeAreaAdaptionData& data) { return static_cast<int>(data.GetEntries().size()); })
        .Method(
            "GetEntry",
            +[](IScreenSafeAreaAdaptionData& data, int index) -> Entry*
            {
                auto& entries = data.GetEntries();
                return index >= 0 && static_cast<size_t>(index) < entries.size()
                           ? &entries[static_cast<size_t>(index)]
                           : nullptr;
            });
    ClassBinder<ScreenSafeAreaAdaptionData>(env)
        .Base<IScreenSafeAreaAdaptionData>()
        .Property("ScreenOrientationMode", &ScreenSafeAreaAdaptionData::ScreenOrientationMode,
                  &ScreenSafeAreaAdaptionData::SetScreenOrientationMode)
        .Property(
            "gameObject", +[](const ScreenSafeAreaAdaptionData& d) { return d.gameObject(); });

    ClassBinder<ScreenSafeAreaAdaptionConfigAsset>(env).Base<::Engine::Object>();

    ClassBinder<Manager>(env)
        .Base<::Engine::Component>()
        .StaticProperty(
            "Instance", +[] { return Manager::Instance(); })
        .Property(
            "ConfigName", +[](const Manager& m) { return m.ConfigName(); })
        .Property(
            "CurrentConfig", +[](const Manager& m) { return m.CurrentConfig(); })
        .Method("AddAdaptionData", &Manager::AddAdaptionData)
        .Method("RemoveAdaptionData", &Manager::RemoveAdaptionData)
        .Method("RefreshConfigAsset", &Manager::RefreshConfigAsset)
        .Method("RefreshConfig", &Manager::RefreshConfig)
        .Method("Refresh", &Manager::Refresh)
        .Method(
            "AddOnRefresh",
            +[](Manager& m, Listener listener) { m.OnRefresh().AddListener(std::move(listener)); })
        .Method(
            "RemoveOnRefresh", +[](Manager& m, Listener listener) { m.OnRefresh().RemoveListener(listener); })
        .Method("GetConfigBorder", &Manager::GetConfigBorder)
        .Static("GetModifiedScreenOrientation", &Manager::GetModifiedScreenOrientation)
        .Method("ApplyConfigToAdaptionData", &Manager::ApplyConfigToAdaptionData)
        .Static("Apply", &Manager::Apply)
        .Method("UpdateEditorConfigName", &Manager::UpdateEditorConfigName);
}

void RegisterCanvasAndBlocking(Script::LuaEnv& env)
{
    ClassBinder<CanvasScalerAdapter>(env).Base<::Engine::Component>().Method(
        "RefreshCanvasScaler", &CanvasScalerAdapter::RefreshCanvasScaler);

    ClassBinder<AvoidClick>(env)
        .Base<::Engine::Component>()
        .Constant("DefaultTag", AvoidClick::DefaultTag)
        .Method("Increase", &AvoidClick::Increase)
        .Method("Decrease", &AvoidClick::Decrease)
        .Method("Set", &AvoidClick::Set)
        .Method("Clear", &AvoidClick::Clear)
        .Method("ClearAll", &AvoidClick::ClearAll)
        .Method("GetCount", &AvoidClick::GetCount)
        .Property("Count", &AvoidClick::Count)
        .Method("SetOnChange", &AvoidClick::SetOnChange)
        .Property("DebugLogEnabled", &AvoidClick::DebugLogEnabled, &AvoidClick::SetDebugLogEnabled);

    EnumBinder<BlockerType>(env).Value("FullScreen", BlockerType::FullScreen);
    ClassBinder<UIBlockPool>(env)
        .Base<::Engine::Component>()
        .Method("PopScreenUIBlock", &UIBlockPool::PopScreenUIBlock)
        .Method("PushScreenUIBlock", &UIBlockPool::PushScreenUIBlock);
    ClassBinder<BlockTag>(env).Base<::Engine::Component>().Property("Key", &BlockTag::Key, &BlockTag::SetKey);

    ClassBinder<UIImageWrap>(env).Base<::Engine::Image>().Property("SyncEnableGO", &UIImageWrap::SyncEnableGO,
                                                                   &UIImageWrap::SetSyncEnableGO);
}

}  // namespace

void ScreenUiLuaBindings::RegisterTypes()
{
    ScreenSafeAreaAdaptionConfigAsset::RegisterType();
    ScreenSafeAreaAdaptionManager::RegisterType();
    ScreenSafeAreaAdaptionData::RegisterType();
    CanvasScalerAdapter::RegisterType();
    AvoidClick::RegisterType();
    UIBlockPool::RegisterType();
    BlockTag::RegisterType();
    UIImageWrap::RegisterType();
}

void ScreenUiLuaBindings::Register(Script::LuaEnv& env)
{
    RegisterTypes();
    RegisterEngineTypes(env);
    RegisterSafeArea(env);
    RegisterCanvasAndBlocking(env);
}

}  // namespace KTOV_Lumen::Slot
