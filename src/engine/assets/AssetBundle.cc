// AssetBundle: forwards to the engine's bundle store, which owns bundles and their assets.
#include "kestrel/engine/assets/AssetBundle.h"

#include "kestrel/engine/assets/AssetBundleStore.h"

namespace Engine
{

// Keeps a bundle's container bytes beside a table of its entries keyed by name, and answers name
// queries from that table alone. Loading and unloading pass to the one store, which holds the
// owning pointers and the queue of operations. A call that starts a load returns its request at
// once, and the store fills it when the queue runs.
AssetBundle::AssetBundle(std::string name, std::string path, std::vector<uint8_t> data,
                         std::vector<AssetBundleFormat::Entry> entries)
    : Object(std::move(name)), m_Path(std::move(path)), m_Data(std::move(data))
{
    for (AssetBundleFormat::Entry& entry : entries)
    {
        // The key is copied before the entry is moved, since the move may empty entry.name; the
        // stored entry keeps its own name for the asset made from it.
        std::string key = entry.name;
        m_Entries.emplace(std::move(key), std::move(entry));
    }
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                         uint64_t offset)
{
    return AssetBundleStore::Get().LoadBundle(path, offset);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name)
{
    return AssetBundleStore::Get().LoadAsset(*this, name);
}

bool AssetBundle::Contains(const std::string& name) const
{
    return m_Entries.count(name) != 0;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_Entries.size());
    // The map iterates in byte order of the names, so a container holding b then a lists a, b.
    for (const auto& entry : m_Entries)
    {
        names.push_back(entry.first);
    }
    return names;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    AssetBundleStore::Get().Unload(*this, unloadAllLoadedObjects);
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects)
{
    AssetBundleStore::Get().UnloadAll(unloadAllObjects);
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles()
{
    return AssetBundleStore::Get().Bundles();
}

std::string AssetBundle::ToString() const
{
    return name() + " (AssetBundle)";
}

}  // namespace Engine
