// IRedDotManager: the red-dot manager component as the composition root and the game see it.
#pragma once

#include "kestrel/framework/core/IManager.h"
#include "kestrel/framework/core/IRedDotModule.h"

namespace VEX::Kestrel::Engine::RedDot
{

// The engine-side face of the red-dot graph: every graph operation goes to its module unchanged.
class IRedDotManager : public Core::IManager, public Core::RedDot::IRedDotModule
{
public:
    virtual Core::RedDot::IRedDotModule* Module() const = 0;
};

}  // namespace VEX::Kestrel::Engine::RedDot
