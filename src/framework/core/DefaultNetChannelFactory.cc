// DefaultNetChannelFactory: every type key gets a TcpChannel.
#include "kestrel/framework/core/DefaultNetChannelFactory.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TcpChannel.h"

namespace VEX::Kestrel::Core::Net
{

// Builds TCP channels that share one packet length limit, fixed at construction and handed to each
// channel made.
DefaultNetChannelFactory::DefaultNetChannelFactory() : m_MaxPacketLength(TcpChannel::DefaultMaxPacketLength)
{
}

DefaultNetChannelFactory::DefaultNetChannelFactory(int32_t maxPacketLength)
    : m_MaxPacketLength(maxPacketLength)
{
    // Zero is accepted and only negative limits are refused. The throw leaves the constructor, so
    // the caller gets no factory to use by mistake.
    if (maxPacketLength < 0)
    {
        throw ArgumentOutOfRangeException("maxPacketLength", "Must be non-negative.");
    }
}

std::shared_ptr<INetChannel> DefaultNetChannelFactory::Create(const std::string& name, const std::string&,
                                                              std::shared_ptr<INetChannelHandler> handler,
                                                              int32_t receivePacketHeaderLength)
{
    // The handler is moved, so the shared reference passes on without another count update.
    return std::make_shared<TcpChannel>(name, std::move(handler), receivePacketHeaderLength,
                                        m_MaxPacketLength);
}

}  // namespace VEX::Kestrel::Core::Net
