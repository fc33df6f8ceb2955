// AssetManagerScriptSource: the Lua host's script assets through the framework asset manager.
#pragma once

#include <functional>
#include <string>

#include "kestrel/shell/IScriptAssetSource.h"

namespace VEX::Kestrel::Engine::Asset
{
class IAssetManager;
}

// Each load is one LoadAsset of a text asset: its bytes are copied out and the accessor is unloaded
// before the host's callback runs. The manager is asked for at each load (the composition root
// hands in how to reach the one it holds). Main thread only.
class AssetManagerScriptSource final : public IScriptAssetSource
{
public:
    using AssetManagerGetter = std::function<VEX::Kestrel::Engine::Asset::IAssetManager*()>;

    explicit AssetManagerScriptSource(AssetManagerGetter getAssetManager);

    // Failures reach OnFailure: the asset layer's message, no manager, an asset that is not a text
    // asset, or a load the manager refuses outright (its error's message).
    void LoadTextAsset(const std::string& assetPath, CallbackSet callbacks) override;

private:
    AssetManagerGetter m_GetAssetManager;
};
