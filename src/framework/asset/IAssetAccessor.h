// IAssetAccessor: a caller's handle on one asset load; keeps the asset loaded until unloaded.
#pragma once

#include <any>
#include <string>

#include "kestrel/framework/asset/AssetAccessorStatus.h"

namespace VEX::Kestrel::Core::Asset
{

// Each load returns one. It gets at most one success or failure report (progress reports only
// before it) and is given back exactly once with UnloadAsset; after that it reads the empty path,
// no object and None. Read by game code and by Lua scripts. Main thread only.
class IAssetAccessor
{
public:
    virtual ~IAssetAccessor() = default;

    virtual const std::string& AssetPath() const = 0;
    // The loaded engine object as the engine side stores it; empty while there is none (also for
    // a scene asset, whose bundle alone is loaded).
    virtual const std::any& AssetObject() const = 0;
    virtual AssetAccessorStatus Status() const = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
