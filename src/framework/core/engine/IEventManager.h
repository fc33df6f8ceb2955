// IEventManager: the event manager component as the composition root and the game see it.
#pragma once

#include <any>
#include <memory>

#include "kestrel/framework/core/BaseEventArgs.h"
#include "kestrel/framework/core/IEventArgsReleaser.h"
#include "kestrel/framework/core/IEventModule.h"
#include "kestrel/framework/core/IManager.h"
#include "kestrel/framework/core/OnHearEvent.h"

namespace VEX::Kestrel::Engine
{

// The engine-side face of the event bus: every operation goes to its module unchanged.
class IEventManager : public Core::IManager
{
public:
    virtual Core::IEventModule* Module() const = 0;
    virtual std::shared_ptr<Core::IEventArgsReleaser> EventArgsReleaser() const = 0;
    virtual void SetEventArgsReleaser(std::shared_ptr<Core::IEventArgsReleaser> value) = 0;
    virtual void AddEventListener(int eventId, const Core::OnHearEvent& onHearEvent) = 0;
    virtual void RemoveEventListener(int eventId, const Core::OnHearEvent& onHearEvent) = 0;
    virtual void SendEvent(std::any sender, std::unique_ptr<Core::BaseEventArgs> e) = 0;
    virtual void SendEventNow(std::any sender, std::unique_ptr<Core::BaseEventArgs> eventArgs) = 0;
};

}  // namespace VEX::Kestrel::Engine
