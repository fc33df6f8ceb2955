// ResourceGroupUpdateSummary: the work left for one resource group: sizes and the files to fetch.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VEX::Kestrel::Core::Asset
{

class AssetModule;

// Built by the update check, worked off by the updater. To everyone else it is a read-only
// dictionary from resource path to size: its mutators fail with NotSupportedException.
class ResourceGroupUpdateSummary
{
public:
    using Map = std::map<std::string, int64_t>;
    using Pair = std::pair<const std::string, int64_t>;

    // The sizes of all the group's resources in the remote index.
    int64_t TotalSize() const { return m_TotalSize; }
    // The sizes of the resources still to download.
    int64_t RemainingSize() const { return m_RemainingSize; }
    // The resources still to download, by path.
    const Map& ResourcePathToSizeMap() const { return m_ResourcePathToSizeMap; }

    // The size of path; KeyNotFoundException when the summary does not list it.
    int64_t operator[](const std::string& key) const;
    std::vector<std::string> Keys() const;
    std::vector<int64_t> Values() const;
    bool ContainsKey(const std::string& key) const { return m_ResourcePathToSizeMap.count(key) != 0; }
    bool TryGetValue(const std::string& key, int64_t& value) const;
    int Count() const { return static_cast<int>(m_ResourcePathToSizeMap.size()); }
    bool IsReadOnly() const { return true; }
    bool Contains(const Pair& item) const;
    Map::const_iterator begin() const { return m_ResourcePathToSizeMap.begin(); }
    Map::const_iterator end() const { return m_ResourcePathToSizeMap.end(); }

    // The dictionary's mutators; each fails with NotSupportedException "Collection is read-only.".
    void Set(const std::string& key, int64_t value);
    void Add(const std::string& key, int64_t value);
    bool Remove(const std::string& key);
    void Add(const Pair& item);
    void Clear();
    void CopyTo(std::vector<std::pair<std::string, int64_t>>& array, int arrayIndex) const;
    bool Remove(const Pair& item);

private:
    // The asset module (its update check and updater) changes the summary directly.
    friend class AssetModule;

    int64_t m_TotalSize = 0;
    int64_t m_RemainingSize = 0;
    Map m_ResourcePathToSizeMap;
};

}  // namespace VEX::Kestrel::Core::Asset
