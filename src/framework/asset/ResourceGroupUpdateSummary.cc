// ResourceGroupUpdateSummary: the read-only dictionary view over the path-to-size map.
#include "kestrel/framework/asset/ResourceGroupUpdateSummary.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

// Answers lookups in the path-to-size map and refuses edits. Readers search with find or walk the
// map in its sorted path order, so asking for an unlisted path adds no entry. Every public mutator
// ends in one helper that throws, which leaves real changes to the befriended asset module.
[[noreturn]] void ReadOnly()
{
    throw NotSupportedException("Collection is read-only.");
}

}  // namespace

int64_t ResourceGroupUpdateSummary::operator[](const std::string& key) const
{
    // The map's own operator[] would insert a zero size for an unknown path and is not const,
    // hence find.
    auto it = m_ResourcePathToSizeMap.find(key);
    if (it == m_ResourcePathToSizeMap.end())
    {
        throw KeyNotFoundException(
            Utility::Text::Format("The given key '{0}' was not present in the dictionary.", key));
    }
    return it->second;
}

// Copies the paths in map order, so Keys()[i] belongs to Values()[i] as long as the map is
// unchanged between the two calls.
std::vector<std::string> ResourceGroupUpdateSummary::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_ResourcePathToSizeMap.size());
    for (const auto& [path, size] : m_ResourcePathToSizeMap)
    {
        keys.push_back(path);
    }
    return keys;
}

std::vector<int64_t> ResourceGroupUpdateSummary::Values() const
{
    std::vector<int64_t> values;
    values.reserve(m_ResourcePathToSizeMap.size());
    for (const auto& [path, size] : m_ResourcePathToSizeMap)
    {
        values.push_back(size);
    }
    return values;
}

bool ResourceGroupUpdateSummary::TryGetValue(const std::string& key, int64_t& value) const
{
    auto it = m_ResourcePathToSizeMap.find(key);
    if (it == m_ResourcePathToSizeMap.end())
    {
        // A miss overwrites the caller's value with 0, so only the return value tells a miss from
        // a listed size of 0.
        value = 0;
        return false;
    }
    value = it->second;
    return true;
}

bool ResourceGroupUpdateSummary::Contains(const Pair& item) const
{
    auto it = m_ResourcePathToSizeMap.find(item.first);
    // Path and size must both match: a listed path with another size gives false.
    return it != m_ResourcePathToSizeMap.end() && it->second == item.second;
}

void ResourceGroupUpdateSummary::Set(const std::string&, int64_t)
{
    ReadOnly();
}

void ResourceGroupUpdateSummary::Add(const std::string&, int64_t)
{
    ReadOnly();
}

bool ResourceGroupUpdateSummary::Remove(const std::string&)
{
    // No return statement is needed, because the helper is marked noreturn.
    ReadOnly();
}

void ResourceGroupUpdateSummary::Add(const Pair&)
{
    ReadOnly();
}

void ResourceGroupUpdateSummary::Clear()
{
    ReadOnly();
}

void ResourceGroupUpdateSummary::CopyTo(std::vector<std::pair<std::string, int64_t>>&, int) const
{
    ReadOnly();
}

bool ResourceGroupUpdateSummary::Remove(const Pair&)
{
    ReadOnly();
}

}  // namespace VEX::Kestrel::Core::Asset
