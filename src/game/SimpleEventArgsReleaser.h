// SimpleEventArgsReleaser: returns dispatched event arguments to the reference pool of their class.
#pragma once

#include <memory>

#include "kestrel/framework/core/IEventArgsReleaser.h"

namespace VEX::Kestrel::Engine
{
class IRefPoolManager;
}

namespace KTOV_Lumen::Slot
{

// The composition root installs it on the event manager (as GameEntry::SimpleEventArgsReleaser).
// Game arguments are reset first; every argument goes to the pool of its exact run-time class,
// made when missing (arguments of a class that never came from a pool are destroyed). Main
// thread only, like the event bus's dispatch.
class SimpleEventArgsReleaser final : public VEX::Kestrel::Core::IEventArgsReleaser
{
public:
    // ArgumentNullException for a null manager.
    explicit SimpleEventArgsReleaser(VEX::Kestrel::Engine::IRefPoolManager* refPoolManager);

    void Release(std::unique_ptr<VEX::Kestrel::Core::BaseEventArgs> eventArgs) override;

private:
    VEX::Kestrel::Engine::IRefPoolManager* m_RefPoolManager;
};

}  // namespace KTOV_Lumen::Slot
