// IEventModule: the event bus as the engine-side event manager and the game see it.
#pragma once

#include <any>
#include <memory>

#include "kestrel/framework/core/IEventArgsReleaser.h"
#include "kestrel/framework/core/IModule.h"
#include "kestrel/framework/core/OnHearEvent.h"

namespace VEX::Kestrel::Core
{

// Typed events from any thread to listeners on the main thread, queued or dispatched at once.
// Arguments are owned by the bus from sending until the releaser takes them.
class IEventModule : public virtual IModule
{
public:
    virtual void SetMainThreadId(int value) = 0;
    virtual std::shared_ptr<IEventArgsReleaser> EventArgsReleaser() const = 0;
    virtual void SetEventArgsReleaser(std::shared_ptr<IEventArgsReleaser> value) = 0;
    virtual void AddEventListener(int eventId, const OnHearEvent& onHearEvent) = 0;
    virtual void RemoveEventListener(int eventId, const OnHearEvent& onHearEvent) = 0;
    virtual void SendEvent(std::any sender, std::unique_ptr<BaseEventArgs> e) = 0;
    virtual void SendEventNow(std::any sender, std::unique_ptr<BaseEventArgs> eventArgs) = 0;
};

}  // namespace VEX::Kestrel::Core
