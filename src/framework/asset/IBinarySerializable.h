// IBinarySerializable: what the asset indexes and their records implement to be written and read.
#pragma once

namespace VEX::Kestrel::Core::Asset
{

class BinaryReader;
class BinaryWriter;

// An object that writes itself to, and reads itself from, the little-endian binary encoding of
// BinaryWriter and BinaryReader.
class IBinarySerializable
{
public:
    virtual ~IBinarySerializable() = default;

    virtual void ToBinary(BinaryWriter& writer) const = 0;
    virtual void FromBinary(BinaryReader& reader) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
