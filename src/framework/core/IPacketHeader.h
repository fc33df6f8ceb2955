// IPacketHeader: the decoded fixed-length header of one incoming packet.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Net
{

// Tells the channel how many body bytes follow the header, and which packet they make.
class IPacketHeader
{
public:
    virtual ~IPacketHeader() = default;

    virtual int32_t PacketLength() const = 0;
    virtual void SetPacketLength(int32_t value) = 0;
    virtual int32_t PacketId() const = 0;
    virtual void SetPacketId(int32_t value) = 0;
};

}  // namespace VEX::Kestrel::Core::Net
