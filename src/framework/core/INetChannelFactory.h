// INetChannelFactory: makes the channels a network module adds, by a type key of the caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/framework/core/INetChannel.h"
#include "kestrel/framework/core/INetChannelHandler.h"

namespace VEX::Kestrel::Core::Net
{

// Chooses the channel class for a type key and builds it around the given handler.
class INetChannelFactory
{
public:
    virtual ~INetChannelFactory() = default;

    virtual std::shared_ptr<INetChannel> Create(const std::string& name, const std::string& typeKey,
                                                std::shared_ptr<INetChannelHandler> handler,
                                                int32_t receivePacketHeaderLength) = 0;
};

}  // namespace VEX::Kestrel::Core::Net
