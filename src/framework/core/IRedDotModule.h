// IRedDotModule: the red-dot graph as its users see it: declare, set up, set leaves, observe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/framework/core/IRedDotObserver.h"
#include "kestrel/framework/core/NonLeafOperation.h"

namespace VEX::Kestrel::Core::RedDot
{

// Named badge counters: leaves set by the game, non-leaves computed from them, declared before
// SetUp and propagated to observers once per tick. Also what the engine-side manager offers.
class IRedDotModule
{
public:
    virtual ~IRedDotModule() = default;

    virtual bool IsSetUp() const = 0;
    virtual void AddOnSetUp(const Delegate<void()>& callback) = 0;
    virtual void RemoveOnSetUp(const Delegate<void()>& callback) = 0;

    virtual void AddLeaf(const std::string& key) = 0;
    // A null list fails for "keys"; an error stops the walk, keeping the keys added before it.
    virtual void AddLeaves(const std::vector<std::string>* keys) = 0;
    // A null list fails for "dependencies"; duplicate dependencies are dropped.
    virtual void AddNonLeaf(const std::string& key, NonLeafOperation operation,
                            const std::vector<std::string>* dependencies) = 0;
    virtual void SetUp() = 0;

    virtual void SetLeafValue(const std::string& key, int32_t value) = 0;
    virtual int32_t GetValue(const std::string& key) const = 0;
    // Calls the observer at once with the current value.
    virtual void AddObserver(const std::string& key, std::shared_ptr<IRedDotObserver> observer) = 0;
    virtual bool RemoveObserver(const std::string& key, const std::shared_ptr<IRedDotObserver>& observer) = 0;
};

}  // namespace VEX::Kestrel::Core::RedDot
