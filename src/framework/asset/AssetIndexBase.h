// AssetIndexBase: the in-memory model and binary layout that all three asset indexes share.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kestrel/framework/asset/AssetInfo.h"
#include "kestrel/framework/asset/IBinarySerializable.h"
#include "kestrel/framework/asset/ResourceBasicInfo.h"
#include "kestrel/framework/asset/ResourceGroupInfo.h"
#include "kestrel/framework/asset/ResourceInfo.h"

namespace VEX::Kestrel::Core::Asset
{

using ResourceInfoMap = std::unordered_map<std::string, std::shared_ptr<ResourceInfo>>;
using AssetInfoMap = std::unordered_map<std::string, std::shared_ptr<AssetInfo>>;
using ResourceGroupInfoList = std::vector<std::shared_ptr<ResourceGroupInfo>>;
using ResourceBasicInfoMap = std::unordered_map<std::string, std::shared_ptr<ResourceBasicInfo>>;

// Resources, assets, groups and basic infos of a body of content. The collections are live: the
// asset module adds, replaces and removes records through them, and records may be shared with
// another index. The concrete classes differ in their header and in the block after it.
class AssetIndexBase : public IBinarySerializable
{
public:
    ResourceInfoMap& ResourceInfos() { return m_ResourceInfos; }
    const ResourceInfoMap& ResourceInfos() const { return m_ResourceInfos; }
    AssetInfoMap& AssetInfos() { return m_AssetInfos; }
    const AssetInfoMap& AssetInfos() const { return m_AssetInfos; }
    ResourceGroupInfoList& ResourceGroupInfos() { return m_ResourceGroupInfos; }
    const ResourceGroupInfoList& ResourceGroupInfos() const { return m_ResourceGroupInfos; }
    ResourceBasicInfoMap& ResourceBasicInfos() { return m_ResourceBasicInfos; }
    const ResourceBasicInfoMap& ResourceBasicInfos() const { return m_ResourceBasicInfos; }

    // Forward to InternalToBinary and InternalFromBinary.
    void ToBinary(BinaryWriter& writer) const override;
    void FromBinary(BinaryReader& reader) override;
    virtual const std::string& Header() const = 0;
    virtual void SerializeAugmentedData(BinaryWriter& writer) const = 0;
    virtual void DeserializeAugmentedData(BinaryReader& reader) = 0;
    // Empties the four collections.
    virtual void Clear();

    // Writes the whole index at the writer's position.
    void InternalToBinary(BinaryWriter& writer) const;
    // Replaces the contents with the records read. A wrong header fails with
    // InvalidOperationException before anything changes; after a later error the collections
    // read so far are replaced and the rest keep their old contents, so callers Clear.
    // Truncated data: EndOfStreamException; a bad varint, bad UTF-8 or an unsafe path:
    // FormatException; two records with one path: ArgumentException.
    void InternalFromBinary(BinaryReader& reader);

protected:
    AssetIndexBase() = default;

    ResourceInfoMap m_ResourceInfos;
    AssetInfoMap m_AssetInfos;
    ResourceGroupInfoList m_ResourceGroupInfos;
    ResourceBasicInfoMap m_ResourceBasicInfos;
};

}  // namespace VEX::Kestrel::Core::Asset
