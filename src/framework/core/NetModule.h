// NetModule: the framework's network module: named client channels, each ticked every frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/core/INetModule.h"
#include "kestrel/framework/core/SetOnce.h"

namespace VEX::Kestrel::Core::Net
{

// No state guard: Init does nothing, and the module works before it. ShutDown closes every
// channel and forgets them.
class NetModule final : public INetModule
{
public:
    NetModule();
    ~NetModule() override;

    void Init() override;
    // Ticks a snapshot of the channels, so channels added meanwhile start at the next tick.
    void Update(TimeStruct timeStruct) override;
    void ShutDown() override;

    std::shared_ptr<INetChannelFactory> ChannelFactory() const override;
    void SetChannelFactory(std::shared_ptr<INetChannelFactory> value) override;
    std::vector<std::shared_ptr<INetChannel>> GetChannels() const override;
    void GetChannels(std::vector<std::shared_ptr<INetChannel>>& channels) const override;
    std::shared_ptr<INetChannel> GetChannel(const std::string& name) const override;
    bool TryGetChannel(const std::string& name, std::shared_ptr<INetChannel>& channel) const override;
    bool HasChannel(const std::string& name) const override;
    std::shared_ptr<INetChannel> AddChannel(const std::string& name, const std::string& typeKey,
                                            std::shared_ptr<INetChannelHandler> handler,
                                            int32_t receivePacketHeaderLength) override;

private:
    const std::shared_ptr<INetChannel>* Find(const std::string& name) const;

    std::vector<std::shared_ptr<INetChannel>> m_Channels;
    std::vector<std::shared_ptr<INetChannel>> m_CopiedChannels;
    SetOnce<std::shared_ptr<INetChannelFactory>> m_ChannelFactory;
};

}  // namespace VEX::Kestrel::Core::Net
