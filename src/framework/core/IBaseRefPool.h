// IBaseRefPool: the untyped view of a reference pool, for code that knows the class only at run time.
#pragma once

#include <typeindex>

#include "kestrel/framework/core/RefPoolObject.h"
#include "kestrel/framework/core/RefPoolStatistics.h"

namespace VEX::Kestrel::Core
{

// A pool of one class: idle objects kept last in first out up to Capacity, new ones made when
// none is idle, and counters of what it did.
class IBaseRefPool
{
public:
    virtual ~IBaseRefPool() = default;

    virtual int Capacity() const = 0;
    // Negative fails for "value"; lowering it keeps the idle objects until ApplyCapacity.
    virtual void SetCapacity(int value) = 0;
    // Idle objects held.
    virtual int Count() const = 0;
    virtual std::type_index ObjectType() const = 0;
    virtual RefPoolStatistics Statistics() const = 0;
    virtual void Clear() = 0;
    virtual void ApplyCapacity() = 0;
    // False when an object is held twice.
    virtual bool CheckValid() const = 0;
    // An object that is not of the pool's class (RefPoolObject::Take) fails with
    // InvalidCastException and stays with the caller; none fails for "obj".
    virtual void ReleaseObject(RefPoolObject&& obj) = 0;
    virtual RefPoolObject AcquireObject() = 0;
};

}  // namespace VEX::Kestrel::Core
