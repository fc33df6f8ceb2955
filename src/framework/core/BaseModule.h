// BaseModule: the base of the framework's modules, with the state guard every operation runs.
#pragma once

#include <atomic>

#include "kestrel/framework/core/IModule.h"

namespace VEX::Kestrel::Core
{

// Guards a module against use before Init and after ShutDown.
// Derived Init overrides call BaseModule::Init first; operations call CheckStateOrThrow first.
class BaseModule : public virtual IModule
{
public:
    // Fails "Trying to initialize twice." when already initialised; shut down does not matter.
    void Init() override;
    // Marks the module shut down; no check.
    void ShutDown() override;
    // Only runs the state check; the times are not used.
    void Update(TimeStruct timeStruct) override;
    // Fails "Not initialized." before Init, "Already shut down." after Init and ShutDown.
    virtual void CheckStateOrThrow();

protected:
    BaseModule() = default;

    // Atomic so that modules taking calls from any thread (the event bus's SendEvent) may check
    // the state there without a data race; relaxed is enough for a flag set once.
    std::atomic<bool> m_Inited{false};
    std::atomic<bool> m_HasShutDown{false};
};

}  // namespace VEX::Kestrel::Core
