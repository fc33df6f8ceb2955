// EventManager: the scene component that owns the event bus module and ticks it every frame.
#pragma once

#include <memory>

#include "kestrel/framework/core/EventModule.h"
#include "kestrel/framework/core/engine/ComponentEx.h"
#include "kestrel/framework/core/engine/IEventManager.h"

namespace VEX::Kestrel::Engine
{

// Makes its EventModule when the component is created, with the creating thread as the main
// thread; ticks it in every Update with the engine clock; drops it, without shutting it down,
// when the component is destroyed. Registered for scene files as "VEX.Kestrel.Engine.EventManager".
class EventManager final : public ComponentEx, public IEventManager
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ComponentEx>();
    }

    Core::IEventModule* Module() const override { return m_Module.get(); }
    std::shared_ptr<Core::IEventArgsReleaser> EventArgsReleaser() const override;
    void SetEventArgsReleaser(std::shared_ptr<Core::IEventArgsReleaser> value) override;
    void AddEventListener(int eventId, const Core::OnHearEvent& onHearEvent) override;
    void RemoveEventListener(int eventId, const Core::OnHearEvent& onHearEvent) override;
    void SendEvent(std::any sender, std::unique_ptr<Core::BaseEventArgs> e) override;
    void SendEventNow(std::any sender, std::unique_ptr<Core::BaseEventArgs> eventArgs) override;
    void Init() override;
    void ShutDown() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Core::IEventModule& ModuleOrThrow() const;

    std::unique_ptr<Core::IEventModule> m_Module;
};

}  // namespace VEX::Kestrel::Engine
