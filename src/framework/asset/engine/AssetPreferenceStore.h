// AssetPreferenceStore: the asset module's preferences kept in the engine's player preferences.
#pragma once

#include <string>

#include "kestrel/framework/asset/IPreferenceStore.h"

namespace VEX::Kestrel::Engine::Asset
{

// Each change is saved at once, so the name of the index copy in use survives a crash; a name lost
// with the process would leave its copy behind for good.
class AssetPreferenceStore final : public Core::Asset::IPreferenceStore
{
public:
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;
};

}  // namespace VEX::Kestrel::Engine::Asset
