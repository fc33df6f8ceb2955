// IModule: the contract of an engine-free module, initialised once, ticked every frame, shut down.
#pragma once

#include "kestrel/framework/core/TimeStruct.h"

namespace VEX::Kestrel::Core
{

// An engine-independent service driven by its manager: Init once, Update every frame, ShutDown.
// Derive from it virtually, so a BaseModule that also implements its own interface has one IModule.
class IModule
{
public:
    virtual ~IModule() = default;

    virtual void Init() = 0;
    virtual void Update(TimeStruct timeStruct) = 0;
    virtual void ShutDown() = 0;
};

}  // namespace VEX::Kestrel::Core
