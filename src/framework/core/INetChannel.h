// INetChannel: one named client connection that carries the packets of its handler's protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/framework/core/INetChannelHandler.h"
#include "kestrel/framework/core/NetChannelState.h"
#include "kestrel/framework/core/SocketUtil.h"
#include "kestrel/framework/core/TimeStruct.h"

namespace VEX::Kestrel::Core::Net
{

// Connect, Send and Close may be called from any thread; Update delivers the received packets
// on the calling thread. Disposing closes the channel.
class INetChannel
{
public:
    virtual ~INetChannel() = default;

    virtual const std::shared_ptr<INetChannelHandler>& Handler() const = 0;
    virtual const std::string& Name() const = 0;
    virtual int32_t ReceivePacketHeaderLength() const = 0;
    virtual NetChannelState State() const = 0;
    virtual std::optional<IPEndPoint> RemoteEndPoint() const = 0;
    virtual std::optional<IPEndPoint> LocalEndPoint() const = 0;
    virtual void Connect(std::optional<IPAddress> remoteIP, int32_t port) = 0;
    virtual void Close() = 0;
    virtual void Send(std::shared_ptr<Packet> packet) = 0;
    virtual void Update(TimeStruct timeStruct) = 0;
    virtual void Dispose() = 0;
};

}  // namespace VEX::Kestrel::Core::Net
