// NetManager: module creation, the frame tick, shut-down at destruction, and plain forwarding.
#include "kestrel/framework/core/engine/NetManager.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/NetModule.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/Utility.Time.h"

namespace VEX::Kestrel::Engine::Net
{

void NetManager::Awake()
{
    // The base wakes first and is destroyed last, so the module exists only while the base part is
    // set up.
    ComponentEx::Awake();
    m_Module = std::make_unique<Core::Net::NetModule>();
}

void NetManager::Update()
{
    // The time is read anew each frame and handed over as one value, so the whole tick works from
    // a single reading.
    ModuleOrThrow().Update(Utility::Time::GetTimeStruct());
}

void NetManager::OnDestroy()
{
    // Stays empty if Awake never made a module; going through ModuleOrThrow here would throw
    // during destruction.
    if (m_Module)
    {
        // Runs even if the manager's own ShutDown was called earlier, so the module's ShutDown has
        // to bear a second call.
        m_Module->ShutDown();
        // From here Module() returns null, while the forwarding methods throw.
        m_Module.reset();
    }
    ComponentEx::OnDestroy();
}

// Const, yet it gives a mutable module, because a const unique_ptr does not make its target const;
// the const getters rely on this.
Core::Net::INetModule& NetManager::ModuleOrThrow() const
{
    // Only reachable while the component is being created or after it was destroyed.
    if (!m_Module)
    {
        throw Core::InvalidOperationException("The net manager has no module.");
    }
    return *m_Module;
}

void NetManager::Init()
{
    ModuleOrThrow().Init();
}

// The module is kept, so Update and the other calls still reach it until OnDestroy.
void NetManager::ShutDown()
{
    ModuleOrThrow().ShutDown();
}

std::shared_ptr<Core::Net::INetChannelFactory> NetManager::ChannelFactory() const
{
    return ModuleOrThrow().ChannelFactory();
}

void NetManager::SetChannelFactory(std::shared_ptr<Core::Net::INetChannelFactory> value)
{
    ModuleOrThrow().SetChannelFactory(std::move(value));
}

std::shared_ptr<Core::Net::INetChannel> NetManager::AddChannel(
    const std::string& name, const std::string& typeKey,
    std::shared_ptr<Core::Net::INetChannelHandler> handler, int32_t receivePacketHeaderLength)
{
    // The handler is moved on, so this manager holds no reference to it.
    return ModuleOrThrow().AddChannel(name, typeKey, std::move(handler), receivePacketHeaderLength);
}

std::shared_ptr<Core::Net::INetChannel> NetManager::GetChannel(const std::string& name) const
{
    return ModuleOrThrow().GetChannel(name);
}

std::vector<std::shared_ptr<Core::Net::INetChannel>> NetManager::GetChannels() const
{
    return ModuleOrThrow().GetChannels();
}

void NetManager::GetChannels(std::vector<std::shared_ptr<Core::Net::INetChannel>>& channels) const
{
    ModuleOrThrow().GetChannels(channels);
}

bool NetManager::HasChannel(const std::string& name) const
{
    return ModuleOrThrow().HasChannel(name);
}

bool NetManager::TryGetChannel(const std::string& name,
                               std::shared_ptr<Core::Net::INetChannel>& channel) const
{
    // False is the module's own answer; a missing module throws instead.
    return ModuleOrThrow().TryGetChannel(name, channel);
}

}  // namespace VEX::Kestrel::Engine::Net
