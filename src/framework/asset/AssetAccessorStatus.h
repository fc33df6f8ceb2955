// AssetAccessorStatus: where a load request stands, as its accessor reports it.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Asset
{

enum class AssetAccessorStatus : int32_t
{
    None = 0,     // not in use (never loaded or released)
    Loading = 1,  // waiting for its bundle, its dependencies, a slot, or the engine
    Ready = 2,
    Failure = 3,
};

}  // namespace VEX::Kestrel::Core::Asset
