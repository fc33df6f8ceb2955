// AssetIndexForRemote: the asset index of the content published on the update server for this app version
// (header "RRI").
#pragma once

#include "kestrel/framework/asset/AssetIndexAugmented.h"

namespace VEX::Kestrel::Core::Asset
{

// Its file is a gzip-compressed container of the index layout; callers unpack it before reading.
class AssetIndexForRemote : public AssetIndexAugmented
{
public:
    const std::string& Header() const override;
};

}  // namespace VEX::Kestrel::Core::Asset
