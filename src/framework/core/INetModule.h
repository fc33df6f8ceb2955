// INetModule: the network module as its manager and users see it: named channels from a factory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/core/IModule.h"
#include "kestrel/framework/core/INetChannel.h"
#include "kestrel/framework/core/INetChannelFactory.h"

namespace VEX::Kestrel::Core::Net
{

// Holds client channels by name, made by a factory that is set once; ticking the module ticks
// every channel. Channels are never removed.
class INetModule : public virtual IModule
{
public:
    // Fails "Not set." until set.
    virtual std::shared_ptr<INetChannelFactory> ChannelFactory() const = 0;
    // Fails "Already set." on a second call, for "value" when null.
    virtual void SetChannelFactory(std::shared_ptr<INetChannelFactory> value) = 0;
    virtual std::vector<std::shared_ptr<INetChannel>> GetChannels() const = 0;
    virtual void GetChannels(std::vector<std::shared_ptr<INetChannel>>& channels) const = 0;
    // Fails with KeyNotFoundException when no channel has the name.
    virtual std::shared_ptr<INetChannel> GetChannel(const std::string& name) const = 0;
    virtual bool TryGetChannel(const std::string& name, std::shared_ptr<INetChannel>& channel) const = 0;
    virtual bool HasChannel(const std::string& name) const = 0;
    virtual std::shared_ptr<INetChannel> AddChannel(const std::string& name, const std::string& typeKey,
                                                    std::shared_ptr<INetChannelHandler> handler,
                                                    int32_t receivePacketHeaderLength) = 0;
};

}  // namespace VEX::Kestrel::Core::Net
