// AssetBundleRequest: the asynchronous load of one named asset from a loaded bundle.
#pragma once

#include <string>

#include "kestrel/engine/assets/AsyncOperation.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

namespace Engine
{

class AssetBundle;

// Finishes in a later frame with the asset, or with none (no such name, or the bundle was
// unloaded first). Made by AssetBundle::LoadAssetAsync.
class AssetBundleRequest final : public AsyncOperation
{
public:
    // The loaded asset once done; null before, when there was none, or once it is destroyed.
    Object* asset() const { return m_Asset.Get(); }
    const std::string& assetName() const { return m_Name; }

private:
    friend class AssetBundleStore;

    AssetBundleRequest(Ref<AssetBundle> bundle, std::string name)
        : m_Bundle(std::move(bundle)), m_Name(std::move(name))
    {
    }
    void Execute() override;

    Ref<AssetBundle> m_Bundle;
    std::string m_Name;
    Ref<Object> m_Asset;
};

}  // namespace Engine
