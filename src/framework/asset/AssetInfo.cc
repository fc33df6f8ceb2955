// AssetInfo: its record in the index layout.
#include "framework/asset/AssetInfo.h"

#include "framework/asset/BinaryReader.h"
#include "framework/asset/BinaryWriter.h"
#include "framework/asset/RelativePath.h"

namespace VEX::Kestrel::Core::Asset
{

void AssetInfo::ToBinary(BinaryWriter& writer) const
{
    writer.WriteString(m_Path);
    writer.WriteString(m_ResourcePath);
    RelativePath::WriteSet(writer, m_DependencyAssetPaths);
}

void AssetInfo::FromBinary(BinaryReader& reader)
{
    m_Path = RelativePath::ReadChecked(reader);
    m_ResourcePath = RelativePath::ReadChecked(reader);
    RelativePath::ReadCheckedSet(reader, m_DependencyAssetPaths);
}

}  // namespace VEX::Kestrel::Core::Asset
