// DefaultNetChannelFactory: the channel factory that makes a TCP channel for every type key.
#pragma once

#include <cstdint>

#include "kestrel/framework/core/INetChannelFactory.h"

namespace VEX::Kestrel::Core::Net
{

// Ignores the type key. Every channel it makes refuses incoming packets longer than
// maxPacketLength body bytes.
class DefaultNetChannelFactory : public INetChannelFactory
{
public:
    DefaultNetChannelFactory();
    explicit DefaultNetChannelFactory(int32_t maxPacketLength);

    std::shared_ptr<INetChannel> Create(const std::string& name, const std::string& typeKey,
                                        std::shared_ptr<INetChannelHandler> handler,
                                        int32_t receivePacketHeaderLength) override;

private:
    int32_t m_MaxPacketLength;
};

}  // namespace VEX::Kestrel::Core::Net
