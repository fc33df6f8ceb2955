// ResourceBasicInfo: its record in the index layout; the forward edges stay out of the file.
#include "kestrel/framework/asset/ResourceBasicInfo.h"

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/RelativePath.h"

namespace VEX::Kestrel::Core::Asset
{

// Stores a resource as path, group id and reverse edges, an order both methods must share since
// the record has no field tags. The forward edges are never written, and reading leaves any
// existing set as it was.
PathSet& ResourceBasicInfo::DependencyResourcePaths()
{
    if (!m_DependencyResourcePaths)
    {
        m_DependencyResourcePaths = std::make_unique<PathSet>();
    }
    return *m_DependencyResourcePaths;
}

void ResourceBasicInfo::ToBinary(BinaryWriter& writer) const
{
    writer.WriteString(Path);
    writer.WriteInt32(GroupId);
    RelativePath::WriteSet(writer, m_DependingResourcePaths);
}

void ResourceBasicInfo::FromBinary(BinaryReader& reader)
{
    Path = RelativePath::ReadChecked(reader);
    GroupId = reader.ReadInt32();
    // The old set is cleared before its paths are read, so an unsafe one throws with Path and
    // GroupId already replaced and no reverse edges.
    RelativePath::ReadCheckedSet(reader, m_DependingResourcePaths);
}

}  // namespace VEX::Kestrel::Core::Asset
