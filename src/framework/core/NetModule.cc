// NetModule: a list of channels searched by name in the order added.
#include "kestrel/framework/core/NetModule.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Net
{

NetModule::NetModule() = default;
NetModule::~NetModule() = default;

void NetModule::Init() {}

void NetModule::Update(TimeStruct timeStruct)
{
    // Assigning over the old snapshot reuses its storage from the last tick. Empty at the end of
    // this call, it holds no channel alive between ticks.
    m_CopiedChannels.assign(m_Channels.begin(), m_Channels.end());
    struct Clear
    {
        std::vector<std::shared_ptr<INetChannel>>& list;
        ~Clear() { list.clear(); }
    } clear{m_CopiedChannels};
    // By index: a channel's handler may tick the module again and refill the snapshot.
    for (size_t i = 0; i < m_CopiedChannels.size(); ++i)
    {
        // The copied pointer keeps the channel alive while it ticks, even if a nested call
        // reassigns the snapshot. That nested call ticks the whole list and then empties it, so
        // the outer loop ends after this channel.
        std::shared_ptr<INetChannel> channel = m_CopiedChannels[i];
        channel->Update(timeStruct);
    }
}

void NetModule::ShutDown()
{
    // Closing runs over a copy, so a channel list changed from inside Close cannot invalidate the
    // iteration.
    for (const auto& channel : std::vector<std::shared_ptr<INetChannel>>(m_Channels))
    {
        channel->Close();
    }
    m_Channels.clear();
}

std::shared_ptr<INetChannelFactory> NetModule::ChannelFactory() const
{
    return m_ChannelFactory.Get();
}

void NetModule::SetChannelFactory(std::shared_ptr<INetChannelFactory> value)
{
    // The set-once check comes before the null check, so a second call fails on the factory
    // already held, whatever its argument.
    m_ChannelFactory.ThrowIfSet();
    if (!value)
    {
        throw ArgumentNullException("value");
    }
    m_ChannelFactory.Set(std::move(value));
}

std::vector<std::shared_ptr<INetChannel>> NetModule::GetChannels() const
{
    return m_Channels;
}

void NetModule::GetChannels(std::vector<std::shared_ptr<INetChannel>>& channels) const
{
    channels.assign(m_Channels.begin(), m_Channels.end());
}

// Returns a pointer into m_Channels, valid until that vector next changes; the callers here copy
// or test it at once. AddChannel rejects duplicate names, so the first match will do.
const std::shared_ptr<INetChannel>* NetModule::Find(const std::string& name) const
{
    for (const auto& channel : m_Channels)
    {
        if (channel->Name() == name)
        {
            return &channel;
        }
    }
    return nullptr;
}

std::shared_ptr<INetChannel> NetModule::GetChannel(const std::string& name) const
{
    const std::shared_ptr<INetChannel>* channel = Find(name);
    if (channel == nullptr)
    {
        throw KeyNotFoundException("Channel with name '" + name + "' doesn't exist.");
    }
    return *channel;
}

bool NetModule::TryGetChannel(const std::string& name, std::shared_ptr<INetChannel>& channel) const
{
    const std::shared_ptr<INetChannel>* found = Find(name);
    // A miss overwrites the caller's pointer with null instead of leaving its old value.
    channel = found ? *found : nullptr;
    return found != nullptr;
}

bool NetModule::HasChannel(const std::string& name) const
{
    return Find(name) != nullptr;
}

std::shared_ptr<INetChannel> NetModule::AddChannel(const std::string& name, const std::string& typeKey,
                                                   std::shared_ptr<INetChannelHandler> handler,
                                                   int32_t receivePacketHeaderLength)
{
    if (name.empty())
    {
        throw ArgumentException("Invalid name.", "name");
    }
    if (HasChannel(name))
    {
        throw InvalidOperationException("Already exists a channel with name '" + name + "'.");
    }
    std::shared_ptr<INetChannel> channel =
        ChannelFactory()->Create(name, typeKey, std::move(handler), receivePacketHeaderLength);
    // Find and Update dereference entries without a check, so a null must not reach the list.
    if (!channel)
    {
        throw InvalidOperationException("The channel factory made no channel.");
    }
    m_Channels.push_back(channel);
    return channel;
}

}  // namespace VEX::Kestrel::Core::Net
