// ScreenSafeAreaAdaptionConfigAsset: the safe-area data asset: device-model rules and named
// border sets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfig.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionDeviceModelMatchRule.h"

namespace KTOV_Lumen::Slot
{

// A data asset of type "ScreenSafeAreaAdaptionConfigAsset" (its JSON fields: m_MatchRulesIos,
// m_MatchRulesAndroid, m_Configs, each a record list). When it is loaded the name map Configs is
// built from m_Configs; a repeated name stops the filling with "Config with name <name> already
// added." and the entries before it stay.
class ScreenSafeAreaAdaptionConfigAsset : public ::Engine::ScriptableObject
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        auto rule = [](auto& r)
        {
            using Rule = ScreenSafeAreaAdaptionDeviceModelMatchRule;
            r.Field("DeviceKeyword", &Rule::DeviceKeyword)
                .Field("ConfigName", &Rule::ConfigName)
                .Field("ModelMatchMethod", &Rule::ModelMatchMethod);
        };
        auto config = [](auto& c)
        {
            using Config = ScreenSafeAreaAdaptionConfig;
            c.Field("Name", &Config::Name)
                .Field("ScreenWidth", &Config::ScreenWidth)
                .Field("ScreenHeight", &Config::ScreenHeight)
                .Field("PortraitBorder", &Config::PortraitBorder)
                .Field("PortraitUpsideDownBorder", &Config::PortraitUpsideDownBorder)
                .Field("LandscapeLeftBorder", &Config::LandscapeLeftBorder)
                .Field("LandscapeRightBorder", &Config::LandscapeRightBorder);
        };
        d.template Base<::Engine::ScriptableObject>();
        d.Field("m_MatchRulesIos", &ScreenSafeAreaAdaptionConfigAsset::m_MatchRulesIos, rule)
            .Field("m_MatchRulesAndroid", &ScreenSafeAreaAdaptionConfigAsset::m_MatchRulesAndroid, rule)
            .Field("m_Configs", &ScreenSafeAreaAdaptionConfigAsset::m_Configs, config);
    }

    std::vector<ScreenSafeAreaAdaptionDeviceModelMatchRule> m_MatchRulesIos;
    std::vector<ScreenSafeAreaAdaptionDeviceModelMatchRule> m_MatchRulesAndroid;
    std::vector<ScreenSafeAreaAdaptionConfig> m_Configs;
    // Name -> border set; made once, when the asset is loaded.
    std::optional<std::map<std::string, ScreenSafeAreaAdaptionConfig>> Configs;

    const std::vector<ScreenSafeAreaAdaptionDeviceModelMatchRule>& MatchRulesIos() const
    {
        return m_MatchRulesIos;
    }
    const std::vector<ScreenSafeAreaAdaptionDeviceModelMatchRule>& MatchRulesAndroid() const
    {
        return m_MatchRulesAndroid;
    }

    // Fills Configs unless it exists; throws Core::InvalidOperationException for a repeated name.
    void BuildConfigs();

protected:
    void OnEnable() override { BuildConfigs(); }
};

}  // namespace KTOV_Lumen::Slot
