// ResourceInfo: its record in the index layout.
#include "kestrel/framework/asset/ResourceInfo.h"

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/RelativePath.h"

namespace VEX::Kestrel::Core::Asset
{

// Writes and reads one resource record as path, CRC-32, size and hash. The fields carry no tags,
// so both methods must keep the same order and widths, or every later field is misread.
void ResourceInfo::ToBinary(BinaryWriter& writer) const
{
    writer.WriteString(Path);
    writer.WriteUInt32(Crc32);
    writer.WriteInt64(Size);
    writer.WriteString(Hash);
}

void ResourceInfo::FromBinary(BinaryReader& reader)
{
    // Read through the path check first: a refused path throws before any field of this record is
    // changed.
    Path = RelativePath::ReadChecked(reader);
    Crc32 = reader.ReadUInt32();
    Size = reader.ReadInt64();
    Hash = reader.ReadString();
}

}  // namespace VEX::Kestrel::Core::Asset
