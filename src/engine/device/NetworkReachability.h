// NetworkReachability: how the device can reach the internet right now.
#pragma once

namespace Engine
{

enum class NetworkReachability
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

}  // namespace Engine
