// ResourceGroupInfo: its record in the index layout.
#include "kestrel/framework/asset/ResourceGroupInfo.h"

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/RelativePath.h"

namespace VEX::Kestrel::Core::Asset
{

// Stores a group as its id, then its counted paths; reading must follow the same order as writing.
void ResourceGroupInfo::ToBinary(BinaryWriter& writer) const
{
    writer.WriteInt32(m_GroupId);
    RelativePath::WriteSet(writer, m_ResourcePaths);
}

void ResourceGroupInfo::FromBinary(BinaryReader& reader)
{
    m_GroupId = reader.ReadInt32();
    // An unsafe path throws here with the new id already set and the old paths gone.
    RelativePath::ReadCheckedSet(reader, m_ResourcePaths);
}

}  // namespace VEX::Kestrel::Core::Asset
