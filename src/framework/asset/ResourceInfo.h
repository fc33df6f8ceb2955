// ResourceInfo: one resource file of an index: its path, CRC-32, size and content fingerprint.
#pragma once

#include <cstdint>
#include <string>

#include "kestrel/framework/asset/IBinarySerializable.h"

namespace VEX::Kestrel::Core::Asset
{

// Shared by reference between indexes. Two records describe the same content when their Hash
// strings and their Size values are equal.
class ResourceInfo : public IBinarySerializable
{
public:
    // Relative path without the ".dat" extension; names the file on the server and on the device.
    std::string Path;
    // Of the whole file as stored; also part of the file's server name.
    uint32_t Crc32 = 0;
    int64_t Size = 0;
    // Written by the content build, never computed here.
    std::string Hash;

    // Path, Crc32 (unsigned 32-bit), Size (signed 64-bit), Hash.
    void ToBinary(BinaryWriter& writer) const override;
    // The path must be a safe relative path (FormatException otherwise).
    void FromBinary(BinaryReader& reader) override;
};

}  // namespace VEX::Kestrel::Core::Asset
