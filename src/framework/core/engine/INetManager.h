// INetManager: the network manager component as the composition root and its users see it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/core/IManager.h"
#include "kestrel/framework/core/INetModule.h"

namespace VEX::Kestrel::Engine::Net
{

// The engine-side face of the network module: every operation goes to its module unchanged.
class INetManager : public Core::IManager
{
public:
    virtual Core::Net::INetModule* Module() const = 0;
    virtual std::shared_ptr<Core::Net::INetChannelFactory> ChannelFactory() const = 0;
    virtual void SetChannelFactory(std::shared_ptr<Core::Net::INetChannelFactory> value) = 0;
    virtual std::shared_ptr<Core::Net::INetChannel> AddChannel(
        const std::string& name, const std::string& typeKey,
        std::shared_ptr<Core::Net::INetChannelHandler> handler, int32_t receivePacketHeaderLength) = 0;
    virtual std::shared_ptr<Core::Net::INetChannel> GetChannel(const std::string& name) const = 0;
    virtual std::vector<std::shared_ptr<Core::Net::INetChannel>> GetChannels() const = 0;
    virtual void GetChannels(std::vector<std::shared_ptr<Core::Net::INetChannel>>& channels) const = 0;
    virtual bool HasChannel(const std::string& name) const = 0;
    virtual bool TryGetChannel(const std::string& name,
                               std::shared_ptr<Core::Net::INetChannel>& channel) const = 0;
};

}  // namespace VEX::Kestrel::Engine::Net
