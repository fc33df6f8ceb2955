// ThreadSafeRefPool<TObject>: a reference pool that any thread may use.
#pragma once

#include <mutex>

#include "kestrel/framework/core/RefPool.h"

namespace VEX::Kestrel::Core
{

// Each operation runs the plain pool's behaviour under the pool's lock. The lock is re-entrant
// because Release and ApplyCapacity read Count and Capacity through the locking operations.
template <RefPoolable TObject>
class ThreadSafeRefPool : public RefPool<TObject>
{
    using Base = RefPool<TObject>;
    using Lock = std::lock_guard<std::recursive_mutex>;

public:
    explicit ThreadSafeRefPool(int initialCapacity) : Base(initialCapacity) {}

    int Count() const override
    {
        Lock lock(m_LockObject);
        return Base::Count();
    }

    int Capacity() const override
    {
        Lock lock(m_LockObject);
        return Base::Capacity();
    }

    void SetCapacity(int value) override
    {
        Lock lock(m_LockObject);
        Base::SetCapacity(value);
    }

    RefPoolStatistics Statistics() const override
    {
        Lock lock(m_LockObject);
        return Base::Statistics();
    }

    std::unique_ptr<TObject> Acquire() override
    {
        Lock lock(m_LockObject);
        return Base::Acquire();
    }

    void Release(std::unique_ptr<TObject> obj) override
    {
        if (!obj)
        {
            throw ArgumentNullException("obj");
        }
        Lock lock(m_LockObject);
        Base::Release(std::move(obj));
    }

    void Clear() override
    {
        Lock lock(m_LockObject);
        Base::Clear();
    }

    void ApplyCapacity() override
    {
        Lock lock(m_LockObject);
        Base::ApplyCapacity();
    }

    // The idle list is copied under the lock, so the answer holds while other threads use the pool.
    bool CheckValid() const override
    {
        std::vector<const TObject*> copy;
        {
            Lock lock(m_LockObject);
            copy = Base::IdleSnapshot();
        }
        return !Base::HasDuplicates(std::move(copy));
    }

private:
    mutable std::recursive_mutex m_LockObject;
};

}  // namespace VEX::Kestrel::Core
