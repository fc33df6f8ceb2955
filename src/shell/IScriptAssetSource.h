// IScriptAssetSource: what the Lua host needs of the asset layer: text assets loaded by path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Loads the script list and the script files for LuaManager. The composition root gives it one
// over the asset manager; tests give it one over memory. Main thread only.
class IScriptAssetSource
{
public:
    struct CallbackSet
    {
        // The loaded asset's path as the asset layer reports it, and the text asset's bytes. The
        // asset is released once the call returns.
        std::function<void(const std::string& assetPath, std::vector<uint8_t> bytes)> OnSuccess;
        // The asset layer's error message; the asset is released once the call returns.
        std::function<void(const std::string& assetPath, const std::string& errorMessage)> OnFailure;
    };

    virtual ~IScriptAssetSource() = default;

    // Starts loading the text asset at assetPath. Exactly one callback follows, possibly before
    // this returns (an asset already loaded). What a callback throws reaches the asset layer.
    virtual void LoadTextAsset(const std::string& assetPath, CallbackSet callbacks) = 0;
};
