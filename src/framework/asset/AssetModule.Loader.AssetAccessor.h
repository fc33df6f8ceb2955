// AssetModule::Loader::AssetAccessor: the pooled handle a load hands to its caller.
#pragma once

#include <any>
#include <cstddef>
#include <memory>
#include <string>

#include "kestrel/framework/asset/AssetModule.Loader.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"

namespace VEX::Kestrel::Core::Asset
{

// Holds one retain on its asset cache from the load until the tick after its unload. Not in use
// (serial id 0) it reads the empty path, no object and None.
class AssetModule::Loader::AssetAccessor final : public IAssetAccessor
{
public:
    AssetAccessor() = default;

    LoadAssetCallbackSet CallbackSet;
    std::any Context;
    OnPostprocessAssetHandler OnPostprocessAsset;

    // 0 while not in use; otherwise the id given when it was handed out (counted from 1).
    int SerialId() const { return m_SerialId; }

    const std::string& AssetPath() const override;
    const std::any& AssetObject() const override;
    AssetAccessorStatus Status() const override;

    // "Oops, I'm not reset." when in use; null cache fails for "assetCache" with "Oops!".
    // Takes the next serial id and a retain on the cache, and copies the rest.
    void Init(AssetCache* assetCache, const LoadAssetCallbackSet& callbackSet, std::any context,
              const OnPostprocessAssetHandler& onPostprocessAsset);
    // Leaves its cache's waiting list, clears callbacks and context, gives back the retain and
    // becomes not in use. Nothing for an accessor not in use.
    void Reset();
    // Forgets the cache without touching it (the loader is going away).
    void Detach();

private:
    friend class Loader;
    friend class AssetCache;

    static int s_SerialId;
    static constexpr size_t kNotListed = static_cast<size_t>(-1);

    int m_SerialId = 0;
    AssetCache* m_AssetCache = nullptr;
    Loader* m_Loader = nullptr;
    size_t m_InUseIndex = kNotListed;
    // In the release list: by its caller's unload, or by a load call whose callback raised (the
    // caller of that call never receives it).
    bool m_QueuedForRelease = false;
    // Its caller unloaded it; a second unload is refused.
    bool m_Unloaded = false;
};

}  // namespace VEX::Kestrel::Core::Asset
