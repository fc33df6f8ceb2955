// INetChannelHandler: the protocol a network channel speaks: packet format, delivery, recycling.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "kestrel/framework/core/IPacketHeader.h"
#include "kestrel/framework/core/Packet.h"
#include "kestrel/framework/core/Stream.h"

namespace VEX::Kestrel::Core::Net
{

// Supplied by the channel's user. OnReceive runs on the thread that ticks the channel; the others
// may run on the channel's I/O thread, so a handler must accept calls from both.
class INetChannelHandler
{
public:
    virtual ~INetChannelHandler() = default;

    virtual void OnConnected() = 0;
    // errorData: the errno value (int) of a socket failure, a std::exception_ptr when a handler
    // call failed on the I/O thread, or empty.
    virtual void OnError(const std::string& errorMessage, const std::any& errorData) = 0;
    // The handler owns the packet from here on.
    virtual void OnReceive(std::shared_ptr<Packet> packet) = 0;
    // Appends the packet's wire bytes (header and body) at the stream's position.
    virtual void Serialize(const Packet& packet, Stream& targetStream) = 0;
    // Reads exactly the channel's ReceivePacketHeaderLength bytes at the stream's position.
    virtual std::shared_ptr<IPacketHeader> DeserializePacketHeader(Stream& sourceStream) = 0;
    // Reads exactly packetHeader->PacketLength() body bytes.
    virtual std::shared_ptr<Packet> Deserialize(std::shared_ptr<IPacketHeader> packetHeader,
                                                Stream& sourceStream) = 0;
    // The channel is done with a packet it has sent or will not deliver.
    virtual void OnRecycle(std::shared_ptr<Packet> packet) = 0;
};

}  // namespace VEX::Kestrel::Core::Net
