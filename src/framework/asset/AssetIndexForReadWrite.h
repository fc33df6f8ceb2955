// AssetIndexForReadWrite: the asset index of the device's current content (header "PRI").
#pragma once

#include "kestrel/framework/asset/AssetIndexBase.h"

namespace VEX::Kestrel::Core::Asset
{

// The remote (or installer) index's assets, groups and dependencies plus the resource files
// downloaded into writable storage. Its file is the index layout itself, with no augmented block.
class AssetIndexForReadWrite : public AssetIndexBase
{
public:
    const std::string& Header() const override;
    // Write and read nothing.
    void SerializeAugmentedData(BinaryWriter& writer) const override;
    void DeserializeAugmentedData(BinaryReader& reader) override;
};

}  // namespace VEX::Kestrel::Core::Asset
