// ScreenSafeAreaAdaptionConfigAsset: the safe-area data asset: device-model rules and named
// border sets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ScriptableObject.h"
#include "ui/ScreenSafeAreaAdaptionConfig.h"
#include "ui/ScreenSafeAreaAdaptionDeviceModelMatchRule.h"

namespace Engine
{
template <class T>
class ComponentTypeBuilder;
}

namespace KTOV_Lumen::Slot
{

// A data asset of type "ScreenSafeAreaAdaptionConfigAsset" (its JSON fields: m_MatchRulesIos,
// m_MatchRulesAndroid, m_Configs, each a record list). When it is loaded the name map Configs is
// built from m_Configs; a repeated name stops the filling with "Config with name <name> already
// added." and the entries before it stay.
class ScreenSafeAreaAdaptionConfigAsset : public ::Engine::ScriptableObject
{
public:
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

    // Registers the data asset type (also done at start-up when this file is linked).
    static void RegisterType();

protected:
    void OnEnable() override { BuildConfigs(); }

private:
    static void DeclareFields(::Engine::ComponentTypeBuilder<ScreenSafeAreaAdaptionConfigAsset>& type);
};

}  // namespace KTOV_Lumen::Slot
