// AssetInfo: its record in the index layout.
#include "kestrel/framework/asset/AssetInfo.h"

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/RelativePath.h"

namespace VEX::Kestrel::Core::Asset
{

// Writes and reads one untagged record, so both methods must keep the same field order.
void AssetInfo::ToBinary(BinaryWriter& writer) const
{
    writer.WriteString(m_Path);
    writer.WriteString(m_ResourcePath);
    RelativePath::WriteSet(writer, m_DependencyAssetPaths);
}

void AssetInfo::FromBinary(BinaryReader& reader)
{
    // A throw on a later path leaves this record partly filled; AssetIndexBase reads into a new
    // record, which is then dropped.
    m_Path = RelativePath::ReadChecked(reader);
    m_ResourcePath = RelativePath::ReadChecked(reader);
    RelativePath::ReadCheckedSet(reader, m_DependencyAssetPaths);
}

}  // namespace VEX::Kestrel::Core::Asset
