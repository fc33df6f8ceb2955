// NetChannelState: where a network channel is in its one-way life from disconnected to closed.
#pragma once

#include <cstdint>
#include <string_view>

namespace VEX::Kestrel::Core::Net
{

// Disconnected -> Connecting -> Connected -> Closing -> Closed; Unknown is never entered.
enum class NetChannelState : int32_t
{
    Unknown = -1,
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    Closing = 3,
    Closed = 4,
};

// The state's name, as messages show it.
constexpr std::string_view ToString(NetChannelState state)
{
    switch (state)
    {
        case NetChannelState::Unknown:
            return "Unknown";
        case NetChannelState::Disconnected:
            return "Disconnected";
        case NetChannelState::Connecting:
            return "Connecting";
        case NetChannelState::Connected:
            return "Connected";
        case NetChannelState::Closing:
            return "Closing";
        case NetChannelState::Closed:
            return "Closed";
    }
    return "Unknown";
}

}  // namespace VEX::Kestrel::Core::Net
