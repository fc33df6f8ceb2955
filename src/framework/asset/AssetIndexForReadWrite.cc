// AssetIndexForReadWrite: its header and its empty augmented block.
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"

#include "kestrel/framework/asset/Constant.h"

namespace VEX::Kestrel::Core::Asset
{

const std::string& AssetIndexForReadWrite::Header() const
{
    return Constant::ReadWriteIndexFileHeader;
}

void AssetIndexForReadWrite::SerializeAugmentedData(BinaryWriter&) const {}

void AssetIndexForReadWrite::DeserializeAugmentedData(BinaryReader&) {}

}  // namespace VEX::Kestrel::Core::Asset
