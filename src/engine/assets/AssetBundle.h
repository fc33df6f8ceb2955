// AssetBundle: a loaded asset-bundle container and the assets loaded from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/assets/AssetBundleFormat.h"
#include "kestrel/engine/assets/AssetBundleRequest.h"
#include "kestrel/engine/object/Object.h"

namespace Engine
{

class AssetBundleCreateRequest;

// A container of named assets (layout in AssetBundleFormat.h) read from a file at a byte offset.
// Bundles and the objects loaded from them are owned by the engine; hold them through Ref<T>.
// Main thread only; loads finish in a later frame (see AsyncOperation).
class AssetBundle final : public Object
{
public:
    // Starts reading the container that begins offset bytes into the file. A missing file, a file
    // shorter than the offset or a damaged container make the request finish without a bundle,
    // with the reason in error() (also logged as an error entry). Throws EngineException for an
    // empty path or a call off the main thread.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                       uint64_t offset = 0);

    // Starts loading the named asset; the request finishes with the asset, or with none when the
    // bundle has no asset of that name or is unloaded first. The same name gives the same object
    // while it is loaded. Throws EngineException for an empty name.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name);
    bool Contains(const std::string& name) const;
    std::vector<std::string> GetAllAssetNames() const;

    // Destroys the bundle; with unloadAllLoadedObjects also every object loaded from it, which
    // then reads as null. Objects left behind stay until Resources::UnloadUnusedAssets.
    void Unload(bool unloadAllLoadedObjects);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

    // The file the bundle was read from.
    const std::string& path() const { return m_Path; }
    // "<name> (AssetBundle)", as the engine shows an object.
    std::string ToString() const;

private:
    friend class AssetBundleStore;

    AssetBundle(std::string name, std::string path, std::vector<uint8_t> data,
                std::vector<AssetBundleFormat::Entry> entries);

    std::string m_Path;
    std::vector<uint8_t> m_Data;  // the container
    std::map<std::string, AssetBundleFormat::Entry> m_Entries;
    std::map<std::string, std::unique_ptr<Object>> m_Loaded;
};

}  // namespace Engine
