// AssetIndexBase: the layout in order: header, augmented block, groups, basic infos, assets,
// resources, each collection a signed 32-bit count and its records.
#include "kestrel/framework/asset/AssetIndexBase.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

namespace
{

template <class Map>
void WriteMap(BinaryWriter& writer, const Map& map)
{
    writer.WriteInt32(static_cast<int32_t>(map.size()));
    for (const auto& entry : map)
    {
        entry.second->ToBinary(writer);
    }
}

// Room for count records, but never more than the bytes left could hold.
template <class Container>
void ReserveFor(BinaryReader& reader, Container& container, int32_t count, int64_t minRecordSize)
{
    if (size_t capacity = reader.CapacityFor(count, minRecordSize); capacity > 0)
    {
        container.reserve(capacity);
    }
}

// A count of 0 or less reads no records; each record's path keys the map and must be new.
// The records go into the map last to first: the standard map's iteration order (for one bucket
// count) then survives a write and a read unchanged, so an index read and written again without a
// change gives back the same bytes.
template <class Record, class Map, class KeyOf>
void ReadMap(BinaryReader& reader, Map& map, int64_t minRecordSize, KeyOf keyOf)
{
    int32_t count = reader.ReadInt32();
    map.clear();
    ReserveFor(reader, map, count, minRecordSize);
    std::vector<std::shared_ptr<Record>> records;
    ReserveFor(reader, records, count, minRecordSize);
    for (int32_t i = 0; i < count; ++i)
    {
        auto record = std::make_shared<Record>();
        record->FromBinary(reader);
        records.push_back(std::move(record));
    }
    for (auto record = records.rbegin(); record != records.rend(); ++record)
    {
        // The key is copied straight from the record's path into the map's node.
        const std::string& key = keyOf(**record);
        auto [it, added] = map.try_emplace(key, std::move(*record));
        if (!added)
        {
            throw ArgumentException(Utility::Text::Format(
                "An item with the same key has already been added. Key: {0}", it->first));
        }
    }
}

}  // namespace

void AssetIndexBase::ToBinary(BinaryWriter& writer) const
{
    InternalToBinary(writer);
}

void AssetIndexBase::FromBinary(BinaryReader& reader)
{
    InternalFromBinary(reader);
}

void AssetIndexBase::Clear()
{
    m_ResourceInfos.clear();
    m_AssetInfos.clear();
    m_ResourceGroupInfos.clear();
    m_ResourceBasicInfos.clear();
}

void AssetIndexBase::InternalToBinary(BinaryWriter& writer) const
{
    writer.WriteString(Header());
    SerializeAugmentedData(writer);
    writer.WriteInt32(static_cast<int32_t>(m_ResourceGroupInfos.size()));
    for (const auto& group : m_ResourceGroupInfos)
    {
        group->ToBinary(writer);
    }
    WriteMap(writer, m_ResourceBasicInfos);
    WriteMap(writer, m_AssetInfos);
    WriteMap(writer, m_ResourceInfos);
}

void AssetIndexBase::InternalFromBinary(BinaryReader& reader)
{
    std::string header = reader.ReadString();
    if (header != Header())
    {
        throw InvalidOperationException(
            Utility::Text::Format("Expected header is '{0}', but actual header is '{1}'.", Header(), header));
    }
    DeserializeAugmentedData(reader);

    // The smallest records: a group is id and count; a basic info a one-byte path, id and count;
    // an asset two one-byte paths and a count; a resource a one-byte path, CRC, size, empty hash.
    int32_t groupCount = reader.ReadInt32();
    m_ResourceGroupInfos.clear();
    ReserveFor(reader, m_ResourceGroupInfos, groupCount, 8);
    for (int32_t i = 0; i < groupCount; ++i)
    {
        auto group = std::make_shared<ResourceGroupInfo>();
        group->FromBinary(reader);
        m_ResourceGroupInfos.push_back(std::move(group));
    }
    ReadMap<ResourceBasicInfo>(reader, m_ResourceBasicInfos, 10,
                               [](const ResourceBasicInfo& r) -> const std::string& { return r.Path; });
    ReadMap<AssetInfo>(reader, m_AssetInfos, 7,
                       [](const AssetInfo& r) -> const std::string& { return r.Path(); });
    ReadMap<ResourceInfo>(reader, m_ResourceInfos, 15,
                          [](const ResourceInfo& r) -> const std::string& { return r.Path; });
}

}  // namespace VEX::Kestrel::Core::Asset
