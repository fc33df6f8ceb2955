// IManager: the contract of an engine-side manager component, initialised and shut down by the
// composition root.
#pragma once

namespace VEX::Kestrel::Core
{

// An engine-side manager: forwards Init and ShutDown to its module (if it has one).
// Each manager's own interface extends this one.
class IManager
{
public:
    virtual ~IManager() = default;

    virtual void Init() = 0;
    virtual void ShutDown() = 0;
};

}  // namespace VEX::Kestrel::Core
