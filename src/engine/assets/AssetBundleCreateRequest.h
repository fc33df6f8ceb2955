// AssetBundleCreateRequest: the asynchronous read of an asset bundle from a file at an offset.
#pragma once

#include <cstdint>
#include <string>

#include "kestrel/engine/assets/AsyncOperation.h"
#include "kestrel/engine/object/Ref.h"

namespace Engine
{

class AssetBundle;

// Finishes in a later frame with the bundle, or without one and a reason in error(). Made by
// AssetBundle::LoadFromFileAsync.
class AssetBundleCreateRequest final : public AsyncOperation
{
public:
    // The bundle once done; null before, on failure, or once it is unloaded.
    AssetBundle* assetBundle() const;
    // Empty unless the load failed.
    const std::string& error() const { return m_Error; }
    const std::string& path() const { return m_Path; }
    uint64_t offset() const { return m_Offset; }

private:
    friend class AssetBundleStore;

    AssetBundleCreateRequest(std::string path, uint64_t offset) : m_Path(std::move(path)), m_Offset(offset) {}
    void Execute() override;

    std::string m_Path;
    uint64_t m_Offset;
    Ref<AssetBundle> m_Bundle;
    std::string m_Error;
};

}  // namespace Engine
