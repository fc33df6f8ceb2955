// AssetIndexForInstaller: the asset index of the content shipped inside the app package (header "CRI").
#pragma once

#include "kestrel/framework/asset/AssetIndexAugmented.h"

namespace VEX::Kestrel::Core::Asset
{

// Its file is a gzip-compressed container of the index layout; callers unpack it before reading.
class AssetIndexForInstaller : public AssetIndexAugmented
{
public:
    const std::string& Header() const override;
};

}  // namespace VEX::Kestrel::Core::Asset
