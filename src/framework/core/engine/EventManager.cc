// EventManager: module creation, the frame tick, and plain forwarding of every operation.
#include "kestrel/framework/core/engine/EventManager.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/ThreadId.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/framework/core/engine/Utility.Time.h"

namespace VEX::Kestrel::Engine
{

// From here until OnDestroy the component has a module to forward to. The base hook runs first so
// that CacheTransform is set.
void EventManager::Awake()
{
    ComponentEx::Awake();
    auto module = std::make_unique<Core::EventModule>();
    module->SetMainThreadId(Core::CurrentThreadId());
    // Stored only once its main thread is set, so an exception before this leaves the manager
    // without a module.
    m_Module = std::move(module);
}

void EventManager::Update()
{
    ModuleOrThrow().Update(Utility::Time::GetTimeStruct());
}

void EventManager::OnDestroy()
{
    // After this Module() returns null and the forwarding methods throw.
    m_Module.reset();
    ComponentEx::OnDestroy();
}

// Every forwarded call passes through here, so a missing module gives an exception instead of a
// null dereference.
Core::IEventModule& EventManager::ModuleOrThrow() const
{
    // Only reachable while the component is being created or destroyed.
    if (!m_Module)
    {
        throw Core::InvalidOperationException("The event manager has no module.");
    }
    return *m_Module;
}

std::shared_ptr<Core::IEventArgsReleaser> EventManager::EventArgsReleaser() const
{
    return ModuleOrThrow().EventArgsReleaser();
}

void EventManager::SetEventArgsReleaser(std::shared_ptr<Core::IEventArgsReleaser> value)
{
    ModuleOrThrow().SetEventArgsReleaser(std::move(value));
}

void EventManager::AddEventListener(int eventId, const Core::OnHearEvent& onHearEvent)
{
    ModuleOrThrow().AddEventListener(eventId, onHearEvent);
}

void EventManager::RemoveEventListener(int eventId, const Core::OnHearEvent& onHearEvent)
{
    ModuleOrThrow().RemoveEventListener(eventId, onHearEvent);
}

void EventManager::SendEvent(std::any sender, std::unique_ptr<Core::BaseEventArgs> e)
{
    // Ownership of e moves on to the module; if there is none, the throw comes first and e is
    // destroyed with this call.
    ModuleOrThrow().SendEvent(std::move(sender), std::move(e));
}

void EventManager::SendEventNow(std::any sender, std::unique_ptr<Core::BaseEventArgs> eventArgs)
{
    ModuleOrThrow().SendEventNow(std::move(sender), std::move(eventArgs));
}

void EventManager::Init()
{
    ModuleOrThrow().Init();
}

void EventManager::ShutDown()
{
    // The module is kept, so Update goes on ticking it.
    ModuleOrThrow().ShutDown();
}

}  // namespace VEX::Kestrel::Engine
