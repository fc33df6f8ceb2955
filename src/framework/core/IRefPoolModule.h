// IRefPoolModule: the reference-pool module's contract: at most one pool per class, made on request.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/framework/core/IModule.h"
#include "kestrel/framework/core/IRefPool.h"
#include "kestrel/framework/core/TypeDescriptor.h"

namespace VEX::Kestrel::Core
{

// The type-parameter forms take a class that a pool can make (checked when the code is built);
// the type-keyed forms check the described type first: none fails for "type", then "Should be a
// class.", "Should not be abstract.", "Should not be generic.", "Should have default constructor.".
// Every operation but DefaultCapacity and PoolCount runs the module's state check first.
class IRefPoolModule : public virtual IModule
{
public:
    virtual int DefaultCapacity() const = 0;
    // Negative fails for "value"; pools that exist keep their capacity.
    virtual void SetDefaultCapacity(int value) = 0;
    virtual int PoolCount() const = 0;

    // A negative capacity fails for "initCapacity"; a class that has a pool fails with
    // "There already exists a reference pool with type '{full name}'".
    template <RefPoolable T>
    std::shared_ptr<IRefPool<T>> Add(int initCapacity)
    {
        return Typed<T>(AddPool(TypeDescriptor::Of<T>(), initCapacity));
    }
    template <RefPoolable T>
    std::shared_ptr<IRefPool<T>> Add()
    {
        return Add<T>(DefaultCapacity());
    }
    virtual std::shared_ptr<IBaseRefPool> Add(const TypeDescriptor* objectType, int initCapacity) = 0;
    virtual std::shared_ptr<IBaseRefPool> Add(const TypeDescriptor* objectType) = 0;

    // The class's pool, made with DefaultCapacity when it has none.
    template <RefPoolable T>
    std::shared_ptr<IRefPool<T>> GetOrAdd()
    {
        return Typed<T>(GetOrAddPool(TypeDescriptor::Of<T>()));
    }
    virtual std::shared_ptr<IBaseRefPool> GetOrAdd(const TypeDescriptor* objectType) = 0;

    template <RefPoolable T>
    bool Contains()
    {
        return ContainsPool(TypeDescriptor::Of<T>());
    }
    virtual bool Contains(const TypeDescriptor* objectType) = 0;

    // Clears every pool; the pools stay.
    virtual void ClearAll() = 0;
    // The pools, in the order they were made.
    virtual std::vector<std::shared_ptr<IBaseRefPool>> Pools() = 0;

protected:
    // The forms for a type already known to be poolable: no type check.
    virtual std::shared_ptr<IBaseRefPool> AddPool(const TypeDescriptor& objectType, int initCapacity) = 0;
    virtual std::shared_ptr<IBaseRefPool> GetOrAddPool(const TypeDescriptor& objectType) = 0;
    virtual bool ContainsPool(const TypeDescriptor& objectType) = 0;

private:
    template <class T>
    static std::shared_ptr<IRefPool<T>> Typed(std::shared_ptr<IBaseRefPool> pool)
    {
        // The pool of T's descriptor is always a RefPool<T> or ThreadSafeRefPool<T>.
        return std::static_pointer_cast<IRefPool<T>>(std::move(pool));
    }
};

}  // namespace VEX::Kestrel::Core
