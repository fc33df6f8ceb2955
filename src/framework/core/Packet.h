// Packet: the base of every packet a network channel carries; only its handler looks inside.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Net
{

// One unit of a channel's protocol, made and read by the channel's handler.
class Packet
{
public:
    virtual ~Packet() = default;

    virtual int32_t PacketId() const = 0;
};

}  // namespace VEX::Kestrel::Core::Net
