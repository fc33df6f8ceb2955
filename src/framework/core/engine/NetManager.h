// NetManager: the scene component that owns the network module and ticks its channels every frame.
#pragma once

#include <memory>

#include "kestrel/framework/core/INetModule.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/framework/core/engine/INetManager.h"

namespace VEX::Kestrel::Engine::Net
{

// Makes its NetModule when created and ticks it with the engine clock in every Update, so
// received packets reach their handlers on the main thread; when destroyed it shuts the module
// down (closing every channel) and drops it. Registered as "VEX.Kestrel.Engine.Net.NetManager".
class NetManager final : public ComponentEx, public INetManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
    }

    Core::Net::INetModule* Module() const override { return m_Module.get(); }

    void Init() override;
    void ShutDown() override;

    std::shared_ptr<Core::Net::INetChannelFactory> ChannelFactory() const override;
    void SetChannelFactory(std::shared_ptr<Core::Net::INetChannelFactory> value) override;
    std::shared_ptr<Core::Net::INetChannel> AddChannel(const std::string& name, const std::string& typeKey,
                                                       std::shared_ptr<Core::Net::INetChannelHandler> handler,
                                                       int32_t receivePacketHeaderLength) override;
    std::shared_ptr<Core::Net::INetChannel> GetChannel(const std::string& name) const override;
    std::vector<std::shared_ptr<Core::Net::INetChannel>> GetChannels() const override;
    void GetChannels(std::vector<std::shared_ptr<Core::Net::INetChannel>>& channels) const override;
    bool HasChannel(const std::string& name) const override;
    bool TryGetChannel(const std::string& name,
                       std::shared_ptr<Core::Net::INetChannel>& channel) const override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Core::Net::INetModule& ModuleOrThrow() const;

    std::unique_ptr<Core::Net::INetModule> m_Module;
};

}  // namespace VEX::Kestrel::Engine::Net
