// ScreenSafeAreaAdaptionManager: moves the edges of registered UI rects inwards by the border set
// chosen for this device model, per screen orientation.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/device/ScreenOrientation.h"
#include "kestrel/engine/math/Vector4.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/UIEvent.h"
#include "kestrel/ui/IScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfig.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"

namespace KTOV_Lumen::Slot
{

// One instance, in the first scene. At creation it picks the border set by matching the device
// model against the built-in asset's rules; it re-applies the borders when the orientation
// changes, and RefreshConfigAsset swaps in a newer asset (same set name). Registered as
// "ScreenSafeAreaAdaptionManager"; scene fields m_EditorConfigName, m_EditorScreenOrientation,
// m_BuiltInConfigFile (a resource path). Warnings go to the framework log. Main thread only.
class ScreenSafeAreaAdaptionManager : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        using Manager = ScreenSafeAreaAdaptionManager;
        using Data = ScreenSafeAreaAdaptionData;
        using Listener = ::Engine::UIEvent<>::Listener;
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_EditorConfigName", &Manager::m_EditorConfigName)
            .Field("m_EditorScreenOrientation", &Manager::m_EditorScreenOrientation)
            .Field("m_BuiltInConfigFile", &Manager::m_BuiltInConfigFile)
            .StaticProperty(
                "Instance", +[] { return Manager::Instance(); })
            .Property(
                "ConfigName", +[](const Manager& m) { return m.ConfigName(); })
            .Property(
                "CurrentConfig", +[](const Manager& m) { return m.CurrentConfig(); })
            // The adaption data Lua holds are the scene components.
            .Method(
                "AddAdaptionData", +[](Manager& m, Data* data) { m.AddAdaptionData(data); })
            .Method(
                "RemoveAdaptionData", +[](Manager& m, Data* data) { return m.RemoveAdaptionData(data); })
            .Method("RefreshConfigAsset", &Manager::RefreshConfigAsset)
            .Method("RefreshConfig", &Manager::RefreshConfig)
            .Method("Refresh", &Manager::Refresh)
            .Method(
                "AddOnRefresh",
                +[](Manager& m, Listener listener) { m.OnRefresh().AddListener(std::move(listener)); })
            .Method(
                "RemoveOnRefresh",
                +[](Manager& m, Listener listener) { m.OnRefresh().RemoveListener(listener); })
            .Method("GetConfigBorder", &Manager::GetConfigBorder)
            .Static("GetModifiedScreenOrientation", &Manager::GetModifiedScreenOrientation)
            .Method(
                "ApplyConfigToAdaptionData",
                +[](Manager& m, Data& data) { m.ApplyConfigToAdaptionData(data); })
            .Static("Apply", &Manager::Apply)
            .Method("UpdateEditorConfigName", &Manager::UpdateEditorConfigName);
    }

    static ScreenSafeAreaAdaptionManager* Instance() { return s_Instance; }

    const std::vector<IScreenSafeAreaAdaptionData*>& DataList() const { return m_DataList; }
    // Raised after each full refresh.
    ::Engine::UIEvent<>& OnRefresh() { return m_OnRefresh; }

    // Appends the data and applies the current border to it at once.
    void AddAdaptionData(IScreenSafeAreaAdaptionData* data);
    bool RemoveAdaptionData(IScreenSafeAreaAdaptionData* data);

    // Looks the start-up set name up in a newer asset (it is not matched again) and refreshes.
    void RefreshConfigAsset(ScreenSafeAreaAdaptionConfigAsset* configAsset);
    void RefreshConfig(const ScreenSafeAreaAdaptionConfig& config);
    // Applies the current set to every registered data in registration order, then OnRefresh.
    void Refresh();

    // The first rule (of this platform's list) matching the device model gives the name; "" when none.
    std::string GetConfigNameByMatching(const ScreenSafeAreaAdaptionConfigAsset& configAsset) const;
    // The named set becomes current (true), else an all-zero set (false; with the warning
    // "Config with name '<name>' not found." for a non-empty name).
    bool TryAssignToCurrentConfig(ScreenSafeAreaAdaptionConfigAsset* configAsset,
                                  const std::string& configName);
    // iOS builds use the iOS rules, every other platform the Android ones.
    const std::vector<ScreenSafeAreaAdaptionDeviceModelMatchRule>& GetMatchRulesFromConfigFile(
        const ScreenSafeAreaAdaptionConfigAsset& configAsset) const;
    ::Engine::Vector4 GetConfigBorder(::Engine::ScreenOrientation orientation) const;
    static ::Engine::ScreenOrientation GetModifiedScreenOrientation(ScreenSafeAreaOrientationMode mode,
                                                                    ::Engine::ScreenOrientation orientation);
    void ApplyConfigToAdaptionData(IScreenSafeAreaAdaptionData& data);
    static void Apply(ScreenSafeAreaAdaptionDataEntry& entry, ::Engine::Vector4 configBorder);
    // Authoring-time switch to m_EditorConfigName.
    void UpdateEditorConfigName();

    const std::string& ConfigName() const { return m_ConfigName; }
    const ScreenSafeAreaAdaptionConfig& CurrentConfig() const { return m_CurrentConfig; }
    ::Engine::ScreenOrientation CachedOrientation() const { return m_CachedOrientation; }

    std::string m_EditorConfigName;
    ::Engine::ScreenOrientation m_EditorScreenOrientation = ::Engine::ScreenOrientation::LandscapeLeft;
    ::Engine::Ref<ScreenSafeAreaAdaptionConfigAsset> m_BuiltInConfigFile;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void ApplyLeft(const ScreenSafeAreaAdaptionDataEntry& entry, float border, ::Engine::Vector2 min0,
                          ::Engine::Vector2 max0, ::Engine::Vector2& min, ::Engine::Vector2& max);
    static void ApplyRight(const ScreenSafeAreaAdaptionDataEntry& entry, float border, ::Engine::Vector2 min0,
                           ::Engine::Vector2 max0, ::Engine::Vector2& min, ::Engine::Vector2& max);
    static void ApplyBottom(const ScreenSafeAreaAdaptionDataEntry& entry, float border,
                            ::Engine::Vector2 min0, ::Engine::Vector2 max0, ::Engine::Vector2& min,
                            ::Engine::Vector2& max);
    static void ApplyTop(const ScreenSafeAreaAdaptionDataEntry& entry, float border, ::Engine::Vector2 min0,
                         ::Engine::Vector2 max0, ::Engine::Vector2& min, ::Engine::Vector2& max);

    static inline ScreenSafeAreaAdaptionManager* s_Instance = nullptr;

    std::vector<IScreenSafeAreaAdaptionData*> m_DataList;
    ::Engine::UIEvent<> m_OnRefresh;
    std::string m_ConfigName;
    ScreenSafeAreaAdaptionConfig m_CurrentConfig;
    ::Engine::ScreenOrientation m_CachedOrientation = ::Engine::ScreenOrientation::Unknown;
};

}  // namespace KTOV_Lumen::Slot
