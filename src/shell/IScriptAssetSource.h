// IScriptAssetSource: what the Lua host needs of the asset layer: text assets loaded by path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Loads the script list and the script files for LuaManager. The composition root gives it
// AssetManagerScriptSource; tests give it one over memory. Main thread only.
class IScriptAssetSource
{
public:
    struct CallbackSet
    {
        // The loaded asset's path as the asset layer reports it, and a copy of the text asset's
        // bytes. The asset itself is released by the time the call returns.
        std::function<void(const std::string& assetPath, std::vector<uint8_t> bytes)> OnSuccess;
        // The asset layer's error message (or why the asset could not be used).
        std::function<void(const std::string& assetPath, const std::string& errorMessage)> OnFailure;
    };

    virtual ~IScriptAssetSource() = default;

    // Starts loading the text asset at assetPath. Exactly one callback follows, possibly before
    // this returns (an asset already loaded). What a callback throws reaches the asset layer.
    virtual void LoadTextAsset(const std::string& assetPath, CallbackSet callbacks) = 0;
};
