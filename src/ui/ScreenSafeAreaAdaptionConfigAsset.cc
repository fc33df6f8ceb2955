// ScreenSafeAreaAdaptionConfigAsset: the name map and the asset type's fields.
#include "ui/ScreenSafeAreaAdaptionConfigAsset.h"

#include "engine/object/TypeRegistry.h"
#include "framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

namespace
{

void DeclareRule(::Engine::RecordBuilder<ScreenSafeAreaAdaptionDeviceModelMatchRule>& rule)
{
    rule.Field("DeviceKeyword", &ScreenSafeAreaAdaptionDeviceModelMatchRule::DeviceKeyword)
        .Field("ConfigName", &ScreenSafeAreaAdaptionDeviceModelMatchRule::ConfigName)
        .Field("ModelMatchMethod", &ScreenSafeAreaAdaptionDeviceModelMatchRule::ModelMatchMethod);
}

void DeclareConfig(::Engine::RecordBuilder<ScreenSafeAreaAdaptionConfig>& config)
{
    config.Field("Name", &ScreenSafeAreaAdaptionConfig::Name)
        .Field("ScreenWidth", &ScreenSafeAreaAdaptionConfig::ScreenWidth)
        .Field("ScreenHeight", &ScreenSafeAreaAdaptionConfig::ScreenHeight)
        .Field("PortraitBorder", &ScreenSafeAreaAdaptionConfig::PortraitBorder)
        .Field("PortraitUpsideDownBorder", &ScreenSafeAreaAdaptionConfig::PortraitUpsideDownBorder)
        .Field("LandscapeLeftBorder", &ScreenSafeAreaAdaptionConfig::LandscapeLeftBorder)
        .Field("LandscapeRightBorder", &ScreenSafeAreaAdaptionConfig::LandscapeRightBorder);
}

[[maybe_unused]] const bool s_Registered = (ScreenSafeAreaAdaptionConfigAsset::RegisterType(), true);

}  // namespace

void ScreenSafeAreaAdaptionConfigAsset::BuildConfigs()
{
    if (Configs)
    {
        return;
    }
    Configs.emplace();
    for (const ScreenSafeAreaAdaptionConfig& config : m_Configs)
    {
        if (!Configs->emplace(config.Name, config).second)
        {
            throw VEX::Kestrel::Core::InvalidOperationException("Config with name " + config.Name +
                                                                " already added.");
        }
    }
}

void ScreenSafeAreaAdaptionConfigAsset::DeclareFields(
    ::Engine::ComponentTypeBuilder<ScreenSafeAreaAdaptionConfigAsset>& type)
{
    type.Field("m_MatchRulesIos", &ScreenSafeAreaAdaptionConfigAsset::m_MatchRulesIos, &DeclareRule)
        .Field("m_MatchRulesAndroid", &ScreenSafeAreaAdaptionConfigAsset::m_MatchRulesAndroid, &DeclareRule)
        .Field("m_Configs", &ScreenSafeAreaAdaptionConfigAsset::m_Configs, &DeclareConfig);
}

void ScreenSafeAreaAdaptionConfigAsset::RegisterType()
{
    ::Engine::ScriptableObject::Register<ScreenSafeAreaAdaptionConfigAsset>(
        "ScreenSafeAreaAdaptionConfigAsset", &DeclareFields);
}

}  // namespace KTOV_Lumen::Slot
