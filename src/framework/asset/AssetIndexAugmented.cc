// AssetIndexAugmented: the block after the header.
#include "kestrel/framework/asset/AssetIndexAugmented.h"

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"

namespace VEX::Kestrel::Core::Asset
{

// Platform, bundle version and content version follow the header in one fixed order. The layout
// carries no names or tags, so a change of order on one side alone would shift all that is read
// afterwards.
void AssetIndexAugmented::SerializeAugmentedData(BinaryWriter& writer) const
{
    writer.WriteString(m_Platform);
    writer.WriteString(m_BundleVersion);
    writer.WriteInt32(m_InternalAssetVersion);
}

void AssetIndexAugmented::DeserializeAugmentedData(BinaryReader& reader)
{
    // Read into locals first: a read that throws halfway leaves the three members as they were.
    std::string platform = reader.ReadString();
    std::string bundleVersion = reader.ReadString();
    int32_t version = reader.ReadInt32();
    m_Platform = std::move(platform);
    m_BundleVersion = std::move(bundleVersion);
    m_InternalAssetVersion = version;
}

void AssetIndexAugmented::Clear()
{
    AssetIndexBase::Clear();
    m_Platform.clear();
    m_BundleVersion.clear();
    m_InternalAssetVersion = 0;
}

}  // namespace VEX::Kestrel::Core::Asset
