// IRefPoolManager: the reference-pool manager component as the composition root and the game see it.
#pragma once

#include <memory>

#include "kestrel/framework/core/IManager.h"
#include "kestrel/framework/core/IRefPoolModule.h"

namespace VEX::Kestrel::Engine
{

// The engine-side face of the pool module: every pool operation goes to the module unchanged.
class IRefPoolManager : public Core::IManager
{
public:
    virtual Core::IRefPoolModule* Module() const = 0;
    virtual int DefaultCapacity() const = 0;
    virtual int PoolCount() const = 0;

    template <Core::RefPoolable T>
    bool Contains()
    {
        return ModuleOrThrow().template Contains<T>();
    }
    virtual bool Contains(const Core::TypeDescriptor* objectType) = 0;
    template <Core::RefPoolable T>
    std::shared_ptr<Core::IRefPool<T>> Add(int initCapacity)
    {
        return ModuleOrThrow().template Add<T>(initCapacity);
    }
    template <Core::RefPoolable T>
    std::shared_ptr<Core::IRefPool<T>> Add()
    {
        return ModuleOrThrow().template Add<T>();
    }
    virtual std::shared_ptr<Core::IBaseRefPool> Add(const Core::TypeDescriptor* objectType,
                                                    int initCapacity) = 0;
    virtual std::shared_ptr<Core::IBaseRefPool> Add(const Core::TypeDescriptor* objectType) = 0;
    template <Core::RefPoolable T>
    std::shared_ptr<Core::IRefPool<T>> GetOrAdd()
    {
        return ModuleOrThrow().template GetOrAdd<T>();
    }
    virtual std::shared_ptr<Core::IBaseRefPool> GetOrAdd(const Core::TypeDescriptor* objectType) = 0;
    virtual void ClearAll() = 0;

protected:
    // The module, or an InvalidOperationException once the manager has dropped it.
    virtual Core::IRefPoolModule& ModuleOrThrow() const = 0;
};

}  // namespace VEX::Kestrel::Engine
