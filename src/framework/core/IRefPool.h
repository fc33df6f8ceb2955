// IRefPool<TObject>: the typed view of a reference pool.
#pragma once

#include <memory>

#include "kestrel/framework/core/IBaseRefPool.h"

namespace VEX::Kestrel::Core
{

// Acquire hands an object to the caller; Release takes it back (none fails for "obj"). The pool
// does not reset objects: whoever releases one resets it first when that matters.
template <class TObject>
class IRefPool : public IBaseRefPool
{
public:
    virtual std::unique_ptr<TObject> Acquire() = 0;
    virtual void Release(std::unique_ptr<TObject> obj) = 0;
};

}  // namespace VEX::Kestrel::Core
